-- What the production terminals need in the plant's SQL Server database to answer every touch quickly on
-- years of history: the indexes their statements are written for, and each material lot's stock kept by the
-- stock ledger's trigger (S_LOT_STOCK), so that a lot proposal reads a material's lots in stock instead of
-- summing its whole ledger.
--
-- Run it once, as the database's owner, in the terminals' database, and stop at the first error:
--
--     sqlcmd -S 10.0.0.10,1433 -d MES_TORVANEL -E -b -i terminal_indexes.sql
--
-- It can be run again: what exists is left as it is. The first run counts the ledger into S_LOT_STOCK while
-- it holds the ledger for itself (minutes on a ledger of millions of rows; terminals that write the ledger
-- meanwhile wait): run it between shifts. Without S_LOT_STOCK and its trigger the terminals still work and
-- sum the ledger as before; a terminal sees the lot stock from its next lot proposal on.
--
-- Then let the terminals' login read the lot stock (the trigger writes it with the ledger owner's rights):
--
--     GRANT SELECT ON dbo.S_LOT_STOCK TO <the terminals' login>;
--
-- To take the lot stock away again: DROP TRIGGER dbo.TR_S_PRODUCT_STORE_lot_stock; DROP TABLE dbo.S_LOT_STOCK;
--
-- It also makes the terminals' own table PANEL_SAVE_RECEIPT: every save writes one row into it in its own
-- transaction, so a terminal that lost the answer to a commit (a dropped link, a server restart) finds out
-- whether the save landed instead of booking it twice. Let the terminals' login write it:
--
--     GRANT SELECT, INSERT, DELETE ON dbo.PANEL_SAVE_RECEIPT TO <the terminals' login>;
--
-- Without it the terminals still work, but a save whose answer was lost is reported as not known.

SET XACT_ABORT ON;
GO

-- The terminal's machines, found by its address.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_EQUIPMENT_ipaddress' AND object_id = OBJECT_ID(N'dbo.B_EQUIPMENT'))
    CREATE INDEX IX_B_EQUIPMENT_ipaddress ON dbo.B_EQUIPMENT (ipaddress);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_PRODUCT_MASTER_product_code' AND object_id = OBJECT_ID(N'dbo.B_PRODUCT_MASTER'))
    CREATE INDEX IX_B_PRODUCT_MASTER_product_code ON dbo.B_PRODUCT_MASTER (product_code);
-- The bill of materials: a product's node, then the node's children.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_BOM_product_code' AND object_id = OBJECT_ID(N'dbo.B_BOM'))
    CREATE INDEX IX_B_BOM_product_code ON dbo.B_BOM (product_code);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_BOM_high_bom_code' AND object_id = OBJECT_ID(N'dbo.B_BOM'))
    CREATE INDEX IX_B_BOM_high_bom_code ON dbo.B_BOM (high_bom_code);
-- Inspection standards and their items.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_STD_product' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_STD'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_STD_product ON dbo.Q_CHOJUNGJONGTEST_STD (product_code, reg_yn);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_STD_SUB_num' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_STD_SUB'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_STD_SUB_num ON dbo.Q_CHOJUNGJONGTEST_STD_SUB (process_test_num);
-- Work orders: the listed days, the running ones, one machine's orders of a day, and the numbers.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_date' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_date ON dbo.B_JAKUPJISI_MASTER (jisi_date, end_yn);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_day_equipment' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_day_equipment ON dbo.B_JAKUPJISI_MASTER (jisi_date, equipment_code);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_status' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_status ON dbo.B_JAKUPJISI_MASTER (end_yn, jisi_date);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_equipment' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_equipment ON dbo.B_JAKUPJISI_MASTER (equipment_code, end_yn);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_seq' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_seq ON dbo.B_JAKUPJISI_MASTER (SEQ);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_B_JAKUPJISI_MASTER_prod_no' AND object_id = OBJECT_ID(N'dbo.B_JAKUPJISI_MASTER'))
    CREATE INDEX IX_B_JAKUPJISI_MASTER_prod_no ON dbo.B_JAKUPJISI_MASTER (PROD_NO);
-- Jobs, by work order and by job number; their defects and downtime.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_SANGSAN_MASTER_seq' AND object_id = OBJECT_ID(N'dbo.P_SANGSAN_MASTER'))
    CREATE INDEX IX_P_SANGSAN_MASTER_seq ON dbo.P_SANGSAN_MASTER (Seq);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_SANGSAN_MASTER_op_seq_sub' AND object_id = OBJECT_ID(N'dbo.P_SANGSAN_MASTER'))
    CREATE INDEX IX_P_SANGSAN_MASTER_op_seq_sub ON dbo.P_SANGSAN_MASTER (Op_Seq_sub);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_SANGSAN_MASTER_op_seq' AND object_id = OBJECT_ID(N'dbo.P_SANGSAN_MASTER'))
    CREATE INDEX IX_P_SANGSAN_MASTER_op_seq ON dbo.P_SANGSAN_MASTER (Op_Seq);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_BADQTY_op_seq_sub' AND object_id = OBJECT_ID(N'dbo.P_BADQTY'))
    CREATE INDEX IX_P_BADQTY_op_seq_sub ON dbo.P_BADQTY (Op_seq_sub, ProcessBad_code);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_BIGADONG_op_seq_sub' AND object_id = OBJECT_ID(N'dbo.P_BIGADONG'))
    CREATE INDEX IX_P_BIGADONG_op_seq_sub ON dbo.P_BIGADONG (Op_seq_sub, Bigadong_Code);
-- Stock ledgers: a product's running balance by date, a product's rows by lot.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_S_PRODUCT_STORE_balance' AND object_id = OBJECT_ID(N'dbo.S_PRODUCT_STORE'))
    CREATE INDEX IX_S_PRODUCT_STORE_balance ON dbo.S_PRODUCT_STORE (PRODUCT_CODE, REG_DATE, idx);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_S_PRODUCT_STORE_lot' AND object_id = OBJECT_ID(N'dbo.S_PRODUCT_STORE'))
    CREATE INDEX IX_S_PRODUCT_STORE_lot ON dbo.S_PRODUCT_STORE (PRODUCT_CODE, lot_no);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_PRODUCT_STORE_balance' AND object_id = OBJECT_ID(N'dbo.P_PRODUCT_STORE'))
    CREATE INDEX IX_P_PRODUCT_STORE_balance ON dbo.P_PRODUCT_STORE (PRODUCT_CODE, REG_DATE, idx);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_PRODUCT_STORE_lot' AND object_id = OBJECT_ID(N'dbo.P_PRODUCT_STORE'))
    CREATE INDEX IX_P_PRODUCT_STORE_lot ON dbo.P_PRODUCT_STORE (PRODUCT_CODE, lot_no);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_S_LOT_HISTORY_ipgo_no_sub' AND object_id = OBJECT_ID(N'dbo.S_LOT_HISTORY'))
    CREATE INDEX IX_S_LOT_HISTORY_ipgo_no_sub ON dbo.S_LOT_HISTORY (ipgo_no_sub);
-- Inspection results and their numbering.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_RESULT_key' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_RESULT'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_RESULT_key ON dbo.Q_CHOJUNGJONGTEST_RESULT (product_code, seq, process_juya, process_test_num);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_RESULT_num' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_RESULT'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_RESULT_num ON dbo.Q_CHOJUNGJONGTEST_RESULT (process_num);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_RESULT_SUB_key' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_RESULT_SUB'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_RESULT_SUB_key ON dbo.Q_CHOJUNGJONGTEST_RESULT_SUB (process_num, process_test_num_sub, seq);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Q_CHOJUNGJONGTEST_RESULT_SUB_item' AND object_id = OBJECT_ID(N'dbo.Q_CHOJUNGJONGTEST_RESULT_SUB'))
    CREATE INDEX IX_Q_CHOJUNGJONGTEST_RESULT_SUB_item ON dbo.Q_CHOJUNGJONGTEST_RESULT_SUB (seq, product_code, process_juya, process_test_num_sub);
GO

-- Each material lot's stock. It counts every ledger row with a material and a date; a null or empty lot
-- number is the lot '0', as in the terminal's lot list. The table is counted and its trigger made in one
-- transaction that holds the ledger, so no movement is counted twice or missed.
BEGIN TRANSACTION;
GO

-- A lot stock whose trigger is missing or was disabled has missed movements: it is counted anew.
IF EXISTS (SELECT 1 FROM sys.triggers WHERE name = N'TR_S_PRODUCT_STORE_lot_stock' AND is_disabled = 1)
    DROP TRIGGER dbo.TR_S_PRODUCT_STORE_lot_stock;
GO

IF OBJECT_ID(N'dbo.TR_S_PRODUCT_STORE_lot_stock', N'TR') IS NULL
BEGIN
    IF OBJECT_ID(N'dbo.S_LOT_STOCK', N'U') IS NOT NULL DROP TABLE dbo.S_LOT_STOCK;

    -- SELECT INTO gives stock the ledger's own number type; ISNULL makes the key columns NOT NULL.
    SELECT ISNULL(PRODUCT_CODE, '') AS PRODUCT_CODE,
           ISNULL(CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END, '0') AS lot_no,
           ISNULL(SUM(ISNULL(IPGO_SU, 0)) - SUM(ISNULL(CULGO_SU, 0)), 0) AS stock
    INTO dbo.S_LOT_STOCK
    FROM dbo.S_PRODUCT_STORE WITH (TABLOCKX, HOLDLOCK)
    WHERE PRODUCT_CODE IS NOT NULL AND REG_DATE IS NOT NULL
    GROUP BY PRODUCT_CODE, CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END;

    ALTER TABLE dbo.S_LOT_STOCK ADD CONSTRAINT PK_S_LOT_STOCK PRIMARY KEY (PRODUCT_CODE, lot_no);
    CREATE INDEX IX_S_LOT_STOCK_in_stock ON dbo.S_LOT_STOCK (PRODUCT_CODE, stock, lot_no);
END
GO

IF OBJECT_ID(N'dbo.TR_S_PRODUCT_STORE_lot_stock', N'TR') IS NULL
    EXEC (N'
CREATE TRIGGER dbo.TR_S_PRODUCT_STORE_lot_stock ON dbo.S_PRODUCT_STORE
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM inserted) AND NOT EXISTS (SELECT 1 FROM deleted) RETURN;
    -- The running balance shifts of a job end change no quantity, lot, material or date.
    IF EXISTS (SELECT 1 FROM deleted) AND NOT (UPDATE(PRODUCT_CODE) OR UPDATE(lot_no) OR UPDATE(IPGO_SU)
                                               OR UPDATE(CULGO_SU) OR UPDATE(REG_DATE)) RETURN;

    MERGE dbo.S_LOT_STOCK WITH (HOLDLOCK) AS T
    USING (
        SELECT PRODUCT_CODE, lot_no, SUM(qty) AS qty
        FROM (
            SELECT PRODUCT_CODE, CASE WHEN lot_no IS NULL OR lot_no = '''' THEN ''0'' ELSE lot_no END AS lot_no,
                   ISNULL(IPGO_SU, 0) - ISNULL(CULGO_SU, 0) AS qty
            FROM inserted
            WHERE PRODUCT_CODE IS NOT NULL AND REG_DATE IS NOT NULL
            UNION ALL
            SELECT PRODUCT_CODE, CASE WHEN lot_no IS NULL OR lot_no = '''' THEN ''0'' ELSE lot_no END,
                   ISNULL(CULGO_SU, 0) - ISNULL(IPGO_SU, 0)
            FROM deleted
            WHERE PRODUCT_CODE IS NOT NULL AND REG_DATE IS NOT NULL
        ) AS movement
        GROUP BY PRODUCT_CODE, lot_no
        HAVING SUM(qty) <> 0
    ) AS D
    ON T.PRODUCT_CODE = D.PRODUCT_CODE AND T.lot_no = D.lot_no
    WHEN MATCHED THEN UPDATE SET stock = T.stock + D.qty
    WHEN NOT MATCHED THEN INSERT (PRODUCT_CODE, lot_no, stock) VALUES (D.PRODUCT_CODE, D.lot_no, D.qty);
END');
GO

-- One row per save: 'S' written by the save itself, 'L' by a terminal that found the save lost (its key is then
-- taken, so the save can never land afterwards). Rows older than a month are removed by the terminals.
IF OBJECT_ID(N'dbo.PANEL_SAVE_RECEIPT', N'U') IS NULL
    CREATE TABLE dbo.PANEL_SAVE_RECEIPT (
        save_id VARCHAR(40) NOT NULL PRIMARY KEY,
        outcome CHAR(1) NOT NULL,
        location NVARCHAR(100) NULL,
        reg_date VARCHAR(10) NULL,
        reg_time VARCHAR(6) NULL
    );
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_PANEL_SAVE_RECEIPT_reg_date' AND object_id = OBJECT_ID(N'dbo.PANEL_SAVE_RECEIPT'))
    CREATE INDEX IX_PANEL_SAVE_RECEIPT_reg_date ON dbo.PANEL_SAVE_RECEIPT (reg_date);
GO

COMMIT TRANSACTION;
GO

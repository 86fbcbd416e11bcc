-- The plant's production tables for the embedded database (demo and tests).
-- On the plant's server the office systems own these tables; this file gives the embedded database the same
-- tables and columns, spelled as the terminal's statements spell them.
-- Dates are text "yyyy-mm-dd", job times "HH:MM", change stamps last_date "yyyy-mm-dd" and last_time "hhmmss".
-- No keys beyond the identities: the terminal relies only on columns, codes and formats, never on constraints.
-- A loader runs one statement at a time: every statement ends with ";" at the end of a line.

CREATE TABLE IF NOT EXISTS B_EQUIPMENT (
    equipment_code TEXT,
    equipment_name TEXT,
    ipaddress TEXT
);

CREATE INDEX IF NOT EXISTS IX_B_EQUIPMENT_ipaddress ON B_EQUIPMENT (ipaddress);

CREATE TABLE IF NOT EXISTS B_EQUIPMENT_TIME (
    equipment_code TEXT,
    process_code TEXT,
    product_code TEXT
);

CREATE TABLE IF NOT EXISTS B_PROCESS (
    process_code TEXT,
    process_name TEXT
);

CREATE TABLE IF NOT EXISTS B_PRODUCT_MASTER (
    product_code TEXT,
    PUMBUN TEXT,
    EONO TEXT,
    PRODUCT_NAME TEXT,
    standard TEXT,
    car_code TEXT,
    type TEXT,
    product_type_code TEXT,
    unit_code TEXT
);

CREATE INDEX IF NOT EXISTS IX_B_PRODUCT_MASTER_product_code ON B_PRODUCT_MASTER (product_code);

CREATE TABLE IF NOT EXISTS B_CAR (
    car_code TEXT,
    car_name TEXT
);

CREATE TABLE IF NOT EXISTS B_PALETTE (
    palette_code TEXT
);

CREATE TABLE IF NOT EXISTS B_EMPLOYEE (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    EMPLOYEE_NO TEXT,
    employee_name TEXT
);

-- A tree: a node's children (high_bom_code = its bom_code) are the materials of the node's product.
CREATE TABLE IF NOT EXISTS B_BOM (
    bom_code TEXT,
    high_bom_code TEXT,
    product_code TEXT,
    usage REAL
);

CREATE INDEX IF NOT EXISTS IX_B_BOM_product_code ON B_BOM (product_code);

CREATE INDEX IF NOT EXISTS IX_B_BOM_high_bom_code ON B_BOM (high_bom_code);

CREATE TABLE IF NOT EXISTS B_PROCESSBAD (
    ProcessBad_code TEXT,
    PROCESSBAD_NAME TEXT
);

CREATE TABLE IF NOT EXISTS B_PROCESSBAD1 (
    processbad_code TEXT,
    process_code TEXT
);

CREATE TABLE IF NOT EXISTS B_BIGADONG (
    bigadong_code TEXT,
    bigadong_name TEXT
);

CREATE TABLE IF NOT EXISTS B_TESTLIST (
    testlist_code TEXT,
    testlist_name TEXT,
    testlist_type_code TEXT
);

CREATE TABLE IF NOT EXISTS B_TESTLIST_TYPE (
    testlist_type_code TEXT,
    testlist_type_name TEXT
);

CREATE TABLE IF NOT EXISTS Q_CHOJUNGJONGTEST_STD (
    process_test_num TEXT,
    product_code TEXT,
    reg_yn TEXT
);

CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_STD_product ON Q_CHOJUNGJONGTEST_STD (product_code, reg_yn);

-- spec_min and spec_max are texts: one that is not a number means "no limit".
CREATE TABLE IF NOT EXISTS Q_CHOJUNGJONGTEST_STD_SUB (
    process_test_num TEXT,
    process_test_num_sub TEXT,
    testlist_code TEXT,
    spec_std TEXT,
    spec_min TEXT,
    spec_max TEXT,
    spec_unit TEXT,
    process_test_gu TEXT,
    process_siryo_su TEXT,
    sortby INTEGER
);

CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_STD_SUB_num ON Q_CHOJUNGJONGTEST_STD_SUB (process_test_num);

-- end_yn: '1' not started, '2' running, '3' finished. juya_gubun: '1' day, '0' night, null counts as day.
CREATE TABLE IF NOT EXISTS B_JAKUPJISI_MASTER (
    PROD_NO TEXT,
    SEQ TEXT,
    process_code TEXT,
    equipment_code TEXT,
    PRODUCT_CODE TEXT,
    cproduct_code TEXT,
    pumbun TEXT,
    palette_code TEXT,
    jisi_date TEXT,
    jisi_time TEXT,
    juya_gubun TEXT,
    Plan_Qty INTEGER,
    ORDER_QTY INTEGER,
    QTY INTEGER,
    bad_QTY INTEGER,
    end_yn TEXT,
    employee_Su INTEGER,
    employee TEXT,
    EMPLOYEE_No TEXT,
    Bom_Code TEXT,
    sunbun TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

-- The list asks for the day's orders and for older ones still running; a row of the list asks for one
-- machine's orders of one day.
CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_date ON B_JAKUPJISI_MASTER (jisi_date, end_yn);

CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_day_equipment ON B_JAKUPJISI_MASTER (jisi_date, equipment_code);

CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_status ON B_JAKUPJISI_MASTER (end_yn, jisi_date);

CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_equipment ON B_JAKUPJISI_MASTER (equipment_code, end_yn);

CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_seq ON B_JAKUPJISI_MASTER (SEQ);

CREATE INDEX IF NOT EXISTS IX_B_JAKUPJISI_MASTER_prod_no ON B_JAKUPJISI_MASTER (PROD_NO);

-- One row per job; Op_Seq_sub is the job's key, Seq ties it to its work order.
CREATE TABLE IF NOT EXISTS P_SANGSAN_MASTER (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    Prod_no TEXT,
    Seq TEXT,
    Op_Seq TEXT,
    Op_Seq_sub TEXT,
    Process_Code TEXT,
    Equipment_Code TEXT,
    Product_Code TEXT,
    JisiQty INTEGER,
    Qty INTEGER,
    Bad_Qty INTEGER,
    Sdate TEXT,
    Stime TEXT,
    Edate TEXT,
    Etime TEXT,
    Min INTEGER,
    JISI_DATE TEXT,
    jakup_Date TEXT,
    employee_Su INTEGER,
    employee_No TEXT,
    lot_no TEXT,
    Last_date TEXT,
    Last_time TEXT,
    User_id TEXT
);

CREATE INDEX IF NOT EXISTS IX_P_SANGSAN_MASTER_seq ON P_SANGSAN_MASTER (Seq);

CREATE INDEX IF NOT EXISTS IX_P_SANGSAN_MASTER_op_seq_sub ON P_SANGSAN_MASTER (Op_Seq_sub);

CREATE INDEX IF NOT EXISTS IX_P_SANGSAN_MASTER_op_seq ON P_SANGSAN_MASTER (Op_Seq);

CREATE TABLE IF NOT EXISTS P_BADQTY (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    Prod_No TEXT,
    Seq TEXT,
    Op_seq TEXT,
    Op_seq_sub TEXT,
    ProcessBad_code TEXT,
    Bad_Qty INTEGER,
    Process_Code TEXT,
    EquipMent_Code TEXT,
    Product_code TEXT,
    Bigo TEXT,
    Employee_no TEXT,
    Last_Date TEXT,
    Last_Time TEXT,
    User_Id TEXT
);

CREATE INDEX IF NOT EXISTS IX_P_BADQTY_op_seq_sub ON P_BADQTY (Op_seq_sub, ProcessBad_code);

CREATE TABLE IF NOT EXISTS P_BIGADONG (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    Prod_No TEXT,
    Seq TEXT,
    Op_seq TEXT,
    Op_seq_sub TEXT,
    EquipMent_Code TEXT,
    Bigadong_Code TEXT,
    Biga_Date TEXT,
    Min INTEGER,
    Employee_su INTEGER,
    Bigo TEXT,
    Last_Date TEXT,
    Last_Time TEXT,
    User_Id TEXT
);

CREATE INDEX IF NOT EXISTS IX_P_BIGADONG_op_seq_sub ON P_BIGADONG (Op_seq_sub, Bigadong_Code);

-- Stock ledgers: one row per movement, JEGO_SU is the product's balance after it. The balance lookup walks
-- a product's rows by REG_DATE and idx, and finds the rows dated after a day for the lot list.
CREATE TABLE IF NOT EXISTS S_PRODUCT_STORE (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    PRODUCT_CODE TEXT,
    IPGO_NO TEXT,
    IPGO_NO_SUB TEXT,
    IPGO_SU NUMERIC,
    CULGO_NO TEXT,
    CULGO_NO_SUB TEXT,
    CULGO_SU NUMERIC,
    CULGO_TYPE TEXT,
    lot_no TEXT,
    JEGO_SU NUMERIC,
    REG_DATE TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

CREATE INDEX IF NOT EXISTS IX_S_PRODUCT_STORE_balance ON S_PRODUCT_STORE (PRODUCT_CODE, REG_DATE, idx);

CREATE INDEX IF NOT EXISTS IX_S_PRODUCT_STORE_lot ON S_PRODUCT_STORE (PRODUCT_CODE, lot_no);

-- Each material lot's stock, kept by the ledger's triggers so that the lot proposal finds a material's lots
-- with stock without summing its whole history. It counts every ledger row that has a material and a date
-- (the lot list reads dated rows only); a lot number that is null or empty is the lot "0", as in the list.
CREATE TABLE IF NOT EXISTS S_LOT_STOCK (
    PRODUCT_CODE TEXT NOT NULL,
    lot_no TEXT NOT NULL,
    stock NUMERIC NOT NULL DEFAULT 0,
    PRIMARY KEY (PRODUCT_CODE, lot_no)
);

CREATE INDEX IF NOT EXISTS IX_S_LOT_STOCK_in_stock ON S_LOT_STOCK (PRODUCT_CODE, stock, lot_no);

-- A lot stock that lost one of its triggers has missed movements: it is counted anew below.
DELETE FROM S_LOT_STOCK
WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'S_PRODUCT_STORE'
       AND name IN ('TR_S_PRODUCT_STORE_lot_stock_insert', 'TR_S_PRODUCT_STORE_lot_stock_delete',
                    'TR_S_PRODUCT_STORE_lot_stock_update')) < 3;

CREATE TRIGGER IF NOT EXISTS TR_S_PRODUCT_STORE_lot_stock_insert AFTER INSERT ON S_PRODUCT_STORE
WHEN NEW.PRODUCT_CODE IS NOT NULL AND NEW.REG_DATE IS NOT NULL
BEGIN
    INSERT OR IGNORE INTO S_LOT_STOCK (PRODUCT_CODE, lot_no, stock)
    VALUES (NEW.PRODUCT_CODE, CASE WHEN NEW.lot_no IS NULL OR NEW.lot_no = '' THEN '0' ELSE NEW.lot_no END, 0);
    UPDATE S_LOT_STOCK SET stock = stock + (IFNULL(NEW.IPGO_SU, 0) - IFNULL(NEW.CULGO_SU, 0))
    WHERE PRODUCT_CODE = NEW.PRODUCT_CODE
      AND lot_no = CASE WHEN NEW.lot_no IS NULL OR NEW.lot_no = '' THEN '0' ELSE NEW.lot_no END;
END;

CREATE TRIGGER IF NOT EXISTS TR_S_PRODUCT_STORE_lot_stock_delete AFTER DELETE ON S_PRODUCT_STORE
WHEN OLD.PRODUCT_CODE IS NOT NULL AND OLD.REG_DATE IS NOT NULL
BEGIN
    UPDATE S_LOT_STOCK SET stock = stock - (IFNULL(OLD.IPGO_SU, 0) - IFNULL(OLD.CULGO_SU, 0))
    WHERE PRODUCT_CODE = OLD.PRODUCT_CODE
      AND lot_no = CASE WHEN OLD.lot_no IS NULL OR OLD.lot_no = '' THEN '0' ELSE OLD.lot_no END;
END;

CREATE TRIGGER IF NOT EXISTS TR_S_PRODUCT_STORE_lot_stock_update
AFTER UPDATE OF PRODUCT_CODE, lot_no, IPGO_SU, CULGO_SU, REG_DATE ON S_PRODUCT_STORE
BEGIN
    UPDATE S_LOT_STOCK SET stock = stock - (IFNULL(OLD.IPGO_SU, 0) - IFNULL(OLD.CULGO_SU, 0))
    WHERE OLD.PRODUCT_CODE IS NOT NULL AND OLD.REG_DATE IS NOT NULL
      AND PRODUCT_CODE = OLD.PRODUCT_CODE
      AND lot_no = CASE WHEN OLD.lot_no IS NULL OR OLD.lot_no = '' THEN '0' ELSE OLD.lot_no END;
    INSERT OR IGNORE INTO S_LOT_STOCK (PRODUCT_CODE, lot_no, stock)
    SELECT NEW.PRODUCT_CODE, CASE WHEN NEW.lot_no IS NULL OR NEW.lot_no = '' THEN '0' ELSE NEW.lot_no END, 0
    WHERE NEW.PRODUCT_CODE IS NOT NULL AND NEW.REG_DATE IS NOT NULL;
    UPDATE S_LOT_STOCK SET stock = stock + (IFNULL(NEW.IPGO_SU, 0) - IFNULL(NEW.CULGO_SU, 0))
    WHERE NEW.PRODUCT_CODE IS NOT NULL AND NEW.REG_DATE IS NOT NULL
      AND PRODUCT_CODE = NEW.PRODUCT_CODE
      AND lot_no = CASE WHEN NEW.lot_no IS NULL OR NEW.lot_no = '' THEN '0' ELSE NEW.lot_no END;
END;

-- A ledger that had rows before the lot stock existed, or while it was not kept: counted when the table is
-- empty.
INSERT INTO S_LOT_STOCK (PRODUCT_CODE, lot_no, stock)
SELECT PRODUCT_CODE, CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END,
       SUM(IFNULL(IPGO_SU, 0)) - SUM(IFNULL(CULGO_SU, 0))
FROM S_PRODUCT_STORE
WHERE PRODUCT_CODE IS NOT NULL AND REG_DATE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM S_LOT_STOCK)
GROUP BY PRODUCT_CODE, CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END;

CREATE TABLE IF NOT EXISTS P_PRODUCT_STORE (
    idx INTEGER PRIMARY KEY AUTOINCREMENT,
    PRODUCT_CODE TEXT,
    IPGO_NO TEXT,
    IPGO_NO_SUB TEXT,
    IPGO_SU NUMERIC,
    CULGO_TYPE TEXT,
    lot_no TEXT,
    JEGO_SU NUMERIC,
    REG_DATE TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

CREATE INDEX IF NOT EXISTS IX_P_PRODUCT_STORE_balance ON P_PRODUCT_STORE (PRODUCT_CODE, REG_DATE, idx);

CREATE INDEX IF NOT EXISTS IX_P_PRODUCT_STORE_lot ON P_PRODUCT_STORE (PRODUCT_CODE, lot_no);

CREATE TABLE IF NOT EXISTS P_PRODUCT_IPGO (
    ipgo_no TEXT,
    ipgo_no_sub TEXT,
    operation_no_sub TEXT,
    ipgo_date TEXT,
    product_code TEXT,
    ipgo_su NUMERIC,
    palette_su NUMERIC,
    ipgo_price NUMERIC,
    ipgo_price_sum NUMERIC,
    lot_no TEXT,
    bigo TEXT,
    employee_no TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

CREATE TABLE IF NOT EXISTS S_LOT_HISTORY (
    ipgo_no_sub TEXT,
    ipgo_product_code TEXT,
    lot_no TEXT,
    culgo_no_sub TEXT,
    culgo_product_code TEXT,
    culgo_lot_no TEXT,
    process_code TEXT,
    equipment_code TEXT,
    reg_date TEXT
);

CREATE INDEX IF NOT EXISTS IX_S_LOT_HISTORY_ipgo_no_sub ON S_LOT_HISTORY (ipgo_no_sub);

-- process_juya: 1 day, 0 night. process_test_check '1' input complete; process_test_result '1' passed.
CREATE TABLE IF NOT EXISTS Q_CHOJUNGJONGTEST_RESULT (
    process_num TEXT,
    process_test_num TEXT,
    product_code TEXT,
    seq TEXT,
    prod_no TEXT,
    process_juya INTEGER,
    process_test_date TEXT,
    process_test_check TEXT,
    process_test_result TEXT,
    process_test_select TEXT,
    process_test_su INTEGER,
    process_pass_su INTEGER,
    process_bad_su INTEGER,
    process_tester_id TEXT,
    lot_no TEXT,
    bigo TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_RESULT_key
    ON Q_CHOJUNGJONGTEST_RESULT (product_code, seq, process_juya, process_test_num);

CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_RESULT_num ON Q_CHOJUNGJONGTEST_RESULT (process_num);

CREATE TABLE IF NOT EXISTS Q_CHOJUNGJONGTEST_RESULT_SUB (
    seq TEXT,
    product_code TEXT,
    process_juya INTEGER,
    process_test_num TEXT,
    process_num TEXT,
    process_test_num_sub TEXT,
    process_test_date TEXT,
    x1 TEXT,
    x2 TEXT,
    x3 TEXT,
    x4 TEXT,
    x5 TEXT,
    x6 TEXT,
    x7 TEXT,
    x8 TEXT,
    x9 TEXT,
    process_check TEXT,
    process_test_result_sub TEXT,
    contents_sub TEXT,
    time TEXT,
    last_date TEXT,
    last_time TEXT,
    user_id TEXT
);

CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_RESULT_SUB_key
    ON Q_CHOJUNGJONGTEST_RESULT_SUB (process_num, process_test_num_sub, seq);

-- A stored inspection's items are saved again by work order, product, shift and item.
CREATE INDEX IF NOT EXISTS IX_Q_CHOJUNGJONGTEST_RESULT_SUB_item
    ON Q_CHOJUNGJONGTEST_RESULT_SUB (seq, product_code, process_juya, process_test_num_sub);

-- The terminals' own table: one row for every save a terminal committed, written inside the save's transaction
-- ('S'), or written by the terminal that lost the answer to a save's commit and found the save had not landed
-- ('L'). A save is thus known to have landed exactly when its row says 'S', and one found lost can never land
-- afterwards: its row is taken. Rows older than a month are removed by the terminals.
CREATE TABLE IF NOT EXISTS PANEL_SAVE_RECEIPT (
    save_id TEXT NOT NULL PRIMARY KEY,
    outcome TEXT NOT NULL,
    location TEXT,
    reg_date TEXT,
    reg_time TEXT
);

CREATE INDEX IF NOT EXISTS IX_PANEL_SAVE_RECEIPT_reg_date ON PANEL_SAVE_RECEIPT (reg_date);

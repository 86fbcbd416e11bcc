/*
 * Builds demo plant files and bare schema files in temporary folders and checks their tables,
 * their master data and the orders and jobs made for a day. Most tests prepare a file for a fixed
 * day and address and then query it through a connection of their own. Preparing the same folder
 * again plays a later start of the terminal, which may add a day's orders, move the equipment to a
 * new address or repair the lot stock, but must not repeat what is there. The script splitter is
 * tested on plain text, and the SQL Server script is compared with the SQLite schema by pattern.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "database/demo_database.h"
#include "database/dialect.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Order and job numbers begin with the day, so the literals 20250314, 20250313 and 20250315 in the
// tests all follow from this date and have to change with it.
const QDate kDay(2025, 3, 14);
const QString kIp = u"192.168.10.21"_s;

// Every table of the plant with every column the terminal's statements name.
const QMap<QString, QStringList> kTables = {
    {u"B_EQUIPMENT"_s, {u"equipment_code"_s, u"equipment_name"_s, u"ipaddress"_s}},
    {u"B_EQUIPMENT_TIME"_s, {u"equipment_code"_s, u"process_code"_s, u"product_code"_s}},
    {u"B_PROCESS"_s, {u"process_code"_s, u"process_name"_s}},
    {u"B_PRODUCT_MASTER"_s,
     {u"product_code"_s, u"PUMBUN"_s, u"EONO"_s, u"PRODUCT_NAME"_s, u"standard"_s, u"car_code"_s, u"type"_s,
      u"product_type_code"_s, u"unit_code"_s}},
    {u"B_CAR"_s, {u"car_code"_s, u"car_name"_s}},
    {u"B_PALETTE"_s, {u"palette_code"_s}},
    {u"B_EMPLOYEE"_s, {u"idx"_s, u"EMPLOYEE_NO"_s, u"employee_name"_s}},
    {u"B_BOM"_s, {u"bom_code"_s, u"high_bom_code"_s, u"product_code"_s, u"usage"_s}},
    {u"B_PROCESSBAD"_s, {u"ProcessBad_code"_s, u"PROCESSBAD_NAME"_s}},
    {u"B_PROCESSBAD1"_s, {u"processbad_code"_s, u"process_code"_s}},
    {u"B_BIGADONG"_s, {u"bigadong_code"_s, u"bigadong_name"_s}},
    {u"B_TESTLIST"_s, {u"testlist_code"_s, u"testlist_name"_s, u"testlist_type_code"_s}},
    {u"B_TESTLIST_TYPE"_s, {u"testlist_type_code"_s, u"testlist_type_name"_s}},
    {u"Q_CHOJUNGJONGTEST_STD"_s, {u"process_test_num"_s, u"product_code"_s, u"reg_yn"_s}},
    {u"Q_CHOJUNGJONGTEST_STD_SUB"_s,
     {u"process_test_num"_s, u"process_test_num_sub"_s, u"testlist_code"_s, u"spec_std"_s, u"spec_min"_s, u"spec_max"_s,
      u"spec_unit"_s, u"process_test_gu"_s, u"process_siryo_su"_s, u"sortby"_s}},
    {u"B_JAKUPJISI_MASTER"_s, {u"PROD_NO"_s,      u"SEQ"_s,           u"process_code"_s, u"equipment_code"_s,
                               u"PRODUCT_CODE"_s, u"cproduct_code"_s, u"pumbun"_s,       u"palette_code"_s,
                               u"jisi_date"_s,    u"jisi_time"_s,     u"juya_gubun"_s,   u"Plan_Qty"_s,
                               u"ORDER_QTY"_s,    u"QTY"_s,           u"bad_QTY"_s,      u"end_yn"_s,
                               u"employee_Su"_s,  u"employee"_s,      u"EMPLOYEE_No"_s,  u"Bom_Code"_s,
                               u"sunbun"_s,       u"last_date"_s,     u"last_time"_s,    u"user_id"_s}},
    {u"P_SANGSAN_MASTER"_s,
     {u"idx"_s,          u"Prod_no"_s,        u"Seq"_s,          u"Op_Seq"_s,      u"Op_Seq_sub"_s,
      u"Process_Code"_s, u"Equipment_Code"_s, u"Product_Code"_s, u"JisiQty"_s,     u"Qty"_s,
      u"Bad_Qty"_s,      u"Sdate"_s,          u"Stime"_s,        u"Edate"_s,       u"Etime"_s,
      u"Min"_s,          u"JISI_DATE"_s,      u"jakup_Date"_s,   u"employee_Su"_s, u"employee_No"_s,
      u"lot_no"_s,       u"Last_date"_s,      u"Last_time"_s,    u"User_id"_s}},
    {u"P_BADQTY"_s,
     {u"idx"_s, u"Prod_No"_s, u"Seq"_s, u"Op_seq"_s, u"Op_seq_sub"_s, u"ProcessBad_code"_s, u"Bad_Qty"_s,
      u"Process_Code"_s, u"EquipMent_Code"_s, u"Product_code"_s, u"Bigo"_s, u"Employee_no"_s, u"Last_Date"_s,
      u"Last_Time"_s, u"User_Id"_s}},
    {u"P_BIGADONG"_s,
     {u"idx"_s, u"Prod_No"_s, u"Seq"_s, u"Op_seq"_s, u"Op_seq_sub"_s, u"EquipMent_Code"_s, u"Bigadong_Code"_s,
      u"Biga_Date"_s, u"Min"_s, u"Employee_su"_s, u"Bigo"_s, u"Last_Date"_s, u"Last_Time"_s, u"User_Id"_s}},
    {u"S_PRODUCT_STORE"_s,
     {u"idx"_s, u"PRODUCT_CODE"_s, u"IPGO_NO"_s, u"IPGO_NO_SUB"_s, u"IPGO_SU"_s, u"CULGO_NO"_s, u"CULGO_NO_SUB"_s,
      u"CULGO_SU"_s, u"CULGO_TYPE"_s, u"lot_no"_s, u"JEGO_SU"_s, u"REG_DATE"_s, u"last_date"_s, u"last_time"_s,
      u"user_id"_s}},
    {u"P_PRODUCT_STORE"_s,
     {u"idx"_s, u"PRODUCT_CODE"_s, u"IPGO_NO"_s, u"IPGO_NO_SUB"_s, u"IPGO_SU"_s, u"CULGO_TYPE"_s, u"lot_no"_s,
      u"JEGO_SU"_s, u"REG_DATE"_s, u"last_date"_s, u"last_time"_s, u"user_id"_s}},
    {u"P_PRODUCT_IPGO"_s,
     {u"ipgo_no"_s, u"ipgo_no_sub"_s, u"operation_no_sub"_s, u"ipgo_date"_s, u"product_code"_s, u"ipgo_su"_s,
      u"palette_su"_s, u"ipgo_price"_s, u"ipgo_price_sum"_s, u"lot_no"_s, u"bigo"_s, u"employee_no"_s, u"last_date"_s,
      u"last_time"_s, u"user_id"_s}},
    // Kept by the ledger's triggers: each material lot's stock.
    {u"S_LOT_STOCK"_s, {u"PRODUCT_CODE"_s, u"lot_no"_s, u"stock"_s}},
    {u"PANEL_SAVE_RECEIPT"_s, {u"save_id"_s, u"outcome"_s, u"location"_s, u"reg_date"_s, u"reg_time"_s}},
    {u"S_LOT_HISTORY"_s,
     {u"ipgo_no_sub"_s, u"ipgo_product_code"_s, u"lot_no"_s, u"culgo_no_sub"_s, u"culgo_product_code"_s,
      u"culgo_lot_no"_s, u"process_code"_s, u"equipment_code"_s, u"reg_date"_s}},
    {u"Q_CHOJUNGJONGTEST_RESULT"_s,
     {u"process_num"_s, u"process_test_num"_s, u"product_code"_s, u"seq"_s, u"prod_no"_s, u"process_juya"_s,
      u"process_test_date"_s, u"process_test_check"_s, u"process_test_result"_s, u"process_test_select"_s,
      u"process_test_su"_s, u"process_pass_su"_s, u"process_bad_su"_s, u"process_tester_id"_s, u"lot_no"_s, u"bigo"_s,
      u"last_date"_s, u"last_time"_s, u"user_id"_s}},
    {u"Q_CHOJUNGJONGTEST_RESULT_SUB"_s,
     {u"seq"_s,
      u"product_code"_s,
      u"process_juya"_s,
      u"process_test_num"_s,
      u"process_num"_s,
      u"process_test_num_sub"_s,
      u"process_test_date"_s,
      u"x1"_s,
      u"x2"_s,
      u"x3"_s,
      u"x4"_s,
      u"x5"_s,
      u"x6"_s,
      u"x7"_s,
      u"x8"_s,
      u"x9"_s,
      u"process_check"_s,
      u"process_test_result_sub"_s,
      u"contents_sub"_s,
      u"time"_s,
      u"last_date"_s,
      u"last_time"_s,
      u"user_id"_s}},
};

// A result that is NULL or not a number reads as 0.
int Count(SqlFile& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

// Table and column names are compared as sets in lower case, because SQL does not distinguish
// their case and the lists above mix both. Order and repetition play no part either.
QSet<QString> Lowered(const QStringList& names) {
    QSet<QString> out;
    for (const QString& name : names) out.insert(name.toLower());
    return out;
}

// The file name is the same on each call, so calling this twice with one folder prepares the
// existing file again rather than making another. It uses EXPECT because GoogleTest's ASSERT
// macros can only be used in functions returning void; after a failure the path is still returned.
QString Prepared(const TempAppFolder& folder, const QDate& day = kDay, const QString& ip = kIp) {
    const QString file = folder.file(u"demo.db"_s);
    QString error;
    EXPECT_TRUE(PrepareDemoDatabase(file, day, ip, &error)) << error.toStdString();
    return file;
}

}  // namespace

// A semicolon ends a statement only at the end of a line, so 'a;b' stays whole, and those within a
// trigger body do not count until its END. Comment lines go, line breaks inside a statement stay,
// the ending semicolon is removed, and a last statement without one is still returned.
TEST(SqlScript, SplitsAtSemicolonsThatEndALine) {
    const QString script =
        u"-- heading; not a statement;\r\n"
        "CREATE TABLE A (x TEXT,\r\n    y TEXT);\r\n"
        "\n"
        "INSERT INTO A VALUES ('a;b', 'c');\n"
        "CREATE TRIGGER T AFTER INSERT ON A\nBEGIN\n    DELETE FROM A;\n    SELECT 1;\nEND;\n"
        "INSERT INTO A VALUES ('d', 'e')"_s;
    const QStringList expected = {
        u"CREATE TABLE A (x TEXT,\r\n    y TEXT)"_s, u"INSERT INTO A VALUES ('a;b', 'c')"_s,
        u"CREATE TRIGGER T AFTER INSERT ON A\nBEGIN\n    DELETE FROM A;\n    SELECT 1;\nEND"_s,
        u"INSERT INTO A VALUES ('d', 'e')"_s};
    EXPECT_EQ(SplitSqlScript(script), expected);
    // A script of comments alone yields no statement, not an empty one.
    EXPECT_TRUE(SplitSqlScript(u"-- only a comment;\n\n"_s).isEmpty());
}

TEST(DemoDatabase, SchemaHasEveryTableWithItsColumnsAndNoRows) {
    TempAppFolder folder;
    const QString file = folder.file(u"plant.db"_s);
    QString error;
    ASSERT_TRUE(CreateSchemaDatabase(file, &error)) << error.toStdString();
    SqlFile db(file);
    // SQLite keeps tables of its own, such as sqlite_sequence for AUTOINCREMENT, and these are
    // left out of the comparison.
    const QStringList tables =
        db.rows(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"_s);
    // Comparing the sets for equality works both ways: a table missing from the schema fails, and
    // so does one that was added there but not to the list above. The same goes for the columns in
    // the loop.
    EXPECT_EQ(Lowered(tables), Lowered(kTables.keys()));
    for (auto it = kTables.cbegin(); it != kTables.cend(); ++it) {
        EXPECT_EQ(Lowered(db.rows(u"SELECT name FROM pragma_table_info(?)"_s, {it.key()})), Lowered(it.value()))
            << it.key().toStdString();
        // Wherever a table has an idx column it must be the primary key. B_EMPLOYEE lists it and
        // expects 1, B_CAR does not and expects 0.
        EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk = 1 AND name = 'idx'"_s, {it.key()}),
                  it.value().contains(u"idx"_s) ? 1 : 0)
            << it.key().toStdString();
    }
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM B_EQUIPMENT"_s), 0);
    // A second run over an existing file keeps it as it is.
    EXPECT_TRUE(CreateSchemaDatabase(file, &error)) << error.toStdString();
}

// The journal mode is stored in the file itself, so this separate connection can see that it was
// set to WAL, in which readers and a writer do not block each other.
TEST(DemoDatabase, FreshFileIsSharedInWalModeWithThePlantAndTheTerminalsEquipment) {
    TempAppFolder folder;
    const QString file = Prepared(folder);
    SqlFile db(file);
    EXPECT_EQ(db.scalar(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
    EXPECT_EQ(db.rows(u"SELECT process_code FROM B_PROCESS ORDER BY 1"_s),
              QStringList({u"P010"_s, u"P020"_s, u"P030"_s, u"P040"_s}));
    // All six machines carry the address handed to the preparation, which is what makes their
    // orders show on this terminal.
    EXPECT_EQ(db.rows(u"SELECT equipment_code || ' ' || ipaddress FROM B_EQUIPMENT ORDER BY 1"_s),
              QStringList({u"R001 192.168.10.21"_s, u"R002 192.168.10.21"_s, u"R003 192.168.10.21"_s,
                           u"R004 192.168.10.21"_s, u"R005 192.168.10.21"_s, u"R006 192.168.10.21"_s}));
    // Nothing with .new in its name may stay behind beside the finished file.
    EXPECT_EQ(QDir(folder.path()).entryList({u"*.new*"_s}), QStringList());
}

// Hand-written master data goes wrong quietly: a ledger balance off by one row, a material code that no product
// row has. The screens join on these, so check what they rely on.
TEST(DemoDatabase, DemoPlantIsConsistent) {
    TempAppFolder folder;
    // The queries that expect an empty list select the offending rows, so a failure prints what is
    // wrong. The first recomputes each balance by date and then idx, with NULL counting as 0: a
    // receipt of 10 followed by an issue of 4 must show 10 and then 6.
    SqlFile db(Prepared(folder));
    // JEGO_SU is the running balance of the product's rows in ledger order.
    EXPECT_EQ(db.rows(uR"(
        SELECT s.PRODUCT_CODE || ' ' || s.idx FROM S_PRODUCT_STORE s
        WHERE s.JEGO_SU <> (SELECT SUM(IFNULL(t.IPGO_SU, 0) - IFNULL(t.CULGO_SU, 0)) FROM S_PRODUCT_STORE t
                            WHERE t.PRODUCT_CODE = s.PRODUCT_CODE
                              AND (t.REG_DATE < s.REG_DATE OR (t.REG_DATE = s.REG_DATE AND t.idx <= s.idx))))"_s),
              QStringList());
    // Five searches for codes that point nowhere, joined into one list, with a leading word that
    // tells which of them found the row. An empty high_bom_code marks the top of a product
    // structure, so it needs no parent.
    EXPECT_EQ(db.rows(uR"(
        SELECT 'bom ' || b.product_code FROM B_BOM b
        WHERE NOT EXISTS (SELECT 1 FROM B_PRODUCT_MASTER p WHERE p.product_code = b.product_code)
        UNION ALL SELECT 'parent ' || b.bom_code FROM B_BOM b
        WHERE b.high_bom_code <> '' AND NOT EXISTS (SELECT 1 FROM B_BOM h WHERE h.bom_code = b.high_bom_code)
        UNION ALL SELECT 'stock ' || s.PRODUCT_CODE FROM S_PRODUCT_STORE s
        WHERE NOT EXISTS (SELECT 1 FROM B_PRODUCT_MASTER p WHERE p.product_code = s.PRODUCT_CODE)
        UNION ALL SELECT 'defect ' || d.processbad_code FROM B_PROCESSBAD1 d
        WHERE NOT EXISTS (SELECT 1 FROM B_PROCESSBAD b WHERE b.ProcessBad_code = d.processbad_code)
        UNION ALL SELECT 'item ' || i.testlist_code FROM Q_CHOJUNGJONGTEST_STD_SUB i
        WHERE NOT EXISTS (SELECT 1 FROM B_TESTLIST t JOIN B_TESTLIST_TYPE y ON y.testlist_type_code =
                          t.testlist_type_code WHERE t.testlist_code = i.testlist_code))"_s),
              QStringList());
    // Advance stock comes first in the lot proposal; the welding frame's usage of wire is fractional.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM S_PRODUCT_STORE WHERE PRODUCT_CODE = 'M1001' AND lot_no LIKE ?"_s,
                    {u"%선진행재고%"_s}),
              1);
    // The cast drops the fraction, so a usage of 0.5 differs from its integer 0 and counts, while
    // 2 does not.
    EXPECT_GT(Count(db, u"SELECT COUNT(*) FROM B_BOM WHERE usage <> CAST(usage AS INTEGER)"_s), 0);
}

TEST(DemoDatabase, TodaysOrdersAreNumberedForTheDayAndListedForThisTerminal) {
    TempAppFolder folder;
    SqlFile db(Prepared(folder));
    // The five columns come back as one text per row, joined by " | ", and are taken apart again
    // by position in the loop. Sorting by the order number is what allows the loop to expect
    // consecutive numbers.
    const QStringList orders = db.rows(
        u"SELECT PROD_NO, SEQ, end_yn, ORDER_QTY, juya_gubun FROM B_JAKUPJISI_MASTER WHERE jisi_date = ? ORDER BY 1"_s,
        {u"2025-03-14"_s});
    ASSERT_GE(orders.size(), 4);
    QMap<QString, int> statuses;
    for (int i = 0; i < orders.size(); ++i) {
        const QStringList o = orders[i].split(u" | "_s);
        // The number is the day and a three-digit count from 1, and SEQ appends 001 to it: the
        // first order is 20250314001 with SEQ 20250314001001. A gap or a duplicate would shift the
        // comparison and fail.
        EXPECT_EQ(o[0], u"20250314%1"_s.arg(i + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(o[1], o[0] + u"001"_s);
        EXPECT_GT(o[3].toInt(), 0) << o[0].toStdString();
        EXPECT_TRUE(o[4] == u"1"_s || o[4] == u"0"_s) << o[0].toStdString();
        ++statuses[o[2]];
    }
    // Status 2 is a running order and 3 a finished one. The day must offer one of each, and at
    // least two with status 1.
    EXPECT_GE(statuses.value(u"1"_s), 2);
    EXPECT_EQ(statuses.value(u"2"_s), 1);
    EXPECT_EQ(statuses.value(u"3"_s), 1);

    // The inner joins of the work order list, on this terminal's address: every order of the day shows.
    EXPECT_EQ(Count(db,
                    uR"(
        SELECT COUNT(*) FROM B_JAKUPJISI_MASTER j
        JOIN B_PRODUCT_MASTER p ON p.product_code = j.PRODUCT_CODE
        JOIN B_EQUIPMENT e ON e.equipment_code = j.equipment_code AND e.ipaddress = ?
        JOIN B_EQUIPMENT_TIME t ON t.equipment_code = j.equipment_code AND t.process_code = j.process_code
                               AND t.product_code = j.PRODUCT_CODE
        WHERE j.jisi_date = ?)"_s,
                    {kIp, u"2025-03-14"_s}),
              orders.size());
    // Yesterday's night shift is still running.
    EXPECT_EQ(
        db.rows(u"SELECT PROD_NO, end_yn, juya_gubun FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {u"2025-03-13"_s}),
        QStringList({u"20250313001 | 2 | 0"_s}));
}

TEST(DemoDatabase, StartedOrdersHaveTheirJobs) {
    TempAppFolder folder;
    SqlFile db(Prepared(folder));
    // Gives one row for each job of the orders with this date and status, so an order without a
    // job yields nothing and the size checks below catch it. The last two columns are comparisons
    // that read 1 when true: the job runs on its order's machine, and its defect count equals the
    // sum of its defect rows. A NULL end date or time is spelled 'null' to set it apart from an
    // empty one.
    const auto jobOf = [&](const QString& day, const QString& status) {
        return db.rows(
            uR"(
            SELECT s.Op_Seq, s.Op_Seq_sub, s.Sdate, s.Stime, IFNULL(s.Edate, 'null'), IFNULL(s.Etime, 'null'),
                   s.Qty, s.Bad_Qty, s.lot_no,
                   j.SEQ, j.QTY, j.ORDER_QTY, s.Equipment_Code = j.equipment_code,
                   s.Bad_Qty = (SELECT IFNULL(SUM(b.Bad_Qty), 0) FROM P_BADQTY b WHERE b.Op_seq_sub = s.Op_Seq_sub)
            FROM B_JAKUPJISI_MASTER j JOIN P_SANGSAN_MASTER s ON s.Seq = j.SEQ
            WHERE j.jisi_date = ? AND j.end_yn = ?)"_s,
            {day, status});
    };
    const QStringList running = jobOf(u"2025-03-14"_s, u"2"_s);
    ASSERT_EQ(running.size(), 1);
    const QStringList r = running.first().split(u" | "_s);
    EXPECT_TRUE(QRegularExpression(u"^20250314\\d{3}$"_s).match(r[0]).hasMatch()) << r[0].toStdString();
    EXPECT_EQ(r[1], r[0] + u"001"_s);
    // Fields 2 to 5 are start date, start time, end date and end time. A running job has empty end
    // fields, not NULL ones, which would read 'null' here.
    EXPECT_EQ(r.mid(2, 4), QStringList({u"2025-03-14"_s, u"08:00"_s, u""_s, u""_s}));
    EXPECT_EQ(r[6], u"0"_s);  // the good count is written at the job end
    // Fields 12 and 13 are the two comparisons, for the machine and for the defect count.
    EXPECT_EQ(r.mid(12), QStringList({u"1"_s, u"1"_s}));
    // The running job has one row in P_BIGADONG, tied to it by both of its numbers.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM P_BIGADONG WHERE Op_seq_sub = ? AND Op_seq = ?"_s, {r[1], r[0]}), 1);

    const QStringList finished = jobOf(u"2025-03-14"_s, u"3"_s);
    ASSERT_EQ(finished.size(), 1);
    const QStringList f = finished.first().split(u" | "_s);
    EXPECT_EQ(f[1], f[0] + u"001"_s);
    EXPECT_EQ(f[4], u"2025-03-14"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d$"_s).match(f[5]).hasMatch()) << f[5].toStdString();
    // The lot number is the six-digit date taken from SEQ plus the process: 20250314 loses its
    // first two digits, which gives 250314/P010.
    EXPECT_EQ(f[8], f[9].mid(2, 6) + u"/P010"_s);
    EXPECT_EQ(f[6], f[10]);   // good count on job and order
    EXPECT_EQ(f[10], f[11]);  // the job end leaves the good count as the ordered quantity
    EXPECT_EQ(f.mid(12), QStringList({u"1"_s, u"1"_s}));

    const QStringList lastNight = jobOf(u"2025-03-13"_s, u"2"_s);
    ASSERT_EQ(lastNight.size(), 1);
    // The row is compared from its beginning up to the two empty end fields; the quantities after
    // them are left open.
    EXPECT_TRUE(lastNight.first().startsWith(u"20250313001 | 20250313001001 | 2025-03-13 | 20:00 |  |  | "_s))
        << lastNight.first().toStdString();
    // Every day's job numbers are distinct.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) - COUNT(DISTINCT Op_Seq_sub) FROM P_SANGSAN_MASTER"_s), 0);
}

TEST(DemoDatabase, SecondCallOnTheSameDayAddsNothing) {
    TempAppFolder folder;
    SqlFile db(Prepared(folder));
    // The counts come back as one row of text, so a single comparison covers orders, jobs,
    // defects, P_BIGADONG rows and products.
    const QString counts =
        u"SELECT (SELECT COUNT(*) FROM B_JAKUPJISI_MASTER), (SELECT COUNT(*) FROM P_SANGSAN_MASTER), "
        "(SELECT COUNT(*) FROM P_BADQTY), (SELECT COUNT(*) FROM P_BIGADONG), (SELECT COUNT(*) FROM B_PRODUCT_MASTER)"_s;
    const QStringList before = db.rows(counts);
    // The test's own connection stays open meanwhile, so the second preparation has to work beside
    // another user of the file.
    Prepared(folder);
    EXPECT_EQ(db.rows(counts), before);
}

// A demo file made before the lot stock existed gains it at the next start, counted from its ledger, and a
// later start neither counts the ledger again nor loses what the triggers kept.
TEST(DemoDatabase, OlderFileGainsTheLotStockCountedFromItsLedger) {
    TempAppFolder folder;
    SqlFile db(Prepared(folder));
    // With the triggers and then the table removed, the file is in the state it had before lot
    // stock was kept. The ledger rows added below are therefore counted by nothing until the next
    // preparation.
    for (const char* trigger : {"insert", "delete", "update"})
        db.exec(u"DROP TRIGGER TR_S_PRODUCT_STORE_lot_stock_"_s + QLatin1String(trigger));
    db.exec(u"DROP TABLE S_LOT_STOCK"_s);
    // The rows cover the rules of the count. Lot A gets 10 - 4 = 6. The NULL lot and the empty one
    // are kept together under "0" with 3 + 2 = 5. Lot B has no REG_DATE and does not appear in the
    // stock at all.
    db.exec(
        u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, CULGO_SU, REG_DATE) VALUES "
        "('X1', 'A', 10, NULL, '2024-01-01'), ('X1', 'A', NULL, 4, '2024-01-02'), ('X1', NULL, 3, NULL, '2024-01-02'), "
        "('X1', '', 2, NULL, '2024-01-03'), ('X1', 'B', 9, NULL, NULL)"_s);
    const QString stock = u"SELECT lot_no, stock FROM S_LOT_STOCK WHERE PRODUCT_CODE = 'X1' ORDER BY lot_no"_s;

    Prepared(folder);
    EXPECT_EQ(db.rows(stock), QStringList({u"0 | 5"_s, u"A | 6"_s}));
    // By now the triggers are back, so this issue takes lot A from 6 to 0 as it is written. The
    // lot stays listed with 0 instead of dropping out.
    db.exec(
        u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, CULGO_SU, REG_DATE) VALUES ('X1', 'A', 6, '2024-01-04')"_s);
    Prepared(folder);
    EXPECT_EQ(db.rows(stock), QStringList({u"0 | 5"_s, u"A | 0"_s}));

    // A trigger lost for a while: the corrections made meanwhile are counted at the next start.
    db.exec(u"DROP TRIGGER TR_S_PRODUCT_STORE_lot_stock_update"_s);
    // No trigger sees this correction from 10 to 30, so the kept stock is out of date until the
    // next preparation counts the ledger anew: 30 - 4 - 6 = 20.
    db.exec(u"UPDATE S_PRODUCT_STORE SET IPGO_SU = 30 WHERE PRODUCT_CODE = 'X1' AND IPGO_SU = 10"_s);
    Prepared(folder);
    EXPECT_EQ(db.rows(stock), QStringList({u"0 | 5"_s, u"A | 20"_s}));
}

// The script a plant's database administrator runs on SQL Server creates every index the embedded schema
// has, on the same columns, and the lot stock trigger by the name the terminal looks for.
TEST(ServerScript, HasEveryIndexOfTheSchemaAndTheLotStockTrigger) {
    // The scripts are read from the source tree. If one cannot be opened, the check fails here and
    // the text comes back empty.
    auto read = [](const char* path) {
        QFile file(QString::fromUtf8(PANEL_SOURCE_DIR) + u"/"_s + QString::fromUtf8(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(file.readAll());
    };
    // Maps each index name to its table and columns, so the pattern has to capture these three in
    // that order. simplified() reduces line breaks and runs of spaces in the column list to single
    // spaces, so the layout of the two scripts may differ.
    auto indexes = [](const QString& script, const QString& pattern) {
        QMap<QString, QString> found;
        const QRegularExpression index(pattern);
        for (auto match = index.globalMatch(script); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            found.insert(m.captured(1), m.captured(2) + u" ("_s + m.captured(3).simplified() + u")"_s);
        }
        return found;
    };
    const QString schema = read("db/schema.sql");
    const QString server = read("db/sqlserver/terminal_indexes.sql");
    const QMap<QString, QString> embedded =
        indexes(schema, u"CREATE INDEX IF NOT EXISTS (\\w+)\\s+ON (\\w+) \\(([^)]*)\\)"_s);
    // Guards the comparison that follows: if the pattern no longer matched, two empty maps would
    // be equal.
    EXPECT_GT(embedded.size(), 20);
    // The dbo. prefix lies outside the captured groups, so the table names compare equal. The
    // order of the columns counts, as it does for an index.
    EXPECT_EQ(indexes(server, u"CREATE INDEX (\\w+) ON dbo\\.(\\w+) \\(([^)]*)\\)"_s), embedded);

    const QString trigger = u"TR_S_PRODUCT_STORE_lot_stock"_s;
    EXPECT_TRUE(server.contains(u"CREATE TRIGGER dbo."_s + trigger + u" ON dbo.S_PRODUCT_STORE"_s));
    // The terminal's query for the trigger holds its name as a literal, so renaming it in the
    // script alone would make the terminal miss it.
    EXPECT_TRUE(MakeServerDialect(u"MES"_s)->lotStockKept().text.contains(u"'"_s + trigger + u"'"_s));
    // The trigger is made through EXEC (N'...'): its text, quotes undoubled, names the lot "0" as the list does.
    const qsizetype start = server.indexOf(u"EXEC (N'"_s) + 8;
    // The trigger text is itself a string literal, in which each quote is written twice: ''0''
    // becomes '0' again. It ends at the first quote followed by a bracket and a semicolon.
    const QString body = server.mid(start, server.indexOf(u"');"_s, start) - start).replace(u"''"_s, u"'"_s);
    EXPECT_EQ(body.count(u"CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END"_s), 2)
        << body.toStdString();
}

TEST(DemoDatabase, NextDayGetsItsOwnOrdersAndNoMachineRunsTwo) {
    TempAppFolder folder;
    Prepared(folder);
    // The same file is prepared for the 14th and then for the 15th, as if the terminal had been
    // started on two days running.
    SqlFile db(Prepared(folder, kDay.addDays(1)));
    const int firstDay = Count(db, u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {u"2025-03-14"_s});
    // The new day gets as many orders as the first one, numbered again from 001.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {u"2025-03-15"_s}), firstDay);
    EXPECT_EQ(
        db.scalar(u"SELECT MIN(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {u"2025-03-15"_s}).toString(),
        u"20250315001"_s);
    // The day before already had its orders: no extra night order for it.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM B_JAKUPJISI_MASTER WHERE jisi_date = ?"_s, {u"2025-03-13"_s}), 1);
    // The 14th's running job still runs, so the 15th's order on that machine waits to be started.
    EXPECT_EQ(db.rows(uR"(SELECT equipment_code FROM B_JAKUPJISI_MASTER WHERE end_yn = '2'
                          GROUP BY equipment_code HAVING COUNT(*) > 1)"_s),
              QStringList());
    // On the first day both the running and the finished order had a job. Here the order whose
    // machine is still busy gets none, which leaves one.
    EXPECT_EQ(Count(db, u"SELECT COUNT(*) FROM P_SANGSAN_MASTER WHERE Op_Seq LIKE '20250315%'"_s), 1);
}

// The second preparation has the same day but another address. DISTINCT returning a single row
// shows that all the machines moved and none kept the old address.
TEST(DemoDatabase, NewAddressMovesTheEquipmentToIt) {
    TempAppFolder folder;
    Prepared(folder);
    SqlFile db(Prepared(folder, kDay, u"10.1.2.3"_s));
    EXPECT_EQ(db.rows(u"SELECT DISTINCT ipaddress FROM B_EQUIPMENT"_s), QStringList({u"10.1.2.3"_s}));
}

TEST(DemoDatabase, UnwritablePlaceFailsWithAReasonAndLeavesNoFile) {
    TempAppFolder folder;
    // The folder named in the path does not exist, so the file cannot be created there.
    const QString file = folder.file(u"missing/demo.db"_s);
    QString error;
    EXPECT_FALSE(PrepareDemoDatabase(file, kDay, kIp, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    // Cleared so that the last check sees the reason given by the second function and not one left
    // over from the first.
    error.clear();
    EXPECT_FALSE(CreateSchemaDatabase(file, &error));
    EXPECT_FALSE(error.isEmpty());
}

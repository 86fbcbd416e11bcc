#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "database/db_session.h"
#include "running/material_lots.h"
#include "support/plant_fixture.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Rows as "lot:input" for one look at a whole proposal.
QStringList shown(const QList<MaterialRow>& rows) {
    QStringList out;
    for (const MaterialRow& row : rows) out.append(row.productCode + u" "_s + row.lotNo + u":"_s + row.inputQuantity);
    return out;
}

MaterialRow material(const QString& code, double usage) {
    MaterialRow row;
    row.productCode = code;
    row.usage = usage;
    row.lotNo = u"0"_s;
    return row;
}

TEST(LotProposal, RequirementIsDrawnFromTheLotsInOrder) {
    const QList<MaterialLot> abc = {{u"A"_s, 100}, {u"B"_s, 50}, {u"C"_s, 500}};
    const struct {
        const char* name;
        double increase;
        double usage;
        QList<MaterialLot> lots;
        QStringList expected;
    } cases[] = {
        {"three lots", 103, 2, abc, {u"M A:100"_s, u"M B:50"_s, u"M C:56"_s}},
        {"one lot too small", 103, 2, {{u"A"_s, 100}}, {u"M A:100"_s, u"M 0:106"_s}},
        {"first lot enough", 10, 2, abc, {u"M A:20"_s}},
        {"no lots", 10, 2, {}, {u"M 0:20"_s}},
        {"nothing counted", 0, 2, abc, {u"M A:0"_s}},
        {"counts lowered", -5, 2, abc, {u"M A:-10"_s}},
        {"fractional usage", 3, 0.5, abc, {u"M A:1"_s}},
    };
    for (const auto& c : cases) {
        const auto lots = [&](const QString&) { return std::optional<QList<MaterialLot>>(c.lots); };
        EXPECT_EQ(shown(ProposeLots({material(u"M"_s, c.usage)}, c.increase, lots)), c.expected) << c.name;
    }
}

TEST(LotProposal, EachMaterialDrawsOnItsOwnLotsAndAFailedListIsNoLots) {
    const auto lots = [](const QString& code) -> std::optional<QList<MaterialLot>> {
        if (code == u"M1"_s) return QList<MaterialLot>{{u"A"_s, 30}, {u"B"_s, 100}};
        if (code == u"M2"_s) return std::nullopt;
        return QList<MaterialLot>{{u"X"_s, 5}};
    };
    const QList<MaterialRow> rows = {material(u"M1"_s, 1), material(u"M2"_s, 2), material(u"M3"_s, 1)};
    EXPECT_EQ(shown(ProposeLots(rows, 50, lots)),
              QStringList({u"M1 A:30"_s, u"M1 B:20"_s, u"M2 0:100"_s, u"M3 X:5"_s, u"M3 0:45"_s}));
}

// One row per lot of the other party's temporary table, or a material under two nodes of the bill of
// materials, would draw a material's requirement once a row, each row from the first lot again.
TEST(LotProposal, AMaterialIsProposedOnceWithItsUsagesAdded) {
    const QList<MaterialRow> rows = {material(u"M1"_s, 2), material(u"M1"_s, 2), material(u"M2"_s, 1),
                                     material(u"M1"_s, 3), material(u"M2"_s, 1), material(u"M1"_s, 2)};
    EXPECT_EQ(RepeatedMaterialRows(rows), QList<int>({2, 4, 5, 6}));
    EXPECT_EQ(RepeatedMaterialRows({material(u"M1"_s, 2)}), QList<int>());
    QStringList merged;
    for (const MaterialRow& row : OneRowPerMaterial(rows))
        merged << row.productCode + u" "_s + QString::number(row.usage);
    EXPECT_EQ(merged, QStringList({u"M1 5"_s, u"M2 1"_s}));

    const auto lots = [](const QString&) { return std::optional<QList<MaterialLot>>({{u"A"_s, 10}, {u"B"_s, 5}}); };
    EXPECT_EQ(shown(ProposeLots(OneRowPerMaterial({material(u"M"_s, 2), material(u"M"_s, 1)}), 10, lots)),
              QStringList({u"M A:10"_s, u"M B:5"_s, u"M 0:15"_s}));
}

// A requirement must be a count a ledger row can hold; a lot's stock may be anything the ledger sums to.
TEST(LotProposal, QuantitiesBeyondRangeRefuseOrAreBounded) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double increase;
        double usage;
        QString refused;
    } cases[] = {
        {1, 1e300, u"M"_s},  {1, infinity, u"M"_s}, {1, std::nan(""), u"M"_s}, {100, 3e7, u"M"_s},
        {-100, 3e7, u"M"_s}, {100, 2e7, u""_s},     {0, 1e300, u""_s},         {1, 2, u""_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaterialBeyondRange({material(u"M"_s, c.usage)}, c.increase), c.refused)
            << c.increase << " x " << c.usage;
    }
    const auto lots = [](const QString&) {
        return std::optional<QList<MaterialLot>>({{u"A"_s, std::nan("")}, {u"B"_s, 1e300}});
    };
    EXPECT_EQ(shown(ProposeLots({material(u"M"_s, 2)}, 100, lots)), QStringList({u"M B:200"_s}));
    EXPECT_EQ(shown(ProposeLots({material(u"M"_s, 1e300)}, 1, lots)), QStringList({u"M 0:"_s}))
        << "a refused proposal leaves its rows as they are";
}

using LotListOf = DbStatement (*)(const QString& productCode, const QString& today);

// A material's lot list as "lot=stock" texts, read by the session through either form of the list.
QStringList ReadLots(LotListOf list, const QString& product, const QString& today) {
    QStringList out;
    for (const MaterialLot& lot : LoadLotList(list(product, today), u"x"_s).value_or(QList<MaterialLot>()))
        out.append(lot.lotNo + u"="_s + QString::number(lot.stock, 'g', 17));
    return out;
}

class LotListTest : public ::testing::Test {
  protected:
    void receive(const QString& lot, int quantity, const QString& date) {
        db.sql().exec(u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, REG_DATE) VALUES ('M', ?, ?, ?)"_s,
                      {lot.isNull() ? QVariant() : QVariant(lot), quantity, date});
    }
    // A ledger of 3000 rows of `materials`, of every kind the test below names, then corrected in places.
    void generateLedger() {
        std::mt19937 random(20261215);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const QVariantList lotNumbers = {QVariant(),        u""_s,      u"0"_s,     u"L-001"_s,
                                         u"L-002"_s,        u"L-010"_s, u"l-001"_s, u"A-선진행재고"_s,
                                         u"선진행재고-B"_s, u"L-003 "_s};
        const QVariantList dates = {u"2024-04-01"_s, u"2024-05-09"_s,       u"2024-05-10"_s, u"2024-05-11"_s,
                                    u"2024-06-30"_s, u"2024-05-10 23:59"_s, u""_s,           QVariant()};
        auto quantity = [&]() -> QVariant {
            switch (pick(6)) {
                case 0:
                    return QVariant();
                case 1:
                    return pick(40) / 2.0;
                default:
                    return pick(300);
            }
        };
        QSqlDatabase ledger = db.sql().db();
        ASSERT_TRUE(ledger.transaction());
        for (int i = 0; i < 3000; ++i) {
            const QVariant product = pick(40) == 0 ? QVariant() : QVariant(materials[pick(materials.size())]);
            const bool receipt = pick(2) == 0;
            db.sql().exec(
                u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, IPGO_SU, CULGO_SU, REG_DATE) VALUES (?, ?, ?, ?, ?)"_s,
                {product, lotNumbers[pick(lotNumbers.size())], receipt ? quantity() : QVariant(),
                 receipt ? QVariant() : quantity(), dates[pick(dates.size())]});
        }
        // Corrections by another program: quantities, lots, materials and dates changed, rows deleted.
        for (int i = 0; i < 300; ++i) {
            const int row = 1 + pick(3000);
            switch (pick(5)) {
                case 0:
                    db.sql().exec(u"UPDATE S_PRODUCT_STORE SET IPGO_SU = ? WHERE idx = ?"_s, {quantity(), row});
                    break;
                case 1:
                    db.sql().exec(u"UPDATE S_PRODUCT_STORE SET lot_no = ? WHERE idx = ?"_s,
                                  {lotNumbers[pick(lotNumbers.size())], row});
                    break;
                case 2:
                    db.sql().exec(u"UPDATE S_PRODUCT_STORE SET REG_DATE = ? WHERE idx = ?"_s,
                                  {dates[pick(dates.size())], row});
                    break;
                case 3:
                    db.sql().exec(u"UPDATE S_PRODUCT_STORE SET PRODUCT_CODE = ?, CULGO_SU = ? WHERE idx = ?"_s,
                                  {materials[pick(materials.size())], quantity(), row});
                    break;
                default:
                    db.sql().exec(u"DELETE FROM S_PRODUCT_STORE WHERE idx = ?"_s, {row});
            }
        }
        // The balance shift of a job end touches no quantity.
        db.sql().exec(u"UPDATE S_PRODUCT_STORE SET JEGO_SU = {isnull}(JEGO_SU, 0) + 5 WHERE PRODUCT_CODE = 'M2'"_s);
        ASSERT_TRUE(ledger.commit());
    }

    const QStringList materials = {u"M1"_s, u"M2"_s, u"M3"_s, u"m1"_s, u"M5"_s, u"M6"_s};

    TempAppFolder app;
    RecordingNotifier boxes;
    TestDatabase db;
};

TEST_F(LotListTest, AdvanceStockFirstThenByNumberOnlyWithStockUpToToday) {
    receive(u"K-02"_s, 100, u"2024-05-01"_s);
    receive(u"K-01"_s, 40, u"2024-05-02"_s);
    receive(u"Z-선진행재고"_s, 10, u"2024-05-03"_s);
    receive(u"K-03"_s, 70, u"2024-05-11"_s);  // received after today
    receive(u"K-04"_s, 5, u"2024-05-01"_s);
    db.sql().exec(
        u"INSERT INTO S_PRODUCT_STORE (PRODUCT_CODE, lot_no, CULGO_SU, REG_DATE) VALUES "
        "('M', 'K-04', 5, '2024-05-02')"_s);  // used up
    receive(QString(), 7, u"2024-05-01"_s);
    const QStringList expected = {u"Z-선진행재고=10"_s, u"0=7"_s, u"K-01=40"_s, u"K-02=100"_s};
    EXPECT_EQ(ReadLots(LotListQuery, u"M"_s, u"2024-05-10"_s), expected);
    EXPECT_EQ(ReadLots(KeptLotListQuery, u"M"_s, u"2024-05-10"_s), expected);
    EXPECT_TRUE(LotStockKept(u"x"_s));
}

// The lot stock the database keeps must give exactly the lists the ledger's sums give, whatever the ledger
// holds and however it was changed: null, empty and "0" lot numbers (one lot "0"), advance stock, rows dated
// after the day or not at all, rows without a material, lots used up, over-issued or refilled, quantities in
// halves, and rows that another program later corrects or deletes.
TEST_F(LotListTest, KeptStockGivesTheLedgersListsOnAGeneratedLedger) {
    generateLedger();
    int lotsSeen = 0;
    for (const QString& today : {u"2024-04-30"_s, u"2024-05-10"_s, u"2024-05-11"_s, u"2030-01-01"_s}) {
        for (const QString& product : materials + QStringList{u"none"_s}) {
            const QStringList expected = ReadLots(LotListQuery, product, today);
            EXPECT_EQ(ReadLots(KeptLotListQuery, product, today), expected)
                << product.toStdString() << " on " << today.toStdString();
            lotsSeen += int(expected.size());
        }
    }
    EXPECT_GT(lotsSeen, 40) << "the generated ledger should leave lots with stock to compare";
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// One read for all of a job's materials gives each material the very list its own read gives, in either form: a
// material named twice is read once, one without lots has none, and codes that differ only in case stay apart.
TEST_F(LotListTest, OneReadForAllMaterialsGivesEachItsOwnList) {
    generateLedger();
    const QStringList asked = materials + QStringList{u"none"_s, u"M2"_s};
    using LotListsOf = DbStatement (*)(const QStringList& materials, const QString& today);
    const struct {
        LotListOf single;
        LotListsOf all;
    } forms[] = {{LotListQuery, LotListsQuery}, {KeptLotListQuery, KeptLotListsQuery}};
    for (const auto& form : forms) {
        for (const QString& today : {u"2024-05-10"_s, u"2024-05-11"_s}) {
            const auto lists = LoadLotLists(form.all(asked, today), u"x"_s);
            ASSERT_TRUE(lists);
            EXPECT_FALSE(lists->contains(u"none"_s));
            for (const QString& product : asked) {
                QStringList shown;
                for (const MaterialLot& lot : lists->value(product))
                    shown.append(lot.lotNo + u"="_s + QString::number(lot.stock, 'g', 17));
                EXPECT_EQ(shown, ReadLots(form.single, product, today))
                    << product.toStdString() << " on " << today.toStdString();
            }
        }
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A database whose lot stock is missing or no longer kept (a trigger dropped) is read from the ledger.
TEST_F(LotListTest, LotStockCountsAsKeptOnlyWithTableAndEveryTrigger) {
    EXPECT_TRUE(LotStockKept(u"x"_s));
    // SQLite keeps it with three triggers, the server with one that may also be switched off.
    const QStringList faults =
        OnTestServer() ? QStringList{u"ALTER TABLE S_PRODUCT_STORE DISABLE TRIGGER TR_S_PRODUCT_STORE_lot_stock"_s,
                                     u"ALTER TABLE S_PRODUCT_STORE ENABLE TRIGGER TR_S_PRODUCT_STORE_lot_stock"_s,
                                     u"DROP TRIGGER TR_S_PRODUCT_STORE_lot_stock ON S_PRODUCT_STORE"_s}
                       : QStringList{u"DROP TRIGGER TR_S_PRODUCT_STORE_lot_stock_update"_s};
    for (const QString& fault : faults) {
        db.sql().exec(fault);
        EXPECT_EQ(LotStockKept(u"x"_s), fault.contains(u"ENABLE"_s)) << fault.toStdString();
    }
}

TEST_F(LotListTest, MaterialsComeFromTheChildrenOfTheProductsNode) {
    Plant::AddProduct(db.sql(), u"F"_s, u"F-1"_s, u"제품"_s);
    Plant::AddProduct(db.sql(), u"M1"_s, u"M-1"_s, u"강판"_s, u"원자재"_s);
    Plant::AddProduct(db.sql(), u"M2"_s, u"M-2"_s, u"볼트"_s, u"원자재"_s);
    db.sql().exec(
        u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES "
        "('B1', '', 'F', 1), ('B2', 'B1', 'M1', 2.5), ('B3', 'B1', 'M2', 4), ('B4', 'B2', 'M2', 9)"_s);
    QStringList materials;
    for (const bool temp : {false, true}) {
        if (temp)
            db.sql().exec(
                u"CREATE TABLE [##TEMP_REAL_LOT] (product_code TEXT, op_seq_sub TEXT, lot_no TEXT, "
                "lot_su NUMERIC)"_s);
        if (temp)
            db.sql().exec(
                u"INSERT INTO [##TEMP_REAL_LOT] VALUES ('M1', 'J1', 'T-1', 30), ('M1', 'J1', 'T-2', NULL), "
                "('M1', 'J9', 'T-9', 1)"_s);
        const bool exists = TempRealLotExists(u"x"_s);
        EXPECT_EQ(exists, temp);
        materials.clear();
        const std::optional<DbResult> rows = DbQuery(BillOfMaterialsQuery(u"F"_s, u"J1"_s, exists), u"x"_s);
        ASSERT_TRUE(rows);
        using namespace MaterialColumn;
        for (DbResult r = *rows; !r.atEnd(); r.moveNext())
            materials.append(r.text(kMaterialCode) + u" "_s + r.text(kUsage) + u" "_s + r.text(kLotNo) + u" "_s +
                             r.text(kLotStock));
        materials.sort();
        if (temp)
            EXPECT_EQ(materials, QStringList({u"M1 2.5 T-1 30"_s, u"M1 2.5 T-2 0"_s, u"M2 4  0"_s}));
        else
            EXPECT_EQ(materials, QStringList({u"M1 2.5 0 0"_s, u"M2 4 0 0"_s}));
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/db_session.h"
#include "database/tables.h"
#include "plant_generator.h"
#include "running/material_lots.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

using LotListOf = DbStatement (*)(const QString& productCode, const QString& today);

// A material's lots as the screen reads them (a failed query would show a box, which the test looks for).
QList<MaterialLot> ReadLots(LotListOf list, const QString& product, const QString& today) {
    return LoadLotList(list(product, today), u"x"_s).value_or(QList<MaterialLot>());
}

QStringList Shown(const QList<MaterialLot>& lots) {
    QStringList out;
    for (const MaterialLot& lot : lots) out.append(lot.lotNo + u"="_s + QString::number(lot.stock, 'g', 17));
    return out;
}

// On a plant generated the way the benchmark's is (lots received, drawn in proposal order and used up, advance
// stock, lots without a number, deliveries dated after today), the lot stock the database keeps gives every
// material the very lots and stocks the ledger's sums give, and so every proposal the same rows.
TEST(GeneratedPlant, KeptLotStockGivesTheLedgersListsAndProposals) {
    const QDate today(2026, 3, 16);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plant.db"_s);
    QString error;
    ASSERT_TRUE(GeneratePlant(file, PlantSize{1, 0.08, 7, today, false}, &error)) << error.toStdString();
    TempAppFolder app;
    RecordingNotifier boxes;
    DbSession::instance().useSqliteFile(file);
    ASSERT_TRUE(DbOpen());
    ASSERT_TRUE(LotStockKept(u"x"_s));

    QStringList materials;
    const std::optional<DbResult> codes =
        DbQuery(DbStatement(u"SELECT DISTINCT PRODUCT_CODE FROM S_PRODUCT_STORE ORDER BY 1"_s), u"x"_s);
    ASSERT_TRUE(codes);
    for (const QVariantList& row : codes->rows()) materials.append(row.value(0).toString());
    ASSERT_GT(materials.size(), 100);

    int lotsCompared = 0;
    for (const QString& day : {DateText(today), DateText(today.addDays(-3)), DateText(today.addDays(2))}) {
        for (const QString& material : materials) {
            const QList<MaterialLot> summed = ReadLots(LotListQuery, material, day);
            EXPECT_EQ(Shown(ReadLots(KeptLotListQuery, material, day)), Shown(summed))
                << material.toStdString() << " on " << day.toStdString();
            lotsCompared += int(summed.size());
        }
    }
    EXPECT_GT(lotsCompared, 300);

    // Whole proposals for every material at once, for a good count that draws on several lots of each.
    QList<MaterialRow> rows;
    for (const QString& material : materials) rows.append({material, 7.5, u"0"_s, {}, {}, false});
    auto source = [&](LotListOf list) {
        return [list, day = DateText(today)](const QString& product) {
            return std::optional<QList<MaterialLot>>(ReadLots(list, product, day));
        };
    };
    for (const double increase : {0.0, 1.0, 40.0, 3000.0}) {
        const QList<MaterialRow> summed = ProposeLots(rows, increase, source(LotListQuery));
        const QList<MaterialRow> kept = ProposeLots(rows, increase, source(KeptLotListQuery));
        ASSERT_EQ(kept.size(), summed.size()) << increase;
        for (qsizetype i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].productCode + u" "_s + kept[i].lotNo + u" "_s + kept[i].lotStock + u" "_s +
                          kept[i].inputQuantity,
                      summed[i].productCode + u" "_s + summed[i].lotNo + u" "_s + summed[i].lotStock + u" "_s +
                          summed[i].inputQuantity);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    DbSession::instance().release();
}

}  // namespace

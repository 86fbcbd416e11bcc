#include "running/material_lots.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "database/db_session.h"
#include "database/dialect.h"

using namespace Qt::StringLiterals;

namespace {

// The materials whose lots one read fetches, one row each: the lists below read them all at once rather than one
// material a request, and answer for every material under the code it was asked by.
const QString kMaterialFirst = u"SELECT ?"_s;
const QString kMaterialNext = u" UNION ALL SELECT ?"_s;

// A null or empty lot number is the lot "0": an empty one would look like a row still waiting for a lot.
const QString kLotLists =
    uR"(
WITH W (material) AS (%1)
SELECT material AS product_code, lot_no, stock, kind FROM (
    SELECT W.material AS material,
           CASE WHEN S.lot_no IS NULL OR S.lot_no = '' THEN '0' ELSE S.lot_no END AS lot_no,
           SUM({isnull}(S.IPGO_SU, 0)) - SUM({isnull}(S.CULGO_SU, 0)) AS stock,
           CASE WHEN S.lot_no LIKE '%선진행재고%' THEN '1' ELSE '2' END AS kind
    FROM W
    INNER JOIN S_PRODUCT_STORE S ON S.PRODUCT_CODE = W.material
    WHERE S.REG_DATE <= ?
    GROUP BY W.material,
             CASE WHEN S.lot_no IS NULL OR S.lot_no = '' THEN '0' ELSE S.lot_no END,
             CASE WHEN S.lot_no LIKE '%선진행재고%' THEN '1' ELSE '2' END
) lots
WHERE stock > 0
ORDER BY material, kind, lot_no)"_s;

// The same lists from the lot stock the database keeps (S_LOT_STOCK), which counts every dated row: the rows
// dated after the day (F) are taken off again. A lot is read when it has stock, or when rows after the day may
// make it have had some on the day; the lots a material has used up are never read.
const QString kKeptLotLists =
    uR"(
WITH W (material) AS (%1),
F (material, lot_no, qty) AS (
    SELECT W.material, CASE WHEN S.lot_no IS NULL OR S.lot_no = '' THEN '0' ELSE S.lot_no END,
           SUM({isnull}(S.IPGO_SU, 0)) - SUM({isnull}(S.CULGO_SU, 0))
    FROM W
    INNER JOIN S_PRODUCT_STORE S ON S.PRODUCT_CODE = W.material
    WHERE S.REG_DATE > ?
    GROUP BY W.material, CASE WHEN S.lot_no IS NULL OR S.lot_no = '' THEN '0' ELSE S.lot_no END)
SELECT material AS product_code, lot_no, stock, kind FROM (
    SELECT W.material AS material, L.lot_no AS lot_no, L.stock - {isnull}(F.qty, 0) AS stock,
           CASE WHEN L.lot_no LIKE '%선진행재고%' THEN '1' ELSE '2' END AS kind
    FROM W
    INNER JOIN S_LOT_STOCK L ON L.PRODUCT_CODE = W.material
    LEFT JOIN F ON F.material = W.material AND F.lot_no = L.lot_no
    WHERE L.stock > 0
    UNION ALL
    SELECT F.material, L.lot_no, L.stock - F.qty, CASE WHEN L.lot_no LIKE '%선진행재고%' THEN '1' ELSE '2' END
    FROM F
    INNER JOIN S_LOT_STOCK L ON L.PRODUCT_CODE = F.material AND L.lot_no = F.lot_no
    WHERE L.stock <= 0
) lots
WHERE stock > 0
ORDER BY material, kind, lot_no)"_s;

const QString kMaterials =
    uR"(
SELECT DISTINCT M.product_code AS [제품코드], C.car_name AS [차종명], M.type AS [구분], M.PUMBUN AS [품번],
       M.EONO AS [Rev.No], M.PRODUCT_NAME AS [제품명], B2.usage AS [usage],
       '0' AS [LOT NO], '0' AS [LOT재고], '0' AS [투입수량], M.unit_code AS [단위]
FROM B_BOM B1
INNER JOIN B_BOM B2 ON B2.high_bom_code = B1.bom_code
INNER JOIN B_PRODUCT_MASTER M ON M.product_code = B2.product_code
LEFT JOIN B_CAR C ON C.car_code = M.car_code
WHERE B1.product_code = ?
ORDER BY M.product_code)"_s;

const QString kMaterialsWithTempLots =
    uR"(
SELECT DISTINCT M.product_code AS [제품코드], C.car_name AS [차종명], M.type AS [구분], M.PUMBUN AS [품번],
       M.EONO AS [Rev.No], M.PRODUCT_NAME AS [제품명], B2.usage AS [usage],
       T.lot_no AS [LOT NO], {isnull}(T.lot_su, '0') AS [LOT재고], '' AS [투입수량], M.unit_code AS [단위]
FROM B_BOM B1
INNER JOIN B_BOM B2 ON B2.high_bom_code = B1.bom_code
INNER JOIN B_PRODUCT_MASTER M ON M.product_code = B2.product_code
LEFT JOIN B_CAR C ON C.car_code = M.car_code
LEFT JOIN [##TEMP_REAL_LOT] T ON T.product_code = M.product_code AND T.op_seq_sub = ?
WHERE B1.product_code = ?
ORDER BY M.product_code)"_s;

// A proposal never needs more rows than this; a stop is better than a screen that hangs.
constexpr int kMaxRows = 10000;

// The largest quantity one ledger row takes: the job end reads input quantities as 32-bit counts.
constexpr double kLargestQuantity = std::numeric_limits<qint32>::max();

// A lot's stock as the proposal uses it: more than any requirement can take counts as that much.
double boundedStock(double stock) {
    return std::min(stock, kLargestQuantity);
}

QString wholeText(double value) {
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

qint64 wholeOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(value)) : 0;
}

bool foundRow(const DbStatement& query, const QString& location) {
    const std::optional<DbResult> rows = DbQuery(query, location);
    return rows && rows->rowCount() > 0;
}

QStringList distinct(const QStringList& materials) {
    QStringList asked = materials;
    asked.removeDuplicates();
    return asked;
}

QString materialRows(qsizetype count) {
    return count > 0 ? kMaterialFirst + kMaterialNext.repeated(count - 1) : kMaterialFirst;
}

QVariantList valuesOf(const QStringList& materials) {
    QVariantList values;
    for (const QString& material : materials) values.append(material);
    if (values.isEmpty()) values.append(QString());
    return values;
}

// Each material's lots of a lot lists read, in list order.
QHash<QString, QList<MaterialLot>> listsOf(const DbResult& rows) {
    QHash<QString, QList<MaterialLot>> lists;
    for (const QVariantList& row : rows.rows())
        lists[row.value(0).toString()].append({row.value(1).toString(), row.value(2).toDouble()});
    return lists;
}

struct Proposal {
    QList<MaterialRow>& rows;
    double increase;
    const LotListSource& lots;
    int lotIndex = 1;

    QList<MaterialLot> lotsOf(const QString& product) const {
        QList<MaterialLot> list;
        for (const MaterialLot& lot : lots(product).value_or(QList<MaterialLot>())) {
            // Only stock there is can be used; a stock that is no number is none.
            if (lot.stock > 0) list.append({lot.lotNo, boundedStock(lot.stock)});
        }
        return list;
    }

    // Copies a row below itself with its lot blanked, as a continuation for the rest of the requirement.
    void copyBelow(int row, const QString& input) {
        MaterialRow copy = rows[row];
        copy.lotNo.clear();
        copy.lotStock.clear();
        copy.inputQuantity = input;
        copy.continuation = true;
        rows.insert(row + 1, copy);
    }

    // The first lot of the row's material; returns whether a continuation row was added below.
    bool first(int r) {
        MaterialRow& row = rows[r];
        const double need = increase * row.usage;
        const QList<MaterialLot> list = lotsOf(row.productCode);
        if (list.isEmpty()) {
            row.lotNo = u"0"_s;
            row.lotStock = u"0"_s;
            row.inputQuantity = wholeText(need);
            return false;
        }
        const MaterialLot& lot = list.first();
        row.lotNo = lot.lotNo;
        row.lotStock = wholeText(lot.stock);
        if (lot.stock >= need) {
            row.inputQuantity = wholeText(need);
            return false;
        }
        row.inputQuantity = wholeText(lot.stock);
        copyBelow(r, QString());
        return true;
    }

    void toLotZero(MaterialRow& row, qint64 remain) {
        row.lotNo = u"0"_s;
        row.lotStock = u"0"_s;
        row.inputQuantity = QString::number(remain);
    }

    void continuation(int c) {
        const QString product = rows[c].productCode;
        const qint64 need = static_cast<qint64>(std::trunc(increase * rows[c].usage));
        qint64 given = 0;
        for (const MaterialRow& row : rows)
            if (row.productCode == product) given += wholeOf(row.inputQuantity);
        const qint64 remain = need - given;

        const QList<MaterialLot> list = lotsOf(product);
        if (list.isEmpty()) return toLotZero(rows[c], remain);
        int k = lotIndex;
        if (k >= list.size()) {
            k = static_cast<int>(list.size()) - 1;
            lotIndex = 1;
        }
        rows[c].lotNo = list[k].lotNo;
        rows[c].lotStock = wholeText(list[k].stock);
        for (int i = 0; i < rows.size(); ++i) {
            // Every lot is used: the rest of the requirement goes to the lot "0".
            if (i != c && rows[i].productCode == product && rows[i].lotNo == rows[c].lotNo)
                return toLotZero(rows[c], remain);
        }
        if (list[k].stock >= remain) {
            rows[c].inputQuantity = QString::number(remain);
            lotIndex = 1;
            return;
        }
        rows[c].inputQuantity = wholeText(list[k].stock);
        copyBelow(c, u"0"_s);
        ++lotIndex;
    }

    int nextWaitingRow() const {
        for (int i = 1; i < rows.size(); ++i)
            if (rows[i].lotNo.isEmpty()) return i;
        return -1;
    }
};

}  // namespace

QString MaterialBeyondRange(const QList<MaterialRow>& rows, double increase) {
    for (const MaterialRow& row : rows) {
        const double need = increase * row.usage;
        if (!std::isfinite(row.usage) || !std::isfinite(need) || std::abs(need) > kLargestQuantity)
            return row.productCode;
    }
    return {};
}

QList<MaterialRow> ProposeLots(QList<MaterialRow> rows, double increase, const LotListSource& lots) {
    if (!std::isfinite(increase) || !MaterialBeyondRange(rows, increase).isEmpty()) return rows;
    Proposal proposal{rows, increase, lots};
    for (int r = 0; r < rows.size() && rows.size() < kMaxRows; ++r) {
        if (proposal.first(r)) ++r;  // the continuation row waits for the second pass
    }
    if (increase == 0) return rows;
    proposal.lotIndex = 1;
    for (int c = proposal.nextWaitingRow(); c >= 0 && rows.size() < kMaxRows; c = proposal.nextWaitingRow())
        proposal.continuation(c);
    return rows;
}

QList<int> RepeatedMaterialRows(const QList<MaterialRow>& rows) {
    QList<int> repeated;
    QSet<QString> seen;
    for (int r = 0; r < rows.size(); ++r) {
        if (seen.contains(rows[r].productCode)) repeated.append(r + 1);
        seen.insert(rows[r].productCode);
    }
    return repeated;
}

QList<MaterialRow> OneRowPerMaterial(const QList<MaterialRow>& rows) {
    QList<MaterialRow> merged;
    QHash<QString, qsizetype> rowOf;
    QHash<QString, QList<double>> usages;
    for (const MaterialRow& row : rows) {
        QList<double>& known = usages[row.productCode];
        if (known.contains(row.usage)) continue;
        if (known.isEmpty()) {
            rowOf.insert(row.productCode, merged.size());
            merged.append(row);
        } else {
            merged[rowOf.value(row.productCode)].usage += row.usage;
        }
        known.append(row.usage);
    }
    return merged;
}

DbStatement LotListsQuery(const QStringList& materials, const QString& today) {
    const QStringList asked = distinct(materials);
    return DbStatement(kLotLists.arg(materialRows(asked.size())), valuesOf(asked) << today);
}

DbStatement KeptLotListsQuery(const QStringList& materials, const QString& today) {
    const QStringList asked = distinct(materials);
    return DbStatement(kKeptLotLists.arg(materialRows(asked.size())), valuesOf(asked) << today);
}

DbStatement LotListQuery(const QString& productCode, const QString& today) {
    return LotListsQuery({productCode}, today);
}

DbStatement KeptLotListQuery(const QString& productCode, const QString& today) {
    return KeptLotListsQuery({productCode}, today);
}

DbStatement BillOfMaterialsQuery(const QString& productCode, const QString& jobNumber, bool withTempRealLot) {
    if (withTempRealLot) return DbStatement(kMaterialsWithTempLots, {jobNumber, productCode});
    return DbStatement(kMaterials, {productCode});
}

std::optional<QHash<QString, QList<MaterialLot>>> LoadLotLists(const DbStatement& lotLists, const QString& location) {
    const std::optional<DbResult> rows = DbQuery(lotLists, location);
    if (!rows) return std::nullopt;
    return listsOf(*rows);
}

std::optional<QList<MaterialLot>> LoadLotList(const DbStatement& lotList, const QString& location) {
    const auto lists = LoadLotLists(lotList, location);
    if (!lists) return std::nullopt;
    QList<MaterialLot> lots;
    for (const QList<MaterialLot>& list : *lists) lots += list;
    return lots;
}

std::optional<DbStatement> LotListsRead(const QList<MaterialRow>& rows, const QString& day, bool lotStockKept) {
    QStringList materials;
    for (const MaterialRow& row : rows) materials.append(row.productCode);
    if (materials.isEmpty()) return std::nullopt;
    return lotStockKept ? KeptLotListsQuery(materials, day) : LotListsQuery(materials, day);
}

LotListSource LotListsFrom(const std::optional<DbResult>& result) {
    std::optional<QHash<QString, QList<MaterialLot>>> lists;
    if (result) lists = listsOf(*result);
    return [lists = std::move(lists)](const QString& product) -> std::optional<QList<MaterialLot>> {
        if (!lists) return std::nullopt;
        return lists->value(product);
    };
}

bool LotStockKept(const QString& location) {
    return foundRow(DbSession::instance().dialect().lotStockKept(), location);
}

bool TempRealLotExists(const QString& location) {
    return foundRow(DbSession::instance().dialect().tempRealLotExists(), location);
}

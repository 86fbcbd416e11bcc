#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "database/db_types.h"

// The columns of the job's material grid, in the order the bill of materials query returns them.
namespace MaterialColumn {
inline constexpr ColumnId kMaterialCode{u"제품코드"};
inline constexpr ColumnId kCarName{u"차종명"};
inline constexpr ColumnId kKind{u"구분"};
inline constexpr ColumnId kPartNumber{u"품번"};
inline constexpr ColumnId kRevision{u"Rev.No"};
inline constexpr ColumnId kName{u"제품명"};
inline constexpr ColumnId kUsage{u"usage"};
inline constexpr ColumnId kLotNo{u"LOT NO"};
inline constexpr ColumnId kLotStock{u"LOT재고"};
inline constexpr ColumnId kInputQuantity{u"투입수량"};
inline constexpr ColumnId kUnit{u"단위"};
}  // namespace MaterialColumn

// One row of the job's material grid: a material and one of its lots.
struct MaterialRow {
    QString productCode;
    double usage = 0;           // per piece of the job's product
    QString lotNo;              // empty: a continuation row still waiting for its lot; "0": no lot
    QString lotStock;           // as shown: whole number, or empty
    QString inputQuantity;      // as shown: whole number, or empty
    bool continuation = false;  // added by the proposal below the row it continues
};

// A lot of a material with stock, in the order lots are used.
struct MaterialLot {
    QString lotNo;
    double stock = 0;
};

// The lots of a material with stock on a day: those named "선진행재고" first, then by lot number. Nothing
// when the query failed, which counts as a material without lots.
using LotListSource = std::function<std::optional<QList<MaterialLot>>(const QString& productCode)>;

// The first material whose requirement (increase x usage) is no whole number a ledger row can hold: a
// usage that is not finite, or so large that the requirement leaves the range of a count. Empty when every
// requirement fits; the proposal is then refused and nothing may be booked from it.
QString MaterialBeyondRange(const QList<MaterialRow>& rows, double increase);

// Proposes the lots for the counted production since the counts were loaded (`increase`): each material's
// requirement (increase x usage) is drawn from its lots in list order, one lot a row, adding a continuation
// row while a lot is not enough, and the rest to the lot "0" once every lot is used. The rows come back in
// grid order with the continuation rows below their material; unchanged when a material is beyond range.
QList<MaterialRow> ProposeLots(QList<MaterialRow> rows, double increase, const LotListSource& lots);

// Rows (from 1) that repeat an earlier row's material. The other party's temporary lot table gives a
// material one row per lot it chose, and a bill of materials may list a material under two nodes; the
// proposal draws a material's requirement from its lots once, so the repeats go before it runs.
QList<int> RepeatedMaterialRows(const QList<MaterialRow>& rows);

// The rows with one row per material, in the order of their first rows: its usage is the sum of the
// material's different usages (a usage repeated, as by the temporary lots, counts once, as the bill of
// materials query lists identical rows once).
QList<MaterialRow> OneRowPerMaterial(const QList<MaterialRow>& rows);

// The lot lists of materials as of a day in one read, summed from the stock ledger: every row each material ever
// had. Its rows are product_code (as the material was asked for), lot_no, stock, kind: each material's lots in
// list order. A material named twice is read once.
DbStatement LotListsQuery(const QStringList& materials, const QString& today);
// The same lists from the lot stock the database keeps (Dialect::lotStockKept()): the lots with stock and the
// lots with rows after the day, whatever the length of the materials' histories.
DbStatement KeptLotListsQuery(const QStringList& materials, const QString& today);
// Either form for a single material.
DbStatement LotListQuery(const QString& productCode, const QString& today);
DbStatement KeptLotListQuery(const QString& productCode, const QString& today);
// The job's materials from the bill of materials, with or without the other party's temporary lot table; its
// columns are the material grid's, in order.
DbStatement BillOfMaterialsQuery(const QString& productCode, const QString& jobNumber, bool withTempRealLot);

// The reads of the lot proposal, logged under `location` on failure (with the box and link check of every read).
// Each material's lots from either form of the lot lists (a material without lots has none); nothing when the
// query failed.
std::optional<QHash<QString, QList<MaterialLot>>> LoadLotLists(const DbStatement& lotLists, const QString& location);
// The lots of a list read for a single material.
std::optional<QList<MaterialLot>> LoadLotList(const DbStatement& lotList, const QString& location);
// The read of the lot lists of the rows' materials as of `day`, all at once: from the lot stock the database keeps
// where `lotStockKept` (LotStockKept() as the job's load found it), else summed from the materials' whole ledgers.
// Nothing when the rows have no material.
std::optional<DbStatement> LotListsRead(const QList<MaterialRow>& rows, const QString& day, bool lotStockKept);
// The lots of that read's result, material by material; every material without lots when the read failed.
LotListSource LotListsFrom(const std::optional<DbResult>& result);
// Whether the database keeps each lot's stock (Dialect::lotStockKept()); false also when the check failed.
bool LotStockKept(const QString& location);
// Whether the other party's temporary lot table exists; false also when the check failed.
bool TempRealLotExists(const QString& location);

#include "quality/inspection_saving.h"

#include <algorithm>

#include "database/tables.h"
#include "quality/inspection_judging.h"
#include "quality/row_action.h"

using namespace Qt::StringLiterals;

namespace Inspection {

namespace {

const QString kStandard =
    uR"(
SELECT {top1} process_test_num FROM Q_CHOJUNGJONGTEST_STD WHERE product_code = ? AND reg_yn = ? {limit1})"_s;

const QString kStoredRecord =
    uR"(
SELECT {top1} process_num AS [number], process_test_result AS [result] FROM Q_CHOJUNGJONGTEST_RESULT
WHERE product_code = ? AND SEQ = ? {limit1})"_s;

const QString kStoredStandard =
    uR"(
SELECT {top1} process_test_num FROM Q_CHOJUNGJONGTEST_RESULT
WHERE product_code = ? AND process_juya = ? AND seq = ? {limit1})"_s;

// Result items are matched by shift as well: both shifts of a work order share one inspection number, and
// without the shift every item would be listed once per stored shift, the save then writing whichever
// shift's values came last.
// The inspector is one person, name and number from the same row: the stored inspector while that number is
// an employee's, else the work order's worker. A new inspection thus saves the worker it shows, not nobody.
// The standard is the one the screen shows, not necessarily the active one: a stored inspection stays under
// the standard it was first saved against.
const QString kItemsFrom =
    uR"(
SELECT SS.process_test_num_sub AS [세부출하검사번호], TT.testlist_type_name AS [유형명],
       TL.testlist_code AS [검사항목코드], TL.testlist_name AS [항목명], SS.spec_std AS [기준],
       SS.spec_min AS [MIN], SS.spec_max AS [MAX], SS.spec_unit AS [단위], SS.process_test_gu AS [검사구],
       SS.process_siryo_su AS [시료수],
       {isnull}(RS.x1, '') AS [x1], {isnull}(RS.x2, '') AS [x2], {isnull}(RS.x3, '') AS [x3],
       {isnull}(RS.x4, '') AS [x4], {isnull}(RS.x5, '') AS [x5], {isnull}(RS.x6, '') AS [x6],
       {isnull}(RS.x7, '') AS [x7], {isnull}(RS.x8, '') AS [x8], {isnull}(RS.x9, '') AS [x9],
       {isnull}(RS.process_check, '') AS [검사확인], {isnull}(RS.process_test_result_sub, '') AS [판정],
       {isnull}(RS.contents_sub, '') AS [비고],
       CASE WHEN ET.EMPLOYEE_NO IS NULL THEN {isnull}(EW.EMPLOYEE_NO, '') ELSE ET.EMPLOYEE_NO END AS [검사자사번],
       {isnull}(RH.process_test_check, ?) AS [등록완료유무],
       CASE WHEN ET.EMPLOYEE_NO IS NULL THEN EW.employee_name ELSE ET.employee_name END AS [검사자]
FROM B_PRODUCT_MASTER PM
INNER JOIN Q_CHOJUNGJONGTEST_STD SH ON SH.product_code = PM.product_code
INNER JOIN Q_CHOJUNGJONGTEST_STD_SUB SS ON SS.process_test_num = SH.process_test_num
LEFT JOIN Q_CHOJUNGJONGTEST_RESULT RH
       ON RH.product_code = PM.product_code AND RH.process_juya = ? AND RH.seq = ?
INNER JOIN B_JAKUPJISI_MASTER WO ON WO.PRODUCT_CODE = PM.product_code AND WO.SEQ = ?
LEFT JOIN Q_CHOJUNGJONGTEST_RESULT_SUB RS
       ON RS.process_test_num_sub = SS.process_test_num_sub AND RS.process_num = RH.process_num
      AND RS.seq = ? AND RS.process_juya = RH.process_juya
INNER JOIN B_TESTLIST TL ON TL.testlist_code = SS.testlist_code
INNER JOIN B_TESTLIST_TYPE TT ON TT.testlist_type_code = TL.testlist_type_code
LEFT JOIN B_EMPLOYEE ET ON ET.EMPLOYEE_NO = RH.process_tester_id
LEFT JOIN B_EMPLOYEE EW ON EW.EMPLOYEE_NO = WO.EMPLOYEE_No
WHERE SH.product_code = ? AND )"_s;

const QString kItems = kItemsFrom + u"SH.process_test_num = ? ORDER BY SS.sortby"_s;

// The items as the screen opens, read with the look-ups that choose their standard rather than after them: under
// the standard the shift's stored inspection was saved against (kStoredStandard), else the product's active one
// (kStandard).
const QString kOpeningItems = kItemsFrom +
                              uR"(SH.process_test_num = COALESCE(
    NULLIF((SELECT {top1} process_test_num FROM Q_CHOJUNGJONGTEST_RESULT
            WHERE product_code = ? AND process_juya = ? AND seq = ? {limit1}), ''),
    (SELECT {top1} process_test_num FROM Q_CHOJUNGJONGTEST_STD WHERE product_code = ? AND reg_yn = ? {limit1}))
ORDER BY SS.sortby)"_s;

const QString kInspectors =
    u"SELECT idx AS [idx], employee_no AS [사번], employee_Name AS [작업자명] FROM B_EMPLOYEE ORDER BY employee_Name"_s;

// The stored head of the work order and shift, locked until the save ends, so that two terminals saving the
// same inspection do not both insert it.
const QString kStoredHead =
    uR"(
SELECT process_num AS [number], process_test_num AS [standard], process_test_date AS [date]
FROM Q_CHOJUNGJONGTEST_RESULT {lock}
WHERE product_code = ? AND process_juya = ? AND seq = ?)"_s;

// The day's numbers carry the day in their head: a night shift saved today under an earlier day's number
// must not steer today's numbering into that day's numbers.
const QString kHighestNumber =
    uR"(
SELECT process_num AS [전표번호] FROM Q_CHOJUNGJONGTEST_RESULT {lock}
WHERE process_test_date = ? AND process_num LIKE ? AND process_num >= ? AND process_num < ?)"_s;

const QString kInsertHead =
    uR"(
INSERT INTO Q_CHOJUNGJONGTEST_RESULT (prod_no, seq, product_code, process_test_num, process_test_check,
    process_test_result, process_test_select, process_test_su, process_tester_id, lot_no, process_test_date,
    process_pass_su, process_bad_su, process_num, process_juya, bigo, last_date, last_time, user_id)
VALUES ('', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, '', ?, ?, ''))"_s;

// Keyed by work order, product and shift, the key of the stored-head look-up. The save runs only when the stored
// head is under the standard saved against (or under none), so a head never moves away from its items.
const QString kUpdateHead =
    uR"(
UPDATE Q_CHOJUNGJONGTEST_RESULT SET process_test_num = ?, process_test_check = ?, process_test_result = ?,
    process_test_select = ?, process_test_su = ?, process_tester_id = ?, lot_no = '', process_pass_su = ?,
    process_bad_su = ?, bigo = '', last_date = ?, last_time = ?, user_id = ''
WHERE product_code = ? AND process_juya = ? AND seq = ?)"_s;

const QString kItemColumns =
    uR"(seq, process_test_num, process_test_num_sub, process_test_date, product_code,
    process_num, x1, x2, x3, x4, x5, x6, x7, x8, x9, process_check, process_test_result_sub, process_juya,
    contents_sub, last_date, last_time, user_id)"_s;

const QString kItemValues = u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ''"_s;

// The items go in one statement each way; %1 and the like stand for the part repeated per item.
const QString kInsertItems = u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT_SUB ("_s + kItemColumns + u") VALUES %1"_s;
const QString kInsertItemRow = u"("_s + kItemValues + u")"_s;

const QString kUpdateItems =
    uR"(
UPDATE Q_CHOJUNGJONGTEST_RESULT_SUB SET x1 = CASE process_test_num_sub %1 END, x2 = CASE process_test_num_sub %1 END,
    x3 = CASE process_test_num_sub %1 END, x4 = CASE process_test_num_sub %1 END,
    x5 = CASE process_test_num_sub %1 END, x6 = CASE process_test_num_sub %1 END,
    x7 = CASE process_test_num_sub %1 END, x8 = CASE process_test_num_sub %1 END,
    x9 = CASE process_test_num_sub %1 END, process_check = CASE process_test_num_sub %1 END,
    process_test_result_sub = CASE process_test_num_sub %1 END, contents_sub = CASE process_test_num_sub %1 END,
    last_date = ?, last_time = ?, time = '', user_id = ''
WHERE product_code = ? AND process_juya = ? AND seq = ? AND process_test_num_sub IN (%2))"_s;
const QString kUpdateItemCase = u"WHEN ? THEN ?"_s;

// Items of a stored inspection that have no row yet (its standard gained items) are added under the inspection's
// number and date, so that no entry is dropped by an update that matches nothing. A server reads an untyped value
// as text: the shift is cast for its integer column.
const QString kAddMissingItems = u"INSERT INTO Q_CHOJUNGJONGTEST_RESULT_SUB ("_s + kItemColumns +
                                 uR"()
SELECT I.seq, I.process_test_num, I.process_test_num_sub, I.process_test_date, I.product_code, I.process_num,
    I.x1, I.x2, I.x3, I.x4, I.x5, I.x6, I.x7, I.x8, I.x9, I.process_check, I.process_test_result_sub, I.process_juya,
    I.contents_sub, I.last_date, I.last_time, ''
FROM (%1) I
WHERE NOT EXISTS (SELECT 1 FROM Q_CHOJUNGJONGTEST_RESULT_SUB S
                  WHERE S.product_code = ? AND S.process_juya = ? AND S.process_test_num_sub = I.process_test_num_sub
                    AND S.seq = ?))"_s;
const QString kMissingItemFirst =
    uR"(SELECT ? AS seq, ? AS process_test_num, ? AS process_test_num_sub, ? AS process_test_date,
    ? AS product_code, ? AS process_num, ? AS x1, ? AS x2, ? AS x3, ? AS x4, ? AS x5, ? AS x6, ? AS x7, ? AS x8,
    ? AS x9, ? AS process_check, ? AS process_test_result_sub, CAST(? AS INTEGER) AS process_juya,
    ? AS contents_sub, ? AS last_date, ? AS last_time)"_s;
const QString kMissingItemNext =
    u"SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS INTEGER), ?, ?, ?"_s;

// Texts are written as text also when empty: a null text would be stored as NULL.
DbStatement Written(const QString& text, QVariantList values) {
    for (QVariant& value : values) {
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) value = QString(u""_s);
    }
    return DbStatement(text, std::move(values));
}

QVariantList Samples(const Item& item) {
    QVariantList values;
    for (const QString& sample : item.samples) values.append(sample);
    return values;
}

QVariantList ItemRow(const Record& record, const Item& item, const QString& number, const QString& date,
                     const QDateTime& now) {
    QVariantList values{record.seq, record.standardNumber, item.testNumSub, date, record.productCode, number};
    values << Samples(item);
    values << item.check << item.verdict << record.shiftCode << item.remark << DateText(now.date())
           << StampTime(now.time());
    return values;
}

qint64 PassQty(const Record& record) {
    return record.passed ? record.inspectedQty : 0;
}
qint64 BadQty(const Record& record) {
    return record.passed ? 0 : record.inspectedQty;
}
QString CheckFlag(const Record& r) {
    return r.inputComplete ? Code::InputComplete : Code::InputIncomplete;
}
QString ResultFlag(const Record& r) {
    return r.passed ? Code::InspectionPassed : Code::InspectionFailed;
}

QList<DbStatement> InsertStatements(const Record& record, const QString& number, const QDateTime& now) {
    const QVariantList head{record.seq,          record.productCode,   record.standardNumber,
                            CheckFlag(record),   ResultFlag(record),   Code::InspectionNotSelected,
                            record.inspectedQty, record.inspectorNo,   DateText(record.date),
                            PassQty(record),     BadQty(record),       number,
                            record.shiftCode,    DateText(now.date()), StampTime(now.time())};
    QVariantList items;
    for (const Item& item : record.items) items << ItemRow(record, item, number, DateText(record.date), now);
    const auto count = int(record.items.size());
    return {Written(kInsertHead, head),
            Written(kInsertItems.arg(Repeated(kInsertItemRow, count)), items).expecting(count)};
}

// The stored head's number and date, not the screen's: the screen's date is the day it is saved again.
QList<DbStatement> UpdateStatements(const Record& record, const QString& storedNumber, const QString& storedDate,
                                    const QDateTime& now) {
    const QVariantList head{record.standardNumber,
                            CheckFlag(record),
                            ResultFlag(record),
                            Code::InspectionNotSelected,
                            record.inspectedQty,
                            record.inspectorNo,
                            PassQty(record),
                            BadQty(record),
                            DateText(now.date()),
                            StampTime(now.time()),
                            record.productCode,
                            record.shiftCode,
                            record.seq};
    // An item listed twice is written as its last row, as one statement per row in order would leave it.
    QList<const Item*> items;
    for (auto item = record.items.crbegin(); item != record.items.crend(); ++item) {
        const bool later = std::any_of(items.cbegin(), items.cend(),
                                       [&](const Item* kept) { return kept->testNumSub == item->testNumSub; });
        if (!later) items.prepend(&*item);
    }
    const auto count = int(items.size());

    QVariantList cases[12];
    QVariantList numbers;
    QVariantList missing;
    for (const Item* item : items) {
        QVariantList changed = Samples(*item);
        changed << item->check << item->verdict << item->remark;
        for (int column = 0; column < 12; ++column) cases[column] << item->testNumSub << changed[column];
        numbers << item->testNumSub;
        missing << ItemRow(record, *item, storedNumber, storedDate, now);
    }
    QVariantList updated;
    for (const QVariantList& column : cases) updated << column;
    updated << DateText(now.date()) << StampTime(now.time()) << record.productCode << record.shiftCode << record.seq
            << numbers;
    const QString set = kMissingItemFirst + QString(u" UNION ALL "_s + kMissingItemNext).repeated(count - 1);
    return {
        Written(kUpdateHead, head),
        Written(kUpdateItems.arg(Repeated(kUpdateItemCase, count, u" "_s), Placeholders(count)), updated),
        Written(kAddMissingItems.arg(set), missing + QVariantList{record.productCode, record.shiftCode, record.seq})};
}

}  // namespace

int ShiftCode(const QString& shiftCaption) {
    return shiftCaption == ShiftCaption(Shift::Day) ? 1 : 0;
}

bool StoredResultPasses(const QString& storedResult) {
    const std::optional<double> number = InspectionJudging::NumberOf(storedResult);
    return number && *number != 0;
}

DbStatement ItemsQuery(const QString& productCode, const QString& standardNumber, int shiftCode, const QString& seq) {
    return DbStatement(kItems, {Code::InputIncomplete, shiftCode, seq, seq, seq, productCode, standardNumber});
}

DbStatement InspectorListQuery() {
    return DbStatement(kInspectors);
}

std::optional<Opening> ReadOpening(const QString& productCode, int shiftCode, const QString& seq,
                                   const QString& location) {
    const QList<DbStatement> reads{
        DbStatement(kStandard, {productCode, Code::ActiveStandard}),
        DbStatement(kStoredStandard, {productCode, shiftCode, seq}),
        DbStatement(kStoredRecord, {productCode, seq}),
        DbStatement(kOpeningItems, {Code::InputIncomplete, shiftCode, seq, seq, seq, productCode, productCode,
                                    shiftCode, seq, productCode, Code::ActiveStandard}),
        InspectorListQuery(),
    };
    std::optional<QList<DbResult>> results = DbSession::instance().queryAll(reads, location);
    if (!results || results->size() != reads.size()) return std::nullopt;
    const auto firstText = [](const DbResult& result) {
        return result.atEnd() ? QString() : result.field(0).toString();
    };
    Opening opening;
    opening.activeStandard = firstText((*results)[0]);
    opening.storedStandard = firstText((*results)[1]);
    const DbResult& stored = (*results)[2];
    if (!stored.atEnd()) {
        opening.stored.number = stored.text(u"number"_s);
        opening.stored.passes = opening.stored.number.isEmpty() || StoredResultPasses(stored.text(u"result"_s));
    }
    opening.items = std::move((*results)[3]);
    opening.inspectors = std::move((*results)[4]);
    return opening;
}

SaveOutcome Save(DbSession& session, const Record& record, const QDateTime& now) {
    if (record.items.isEmpty()) return SaveOutcome::NothingToSave;
    bool numberingFailed = false;
    bool anotherStandard = false;
    const bool saved = session.transact(kCaption, [&](DbTransaction& tx) {
        const std::optional<DbResult> stored =
            tx.query(DbStatement(kStoredHead, {record.productCode, record.shiftCode, record.seq}));
        if (!stored) return false;
        QList<DbStatement> statements;
        if (stored->rowCount() > 0) {
            const QString storedStandard = stored->text(u"standard"_s);
            anotherStandard = !storedStandard.isEmpty() && storedStandard != record.standardNumber;
            if (anotherStandard) return false;
            const QString storedDate = stored->text(u"date"_s);
            statements = UpdateStatements(record, stored->text(u"number"_s),
                                          storedDate.isEmpty() ? DateText(record.date) : storedDate, now);
        } else {
            QString number = record.number;
            if (number.isEmpty()) {
                const QString prefix = DatePrefix(record.date);
                const std::optional<QString> next = TakeDayNumber(
                    tx, DbStatement(kHighestNumber, QVariantList{DateText(record.date)} + DayKeyRange(record.date)),
                    prefix);
                numberingFailed = !next && !tx.failed();
                if (!next) return false;
                number = *next;
            }
            statements = InsertStatements(record, number, now);
        }
        return tx.executeAll(statements);
    });
    if (saved) return SaveOutcome::Saved;
    if (anotherStandard) return SaveOutcome::StoredUnderAnotherStandard;
    return numberingFailed ? SaveOutcome::NumberingFailed : SaveOutcome::Failed;
}

}  // namespace Inspection

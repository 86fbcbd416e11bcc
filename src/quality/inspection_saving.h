#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "database/db_session.h"

// The statements of the first/middle/last-piece inspection: the look-ups of its opening, the items of its
// grid, and its save (numbering, head and items in one transaction).
namespace Inspection {

// The screen's caption, the location of its statements in the error log.
inline const QString kCaption = QStringLiteral("자주검사등록");

// process_juya of a shift caption: 1 for exactly "주간", else 0.
int ShiftCode(const QString& shiftCaption);

// process_test_num of the product's active standard.
DbStatement StandardQuery(const QString& productCode);
// process_num and process_test_result of a stored inspection of the work order (any shift, first found).
DbStatement StoredRecordQuery(const QString& productCode, const QString& seq);
// A stored overall result preselects a pass when it is a number other than 0.
bool StoredResultPasses(const QString& storedResult);

// process_test_num of the work order's stored inspection of the shift: the standard it goes on under.
DbStatement StoredStandardQuery(const QString& productCode, int shiftCode, const QString& seq);

// The grid's 25 columns for the product's standard, with the values stored for the work order and shift,
// ordered by the standard's sort order.
DbStatement ItemsQuery(const QString& productCode, const QString& standardNumber, int shiftCode, const QString& seq);
// idx, employee_no, employee_Name of every employee, by name.
DbStatement InspectorListQuery();

// One grid row as it is saved.
struct Item {
    QString testNumSub;              // 세부출하검사번호
    std::array<QString, 9> samples;  // x1 .. x9
    QString check;                   // 검사확인
    QString verdict;                 // 판정: "합격", "불합격" or empty
    QString remark;                  // 비고
};

// The whole inspection as the screen holds it when it is saved.
struct Record {
    QString productCode;
    QString seq;
    QString standardNumber;
    QString number;  // the inspection number shown; empty for a new inspection
    QString inspectorNo;
    qint64 inspectedQty = 0;
    int shiftCode = 1;
    bool inputComplete = false;
    bool passed = true;
    QDate date;
    QList<Item> items;
};

enum class SaveOutcome { Saved, NothingToSave, NumberingFailed, StoredUnderAnotherStandard, Failed };

// Writes head and items in one transaction: inserted for a new inspection of the work order and shift,
// updated for a stored one. A new inspection without a number is numbered inside the transaction under the
// numbering lock, so two terminals never receive the same number. Nothing is written unless all is; nothing
// either when the shift's inspection is stored under another standard than the record's, since head and
// items would then split between two standards.
SaveOutcome Save(DbSession& session, const Record& record, const QDateTime& now);

}  // namespace Inspection

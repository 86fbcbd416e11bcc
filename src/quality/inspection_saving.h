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

// The inspection grid's 25 columns, in the order the items query names them.
inline constexpr ColumnId kItemNumber{u"세부출하검사번호"};
inline constexpr ColumnId kItemType{u"유형명"};
inline constexpr ColumnId kItemCode{u"검사항목코드"};
inline constexpr ColumnId kItemName{u"항목명"};
inline constexpr ColumnId kSpec{u"기준"};
inline constexpr ColumnId kSpecMin{u"MIN"};
inline constexpr ColumnId kSpecMax{u"MAX"};
inline constexpr ColumnId kUnit{u"단위"};
inline constexpr ColumnId kGauge{u"검사구"};
inline constexpr ColumnId kSampleCount{u"시료수"};
// Nine samples in three rounds of first, middle and last piece.
inline constexpr ColumnId kSamples[9] = {ColumnId(u"x1"), ColumnId(u"x2"), ColumnId(u"x3"),
                                         ColumnId(u"x4"), ColumnId(u"x5"), ColumnId(u"x6"),
                                         ColumnId(u"x7"), ColumnId(u"x8"), ColumnId(u"x9")};
inline constexpr ColumnId kCheck{u"검사확인"};
inline constexpr ColumnId kVerdict{u"판정"};
inline constexpr ColumnId kRemark{u"비고"};
inline constexpr ColumnId kInspectorNumber{u"검사자사번"};
inline constexpr ColumnId kInputComplete{u"등록완료유무"};
inline constexpr ColumnId kInspectorName{u"검사자"};

// The inspector list's columns, in the order its query names them.
inline constexpr ColumnId kEmployeeIdx{u"idx"};
inline constexpr ColumnId kEmployeeNumber{u"사번"};
inline constexpr ColumnId kEmployeeName{u"작업자명"};

// A stored inspection of the work order (any shift, first found): its number, and whether its overall result
// preselects a pass. Without one the number is empty and a pass is preselected.
struct StoredInspection {
    QString number;
    bool passes = true;
};
// A stored overall result preselects a pass when it is a number other than 0.
bool StoredResultPasses(const QString& storedResult);

// The grid's 25 columns for the product's standard, with the values stored for the work order and shift,
// ordered by the standard's sort order.
DbStatement ItemsQuery(const QString& productCode, const QString& standardNumber, int shiftCode, const QString& seq);
// idx, number and name of every employee, by name.
DbStatement InspectorListQuery();

// What the screen opens with, read together: the product's active standard (empty when it has none), the standard
// the shift's stored inspection goes on under (empty when none is stored), the work order's stored inspection, the
// items under the standard the inspection goes on under (the stored one, else the active one: the grid's 25 columns
// as ItemsQuery gives them) and the inspectors (as InspectorListQuery gives them).
struct Opening {
    QString activeStandard;
    QString storedStandard;
    StoredInspection stored;
    DbResult items;
    DbResult inspectors;

    QString standard() const { return storedStandard.isEmpty() ? activeStandard : storedStandard; }
};
// A failed read has been shown and logged under `location`; nothing then.
std::optional<Opening> ReadOpening(const QString& productCode, int shiftCode, const QString& seq,
                                   const QString& location);

// The inspector an inspection is saved with.
struct Inspector {
    QString number;
    QString name;
};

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

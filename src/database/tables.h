#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "database/db_types.h"

class DbTransaction;

// The plant's tables, the codes their columns carry and the number formats of the shop floor. The database
// belongs to the office systems; the terminal relies only on what is listed here.

namespace Table {
// Masters, read only.
inline const QString Equipment = QStringLiteral("B_EQUIPMENT");
inline const QString EquipmentTime = QStringLiteral("B_EQUIPMENT_TIME");
inline const QString Process = QStringLiteral("B_PROCESS");
inline const QString ProductMaster = QStringLiteral("B_PRODUCT_MASTER");
inline const QString Car = QStringLiteral("B_CAR");
inline const QString Palette = QStringLiteral("B_PALETTE");
inline const QString Employee = QStringLiteral("B_EMPLOYEE");
inline const QString Bom = QStringLiteral("B_BOM");
inline const QString ProcessBad = QStringLiteral("B_PROCESSBAD");
inline const QString ProcessBadByProcess = QStringLiteral("B_PROCESSBAD1");
inline const QString Downtime = QStringLiteral("B_BIGADONG");
inline const QString TestList = QStringLiteral("B_TESTLIST");
inline const QString TestListType = QStringLiteral("B_TESTLIST_TYPE");
inline const QString InspectionStandard = QStringLiteral("Q_CHOJUNGJONGTEST_STD");
inline const QString InspectionStandardItem = QStringLiteral("Q_CHOJUNGJONGTEST_STD_SUB");
// Written by the terminal.
inline const QString WorkOrder = QStringLiteral("B_JAKUPJISI_MASTER");
inline const QString ProductionResult = QStringLiteral("P_SANGSAN_MASTER");
inline const QString DefectQuantity = QStringLiteral("P_BADQTY");
inline const QString DowntimeMinutes = QStringLiteral("P_BIGADONG");
inline const QString StockLedger = QStringLiteral("S_PRODUCT_STORE");
inline const QString FinishedLedger = QStringLiteral("P_PRODUCT_STORE");
inline const QString FinishedReceipt = QStringLiteral("P_PRODUCT_IPGO");
inline const QString LotHistory = QStringLiteral("S_LOT_HISTORY");
inline const QString InspectionResult = QStringLiteral("Q_CHOJUNGJONGTEST_RESULT");
inline const QString InspectionResultItem = QStringLiteral("Q_CHOJUNGJONGTEST_RESULT_SUB");
// Made and filled by another party on the server; read when it exists.
inline const QString TempRealLot = QStringLiteral("##TEMP_REAL_LOT");

// Every table the terminal's own database holds (all but the other party's temporary table).
QStringList All();
}  // namespace Table

// B_JAKUPJISI_MASTER.end_yn
enum class WorkOrderStatus { NotStarted, Running, Finished };
QString StatusCode(WorkOrderStatus status);  // '1', '2', '3'
std::optional<WorkOrderStatus> StatusFromCode(const QString& code);
QString StatusCaption(WorkOrderStatus status);  // "미완료", "진행중", "완료"
// The state a caption shows, as the work order list writes it; none for any other text (an empty cell).
std::optional<WorkOrderStatus> StatusFromCaption(const QString& caption);

// B_JAKUPJISI_MASTER.juya_gubun: '1' day, '0' night; null or anything else is day.
enum class Shift { Day, Night };
Shift ShiftFromCode(const QString& code);
QString ShiftCaption(Shift shift);  // "주간", "야간"
QString ShiftCode(Shift shift);     // juya_gubun: "1", "0"

// B_PRODUCT_MASTER.type: only "완제품" is a finished product; anything else is work in process.
bool IsFinishedProduct(const QString& productType);

namespace Code {
inline const QString FinishedProduct = QStringLiteral("완제품");
// S_PRODUCT_STORE.CULGO_TYPE
inline const QString WorkInProcessReceipt = QStringLiteral("재공품추가");
inline const QString WorkInProcessIssue = QStringLiteral("재공품소모");
inline const QString FinishedOutOfProcess = QStringLiteral("제품투입");
// P_PRODUCT_STORE.CULGO_TYPE
inline const QString FinishedReceipt = QStringLiteral("제품입고");
// Q_CHOJUNGJONGTEST_RESULT
inline const QString InspectionDayShift = QStringLiteral("1");
inline const QString InspectionNightShift = QStringLiteral("0");
inline const QString InputComplete = QStringLiteral("1");
inline const QString InputIncomplete = QStringLiteral("0");
inline const QString InspectionPassed = QStringLiteral("1");
inline const QString InspectionFailed = QStringLiteral("0");
// Q_CHOJUNGJONGTEST_RESULT.process_test_select: the terminal never marks an inspection as selected.
inline const QString InspectionNotSelected = QStringLiteral("0");
// Q_CHOJUNGJONGTEST_RESULT_SUB.process_test_result_sub
inline const QString ItemPassed = QStringLiteral("합격");
inline const QString ItemFailed = QStringLiteral("불합격");
// Q_CHOJUNGJONGTEST_STD.reg_yn
inline const QString ActiveStandard = QStringLiteral("1");
}  // namespace Code

// The largest worker count: entered, stored and read back as a 16-bit whole number.
constexpr qint32 kLargestWorkerCount = 32767;

// Text formats of the tables.
QString DateText(const QDate& date);    // "yyyy-mm-dd"
QString StampTime(const QTime& time);   // "hhmmss"
QString ClockTime(const QTime& time);   // "HH:MM"
QString DatePrefix(const QDate& date);  // "yyyymmdd", the head of every day-numbered key
// The bound values that find a day's keys: `col LIKE ? AND col >= ? AND col < ?` (the day's prefix and a
// pattern, and the next day's prefix). The range lets the key's index find them where LIKE alone cannot (SQLite
// uses no index for LIKE); every key of the day lies in it, so the keys found are those LIKE finds.
QVariantList DayKeyRange(const QDate& date);
// A day-numbered key: "yyyymmdd" + three-digit counter (PROD_NO, Op_Seq, process_num).
QString DayNumber(const QString& datePrefix, int counter);
// The counter of a day-numbered key, nothing when the key does not end in three digits.
std::optional<int> DayCounter(const QString& dayNumber);
// Whether a key is a day-numbered key of that date: the date, then exactly three digits. Trailing blanks are
// ignored, as the plant's server ignores them when it compares keys (and pads fixed-width columns with them).
bool IsDayNumberOf(const QString& key, const QString& datePrefix);
// The day-numbered key after the day's largest (empty when the day has none yet): the date and the largest's
// counter plus one. Nothing when the largest is no such key of that date or the day's 999 are used up.
std::optional<QString> NextDayNumber(const QString& datePrefix, const QString& largest);
// Takes the next day-numbered key inside the transaction that writes it: `dayKeysQuery` returns the keys that
// begin with the date, read under the numbering lock (its text puts {lock} after the table). Other programs
// write keys into the same columns, so only day-numbered keys count; any other is skipped and logged. Nothing
// when the query failed (the transaction is then failed) or the day has no number left.
std::optional<QString> TakeDayNumber(DbTransaction& transaction, const DbStatement& dayKeysQuery,
                                     const QString& datePrefix);
// The same from keys already read under the lock (with other reads of the same request); skipped keys are logged
// under `location`.
std::optional<QString> DayNumberFrom(const DbResult& keys, const QString& datePrefix, const QString& location);
// The first sub-number of a key: SEQ of an order entered at the terminal, Op_Seq_sub of a job.
QString FirstSubNumber(const QString& number);

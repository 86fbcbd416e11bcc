/*
 * Translates between the codes stored in the plant's tables and the terminal's own types, and
 * hands out the day-numbered keys. For a new key, TakeDayNumber reads the day's keys in the
 * caller's transaction, DayNumberFrom filters them and finds the largest, and NextDayNumber adds
 * one to its counter. The number stays unique only while the lock taken by that read is held, so
 * the new row has to be written in the same transaction.
 */
#include "database/tables.h"

#include <algorithm>

#include "database/db_session.h"
#include "platform/error_log.h"

using namespace Qt::StringLiterals;

QStringList Table::All() {
    return {Equipment,
            EquipmentTime,
            Process,
            ProductMaster,
            Car,
            Palette,
            Employee,
            Bom,
            ProcessBad,
            ProcessBadByProcess,
            Downtime,
            TestList,
            TestListType,
            InspectionStandard,
            InspectionStandardItem,
            WorkOrder,
            ProductionResult,
            DefectQuantity,
            DowntimeMinutes,
            StockLedger,
            FinishedLedger,
            FinishedReceipt,
            LotHistory,
            InspectionResult,
            InspectionResultItem};
}

QString StatusCode(WorkOrderStatus status) {
    switch (status) {
        case WorkOrderStatus::NotStarted:
            return u"1"_s;
        case WorkOrderStatus::Running:
            return u"2"_s;
        case WorkOrderStatus::Finished:
            return u"3"_s;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<WorkOrderStatus> StatusFromCode(const QString& code) {
    // Blanks around the code, such as the padding of a fixed-width column, do not count.
    const QString trimmed = code.trimmed();
    if (trimmed == u"1"_s) return WorkOrderStatus::NotStarted;
    if (trimmed == u"2"_s) return WorkOrderStatus::Running;
    if (trimmed == u"3"_s) return WorkOrderStatus::Finished;
    return std::nullopt;
}

QString StatusCaption(WorkOrderStatus status) {
    switch (status) {
        case WorkOrderStatus::NotStarted:
            return u"미완료"_s;
        case WorkOrderStatus::Running:
            return u"진행중"_s;
        case WorkOrderStatus::Finished:
            return u"완료"_s;
    }
    return {};
}

std::optional<WorkOrderStatus> StatusFromCaption(const QString& caption) {
    for (WorkOrderStatus status : {WorkOrderStatus::NotStarted, WorkOrderStatus::Running, WorkOrderStatus::Finished}) {
        // Compares with StatusCaption's own texts, so the two directions cannot drift apart; the
        // match is exact, without trimming.
        if (caption == StatusCaption(status)) return status;
    }
    return std::nullopt;
}

Shift ShiftFromCode(const QString& code) {
    return code.trimmed() == u"0"_s ? Shift::Night : Shift::Day;
}

QString ShiftCode(Shift shift) {
    return shift == Shift::Night ? u"0"_s : u"1"_s;
}

QString ShiftCaption(Shift shift) {
    return shift == Shift::Night ? u"야간"_s : u"주간"_s;
}

bool IsFinishedProduct(const QString& productType) {
    return productType == Code::FinishedProduct;
}

QString DateText(const QDate& date) {
    return date.toString(u"yyyy-MM-dd"_s);
}

QString StampTime(const QTime& time) {
    return time.toString(u"HHmmss"_s);
}

QString ClockTime(const QTime& time) {
    return time.toString(u"HH:mm"_s);
}

QString DatePrefix(const QDate& date) {
    return date.toString(u"yyyyMMdd"_s);
}

QVariantList DayKeyRange(const QDate& date) {
    const QString prefix = DatePrefix(date);
    // In the order the condition binds them: for 2024-12-31 the values are 20241231%, 20241231 and
    // 20250101, addDays carrying over the month and year.
    return {prefix + u"%"_s, prefix, DatePrefix(date.addDays(1))};
}

QString DayNumber(const QString& datePrefix, int counter) {
    // Pads to three digits, so 7 becomes 007; a counter above 999 would widen the key, which is
    // why NextDayNumber stops there.
    return datePrefix + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
}

std::optional<int> DayCounter(const QString& dayNumber) {
    if (dayNumber.size() < 3) return std::nullopt;
    int counter = 0;
    for (const QChar c : dayNumber.last(3)) {
        // Compares with the ASCII digits alone, where QChar::isDigit would also accept digits of
        // other scripts.
        if (c < u'0' || c > u'9') return std::nullopt;
        counter = counter * 10 + (c.unicode() - u'0');
    }
    return counter;
}

namespace {

constexpr qsizetype kDayNumberLength = 11;

QString withoutTrailingBlanks(QString key) {
    while (key.endsWith(u' ')) key.chop(1);
    return key;
}

}  // namespace

bool IsDayNumberOf(const QString& key, const QString& datePrefix) {
    const QString compared = withoutTrailingBlanks(key);
    // The total length has to match as well, so a key with a longer tail, such as 202401150071, is
    // refused although it ends in three digits.
    return datePrefix.size() == kDayNumberLength - 3 && compared.size() == kDayNumberLength &&
           compared.startsWith(datePrefix) && DayCounter(compared).has_value();
}

std::optional<QString> NextDayNumber(const QString& datePrefix, const QString& largest) {
    if (largest.isEmpty()) return DayNumber(datePrefix, 1);
    if (!IsDayNumberOf(largest, datePrefix)) return std::nullopt;
    const int counter = *DayCounter(withoutTrailingBlanks(largest));
    if (counter >= 999) return std::nullopt;
    return DayNumber(datePrefix, counter + 1);
}

std::optional<QString> TakeDayNumber(DbTransaction& transaction, const DbStatement& dayKeysQuery,
                                     const QString& datePrefix) {
    const std::optional<DbResult> keys = transaction.query(dayKeysQuery);
    // A failed read must not pass for a day without keys, which would start again at 001.
    if (!keys) return std::nullopt;
    return DayNumberFrom(*keys, datePrefix, transaction.location());
}

std::optional<QString> DayNumberFrom(const DbResult& keys, const QString& datePrefix, const QString& location) {
    QString largest;
    for (const QVariantList& row : keys.rows()) {
        const QString key = row.value(0).toString();
        if (IsDayNumberOf(key, datePrefix)) {
            // Keys accepted here share date and length, so comparing them as text orders them by
            // counter.
            largest = std::max(largest, withoutTrailingBlanks(key));
        } else {
            AppendErrorLog({}, u"skipped a key that is no day number: \""_s + key + u"\""_s, location);
        }
    }
    return NextDayNumber(datePrefix, largest);
}

QString FirstSubNumber(const QString& number) {
    return number + u"001"_s;
}

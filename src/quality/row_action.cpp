#include "quality/row_action.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

RowAction RowActionFor(const QString& idx, const QString& amountShown, qint64 amount) {
    if (amount != 0 && idx.isEmpty()) return RowAction::Insert;
    if (amountShown == u"0"_s) return RowAction::Delete;
    if (!idx.isEmpty()) return RowAction::Update;
    return RowAction::None;
}

qint64 AmountOf(const QVariant& value) {
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok) return whole;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return 0;
    // Far beyond any count: the saves refuse it as too large rather than wrapping it.
    constexpr double kLimit = 1e18;
    if (std::abs(number) >= kLimit) return number > 0 ? qint64(kLimit) : -qint64(kLimit);
    return std::llround(number);
}

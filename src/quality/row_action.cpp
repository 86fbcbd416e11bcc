/*
 * Turns edited grid rows into save actions and condenses them into one plan. AmountOf and
 * RowActionFor work on a single row; PlanRows replays the actions in grid order to find their net
 * effect per key, and the text helpers build placeholder lists for statements.
 */
#include "quality/row_action.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

RowAction RowActionFor(const QString& idx, const QString& amountShown, qint64 amount) {
    if (amount != 0 && idx.isEmpty()) return RowAction::Insert;
    // Compares the shown text, not the amount: a stored row whose cell was emptied has amount 0
    // but shows "", so it falls through to Update.
    if (amountShown == u"0"_s) return RowAction::Delete;
    if (!idx.isEmpty()) return RowAction::Update;
    return RowAction::None;
}

qint64 AmountOf(const QVariant& value) {
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok) return whole;
    const double number = value.toDouble(&ok);
    // Text such as "nan" or "inf" can parse as a double, and rounding it would give no usable
    // count.
    if (!ok || !std::isfinite(number)) return 0;
    // Far beyond any count: the saves refuse it as too large rather than wrapping it.
    constexpr double kLimit = 1e18;
    if (std::abs(number) >= kLimit) return number > 0 ? qint64(kLimit) : -qint64(kLimit);
    // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3.
    return std::llround(number);
}

// For one key, Delete, Insert, Update in rows 0, 1, 2 yields deleted {0}, inserted {row 1, values
// 2} and nothing updated. Insert then Update in rows 0, 1 yields inserted {row 0, values 1} and
// updated {1}.
RowPlan PlanRows(const QList<RowStep>& steps) {
    RowPlan plan;
    QSet<QString> deleted;
    QHash<QString, int> updated;         // key -> the row updating it
    QHash<QString, QList<int>> inserts;  // key -> its entries in plan.inserted, dropped ones included
    QList<bool> dropped;
    for (int row = 0; row < steps.size(); ++row) {
        const QString& key = steps[row].key;
        switch (steps[row].action) {
            case RowAction::Insert:
                inserts[key].append(int(plan.inserted.size()));
                plan.inserted.append({row, row});
                dropped.append(false);
                break;
            case RowAction::Delete:
                // Everything of the key so far is gone, rows inserted before included.
                if (!deleted.contains(key)) {
                    deleted.insert(key);
                    plan.deleted.append(row);
                }
                updated.remove(key);
                // Only marked, since removing entries now would shift the indexes held in inserts.
                for (int insert : inserts.take(key)) dropped[insert] = true;
                break;
            case RowAction::Update:
                for (int insert : inserts.value(key)) plan.inserted[insert].values = row;
                // Stored rows deleted before are no longer there to update.
                if (!deleted.contains(key)) updated.insert(key, row);
                break;
            case RowAction::None:
                break;
        }
    }
    for (auto it = updated.cbegin(); it != updated.cend(); ++it) plan.updated.append(it.value());
    // QHash iterates in no fixed order; sorting restores grid order.
    std::sort(plan.updated.begin(), plan.updated.end());
    QList<RowPlan::Insert> kept;
    for (int i = 0; i < plan.inserted.size(); ++i) {
        if (!dropped[i]) kept.append(plan.inserted[i]);
    }
    plan.inserted = kept;
    return plan;
}

QString Placeholders(qsizetype count) {
    return Repeated(u"?"_s, count);
}

QString Repeated(const QString& group, qsizetype count, const QString& separator) {
    QStringList groups;
    for (qsizetype i = 0; i < count; ++i) groups.append(group);
    return groups.join(separator);
}

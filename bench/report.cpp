#include "report.h"

#include <QMap>

#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

QString ms(double value) {
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

QString oneLine(const QString& text, int length) {
    QString line = text.simplified();
    return line.size() > length ? line.left(length) + u" ..."_s : line;
}

}  // namespace

QString ResultTable(const QList<ActionReport>& reports) {
    QString out =
        u"| action | median ms | p95 ms | in the database, median ms | floor median ms | floor p95 ms | ratio | "
        "database / floor | statements |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"_s;
    auto ratio = [](double part, double whole) {
        return whole > 0 ? QString::number(part / whole, 'f', 1) : u"-"_s;
    };
    for (const ActionReport& r : reports) {
        const double median = Median(r.action.ms);
        const double database = Median(r.action.databaseMs);
        const double floorMedian = Median(r.floor.ms);
        const QString failed = r.action.failures > 0 ? u" (%1 failed)"_s.arg(r.action.failures) : QString();
        out += u"| %1%2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |"_s
                   .arg(r.action.name, failed, ms(median), ms(Percentile95(r.action.ms)), ms(database),
                        ms(floorMedian), ms(Percentile95(r.floor.ms)), ratio(median, floorMedian),
                        ratio(database, floorMedian)) +
               u" %1 |\n"_s.arg(r.action.statements.size());
    }
    return out;
}

QString DominantStatements(SqliteFile& db, const QList<ActionReport>& reports, double slowerThanMs) {
    QString out;
    for (const ActionReport& r : reports) {
        if (Median(r.action.ms) < slowerThanMs || r.floor.statementMs.isEmpty()) continue;
        // The same text bound with other values (a lot list per material) counts as one statement.
        QMap<QString, double> byText;
        QMap<QString, int> runs;
        double total = 0;
        for (int i = 0; i < r.action.statements.size(); ++i) {
            byText[r.action.statements[i].text] += r.floor.statementMs.value(i);
            ++runs[r.action.statements[i].text];
            total += r.floor.statementMs.value(i);
        }
        QString top;
        for (auto it = byText.cbegin(); it != byText.cend(); ++it)
            if (top.isEmpty() || it.value() > byText.value(top)) top = it.key();
        SentStatement first;
        for (const SentStatement& s : r.action.statements)
            if (s.text == top) {
                first = s;
                break;
            }
        out += u"**%1**: %2 x `%3`: %4 ms of the floor's %5 ms (%6 %)\n\n"_s.arg(r.action.name)
                   .arg(runs.value(top))
                   .arg(oneLine(top, 160), ms(byText.value(top)), ms(total))
                   .arg(total > 0 ? qRound(100 * byText.value(top) / total) : 0);
        out += u"```\n"_s + QueryPlan(db, first).join(u"\n"_s) + u"\n```\n\n"_s;
    }
    return out;
}

/*
 * Formats benchmark measurements as Markdown text: tables of timings with what each action sent,
 * and a list of the statements that weigh most. The functions build and return one string, and
 * share small cell formatters, so a missing value shows as a dash. Rows follow the order of the
 * list passed in; the side-by-side table takes its rows from the first server run and looks up the
 * other figures by action name. Only the statement list uses the database, to get a query plan.
 */
#include "report.h"

#include <QMap>
#include <algorithm>

#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

// Two decimals below 10 and one from there on: 3.14159 gives 3.14, 12.34 gives 12.3.
QString ms(double value) {
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

// A zero or negative whole gives a dash instead of a division by zero.
QString ratio(double part, double whole) {
    return whole > 0 ? QString::number(part / whole, 'f', 1) : u"-"_s;
}

QString nameOf(const ActionRecord& action) {
    return action.failures > 0 ? action.name + u" (%1 failed)"_s.arg(action.failures) : action.name;
}

// What one repetition sent: statements, transactions, round trips.
QString sentColumns(const ActionRecord& action) {
    return u" %1 | %2 | %3 |"_s.arg(action.statements.size()).arg(action.transactions).arg(RoundTrips(action));
}

// A negative count stands for no figure and becomes a dash; zero is printed as a number.
QString onWire(const ActionRecord& action) {
    return action.sentOnWire >= 0 ? QString::number(action.sentOnWire) : u"-"_s;
}

// Line breaks and runs of blanks collapse to single spaces first, so length counts the collapsed
// text. The dots come on top of length.
QString oneLine(const QString& text, int length) {
    QString line = text.simplified();
    return line.size() > length ? line.left(length) + u" ..."_s : line;
}

}  // namespace

QString ResultTable(const QList<ActionReport>& reports) {
    QString out =
        u"| action | median ms | p95 ms | in the database, median ms | floor median ms | floor p95 ms | ratio | "
        "database / floor | statements | transactions | round trips |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"_s;
    for (const ActionReport& r : reports) {
        // Both ratios divide medians: 30 ms for the action, 18 in the database and a floor of 12
        // give 2.5 and 1.5.
        const double median = Median(r.action.ms);
        const double database = Median(r.action.databaseMs);
        const double floorMedian = Median(r.floor.ms);
        out += u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |"_s.arg(
                   nameOf(r.action), ms(median), ms(Percentile95(r.action.ms)), ms(database), ms(floorMedian),
                   ms(Percentile95(r.floor.ms)), ratio(median, floorMedian), ratio(database, floorMedian)) +
               sentColumns(r.action) + u"\n"_s;
    }
    return out;
}

QString ServerResultTable(const QList<ActionRecord>& actions) {
    QString out =
        u"| action | median ms | p95 ms | in the database, median ms | statements | transactions | round trips | "
        "on the wire |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|\n"_s;
    for (const ActionRecord& action : actions)
        out += u"| %1 | %2 | %3 | %4 |"_s.arg(nameOf(action), ms(Median(action.ms)), ms(Percentile95(action.ms)),
                                              ms(Median(action.databaseMs))) +
               sentColumns(action) + u" %1 |\n"_s.arg(onWire(action));
    return out;
}

QString SideBySideTable(const QList<ActionReport>& embedded, const QList<LaggedRun>& server) {
    if (server.isEmpty()) return {};
    QString out = u"| action | p95 ms | floor p95 | in the database | round trips | on the wire |"_s;
    // Grows in step with the header, one column per run, because Markdown needs both rows to have
    // the same number of cells.
    QString align = u"|---|---:|---:|---:|---:|---:|"_s;
    for (int i = 0; i < server.size(); ++i) {
        out += (i == 0 ? u" server median/p95 at %1 ms |"_s : u" at %1 ms |"_s).arg(server[i].lagMs);
        align += u"---:|"_s;
    }
    out += u"\n"_s + align + u"\n"_s;
    // An action that is absent from the first run gets no row, even if a later run or the embedded
    // list has it.
    for (const ActionRecord& direct : server.first().actions) {
        const auto local = std::find_if(embedded.cbegin(), embedded.cend(),
                                        [&](const ActionReport& each) { return each.action.name == direct.name; });
        out += u"| %1 |"_s.arg(direct.name);
        if (local == embedded.cend())
            out += u" - | - | - |"_s;
        else
            out += u" %1 | %2 | %3 |"_s.arg(ms(Percentile95(local->action.ms)), ms(Percentile95(local->floor.ms)),
                                            ms(Median(local->action.databaseMs)));
        out += u" %1 | %2 |"_s.arg(RoundTrips(direct)).arg(onWire(direct));
        for (const LaggedRun& run : server) {
            const auto same = std::find_if(run.actions.cbegin(), run.actions.cend(),
                                           [&](const ActionRecord& each) { return each.name == direct.name; });
            // The cell must still be written, or the figures of later runs would move one column
            // to the left.
            if (same == run.actions.cend() || same->ms.isEmpty()) {
                out += u" - |"_s;
                continue;
            }
            out += u" %1 / %2%3 |"_s.arg(ms(Median(same->ms)), ms(Percentile95(same->ms)),
                                         same->failures > 0 ? u" (%1 failed)"_s.arg(same->failures) : QString());
        }
        out += u"\n"_s;
    }
    return out;
}

QString DominantStatements(SqliteFile& db, const QList<ActionReport>& reports, double slowerThanMs) {
    QString out;
    for (const ActionReport& r : reports) {
        // A median equal to the limit is still reported.
        if (Median(r.action.ms) < slowerThanMs || r.floor.statementMs.isEmpty()) continue;
        // The same text bound with other values (a lot list per material) counts as one statement.
        QMap<QString, double> byText;
        QMap<QString, int> runs;
        double total = 0;
        for (int i = 0; i < r.action.statements.size(); ++i) {
            // Floor times pair with the action's statements by position; value() counts a missing
            // time as 0.
            byText[r.action.statements[i].text] += r.floor.statementMs.value(i);
            ++runs[r.action.statements[i].text];
            total += r.floor.statementMs.value(i);
        }
        QString top;
        // With times of 2 and 3 ms for one text and 4 for another, the first wins with 2 runs, 5
        // of 9 ms, 56 %. On a tie the text that sorts first stays.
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

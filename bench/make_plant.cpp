/*
 * Command-line front end of the plant generator: it turns the options into a PlantSize, lets
 * GeneratePlant write the file, and prints the counts, the file's size and the time taken. main
 * returns 2 for unusable arguments and 1 when generation fails, with the reason on stderr.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "plant_generator.h"

using namespace Qt::StringLiterals;

// make-plant FILE [--years N] [--scale X] [--seed N] [--today yyyy-mm-dd] [--analyze]
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Generates a plant's SQLite database with years of shop-floor history for panel-bench."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"file"_s, u"The SQLite file to create (replaced when it exists)."_s);
    const QCommandLineOption years(u"years"_s, u"Years of history, 1 to 5 (default 5)."_s, u"N"_s, u"5"_s);
    const QCommandLineOption scale(u"scale"_s, u"Fraction of the history's days, for small plants (default 1)."_s,
                                   u"X"_s, u"1"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the plant (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption today(u"today"_s, u"The plant's today (default: the real date)."_s, u"yyyy-mm-dd"_s);
    const QCommandLineOption analyze(u"analyze"_s, u"Run ANALYZE at the end (the terminal never does)."_s);
    parser.addOptions({years, scale, seed, today, analyze});
    // process() ends the program itself for --help or an unknown option, so neither reaches the
    // code below.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    PlantSize size;
    bool ok = true;
    // Each conversion overwrites ok, so the next runs only while it is still true; otherwise a
    // good seed would hide a bad year count. Ranges are left to GeneratePlant: 9 years parses here
    // and is refused there.
    size.years = parser.value(years).toInt(&ok);
    if (ok) size.scale = parser.value(scale).toDouble(&ok);
    if (ok) size.seed = parser.value(seed).toULongLong(&ok);
    if (ok && parser.isSet(today)) {
        // A date that does not exist, such as 2023-02-30, parses to an invalid QDate and is
        // refused like a bad number.
        size.today = QDate::fromString(parser.value(today), u"yyyy-MM-dd"_s);
        ok = size.today.isValid();
    }
    size.analyze = parser.isSet(analyze);
    if (!ok) {
        std::fputs("make-plant: a value is not a number or date\n", stderr);
        return 2;
    }

    const QString file = parser.positionalArguments().first();
    QElapsedTimer timer;
    timer.start();
    QString error;
    const std::optional<PlantCounts> counts = GeneratePlant(file, size, &error);
    if (!counts) {
        std::fprintf(stderr, "make-plant: %s\n", qPrintable(error));
        return 1;
    }
    for (auto it = counts->cbegin(); it != counts->cend(); ++it)
        std::printf("%-30s %12lld\n", qPrintable(it.key()), static_cast<long long>(it.value()));
    // Megabytes are decimal: 250,000,000 bytes print as 250 MB.
    std::printf("%s: %.0f MB in %.1f s\n", qPrintable(file), double(QFileInfo(file).size()) / 1e6,
                double(timer.elapsed()) / 1000.0);
    return 0;
}

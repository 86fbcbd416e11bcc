/*
 * Turns the command line into options and picks the application object to match: a core one for
 * the check and the demo load, a widget one for the terminal itself.
 */
#include <QApplication>
#include <cstdio>

#include "app/startup.h"

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before any application object exists: --help, --version, --check and --load-demo must work without a
    // display.
    QString message;
    int exitCode = 0;
    const std::optional<StartOptions> options = ParseCommandLine(argumentsOf(argc, argv), &message, &exitCode);
    if (!options) {
        // Help and version text end with code 0 and go to standard output; usage errors go to
        // standard error.
        std::fputs(qPrintable(message + QLatin1Char('\n')), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    if (options->check || options->loadDemo) {
        QCoreApplication app(argc, argv);
        return options->check ? RunCheck(*options) : RunLoadDemo(*options);
    }
    QApplication app(argc, argv);
    return RunTerminal(*options);
}

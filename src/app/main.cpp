#include <QApplication>
#include <cstdio>

#include "runtime/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString message;
    int exitCode = 0;
    const std::optional<StartOptions> options = ParseCommandLine(QApplication::arguments(), &message, &exitCode);
    if (!options) {
        std::fputs(qPrintable(message + QLatin1Char('\n')), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    return RunTerminal(*options);
}

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the terminal program as a child process, with what the kernel counted for it.
struct TerminalRun {
    bool ended = false;  // false: killed at the time limit
    int exitCode = -1;
    QString output;      // standard output and error
    qint64 peakKib = 0;  // the most memory it held at once (resident, KiB)
    qint64 elapsedMs = 0;
};

// Runs the terminal with `arguments` and `environment`, processing this thread's events meanwhile (so a test
// server on it keeps answering), and kills it after timeoutMs.
TerminalRun RunTerminalProgram(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs);

/*
 * Starts the terminal program directly through the POSIX calls, polls it until it ends or its time
 * is up, and gathers exit code, output, run time and peak memory into one result. Output goes
 * through a temporary file that is read after the child has been reaped.
 */
#include "terminal_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

TerminalRun RunTerminalProgram(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs) {
    TerminalRun run;
    QTemporaryDir dir;
    const QByteArray outputPath = QFile::encodeName(dir.filePath(QStringLiteral("output")));

    // The child's own resource count comes only with wait4(), which QProcess does not give: the child is spawned
    // and reaped here.
    QList<QByteArray> storage{QByteArray(PANEL_TERMINAL_PATH)};
    for (const QString& argument : arguments) storage.append(argument.toLocal8Bit());
    const qsizetype argumentCount = storage.size();
    for (const QString& entry : environment.toStringList()) storage.append(entry.toLocal8Bit());
    std::vector<char*> argv;
    std::vector<char*> envp;
    // The pointers refer to the bytes held in storage, so they are taken only after the last
    // append, and storage must outlive the spawn.
    for (qsizetype i = 0; i < storage.size(); ++i) (i < argumentCount ? argv : envp).push_back(storage[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file cannot fill up and block the child as an unread pipe would. Standard error is
    // duplicated from descriptor 1, so this open has to come first.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.output = QStringLiteral("cannot start ") + QString::fromLocal8Bit(argv[0]);
        return run;
    }

    QElapsedTimer clock;
    clock.start();
    int status = 0;
    rusage usage{};
    // With WNOHANG the call returns 0 as long as the child is running.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (clock.elapsed() > timeoutMs) {
            kill(pid, SIGKILL);
            // This wait blocks until the killed child is reaped, which also fills in status and
            // usage for the lines below.
            wait4(pid, &status, 0, &usage);
            break;
        }
        QTest::qWait(10);
    }
    run.elapsedMs = clock.elapsed();
    run.ended = WIFEXITED(status);
    run.exitCode = run.ended ? WEXITSTATUS(status) : -1;
    run.peakKib = usage.ru_maxrss;
    QFile output(QString::fromLocal8Bit(outputPath));
    if (output.open(QIODevice::ReadOnly)) run.output = QString::fromLocal8Bit(output.readAll());
    return run;
}

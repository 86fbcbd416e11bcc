#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "app/startup.h"
#include "support/test_support.h"
#include "touch/terminal_look.h"

namespace {

class ModalActionsEndWithTheirTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { CancelPendingModalActions(); }
};

// "--odbc-pass=DIR": the sessions of this run, and of the terminal processes it starts, go over ODBC with the
// drivers registered in DIR/odbcinst.ini.
void takeOdbcPass(int argc, char** argv) {
    const QByteArray option = "--odbc-pass=";
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith(option)) continue;
        const QByteArray folder = argument.mid(option.size());
        qputenv("PANEL_TEST_TRANSPORT", "odbc");
        qputenv("ODBCSYSINI", folder);
        qputenv("ODBCINI", folder + "/odbc.ini");
    }
}

// "--pg-pass=DIR": the same against the suite's PostgreSQL server, whose folder DIR holds its port and password
// and the odbcinst.ini that registers its driver.
void takePgPass(int argc, char** argv) {
    const QByteArray option = "--pg-pass=";
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith(option)) continue;
        const QByteArray folder = argument.mid(option.size());
        qputenv("PANEL_TEST_TRANSPORT", "pg");
        qputenv("PANEL_TEST_PG", folder);
        qputenv("ODBCSYSINI", folder);
        qputenv("ODBCINI", folder + "/odbc.ini");
    }
}

}  // namespace

namespace {

QtMessageHandler defaultMessageHandler = nullptr;

// The terminal's diagnostics go to its log; a test that wants them starts the log. Elsewhere its information
// lines would only bury the test output.
void withoutTerminalInformation(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtInfoMsg && context.category && qstrncmp(context.category, "terminal.", 9) == 0) return;
    defaultMessageHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultMessageHandler = qInstallMessageHandler(withoutTerminalInformation);
    takeOdbcPass(argc, argv);
    takePgPass(argc, argv);
    QApplication app(argc, argv);
    // As the program does: every screen in the one font that has the Korean glyphs.
    UseTerminalLook();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalActionsEndWithTheirTest);
    return RUN_ALL_TESTS();
}

/*
 * Checks the diagnostics log from the outside: the fixture tests start it in a temporary folder,
 * send lines through Qt's logging categories, stop it and then read the files back from disk. The
 * masking tests put passwords into the configuration and compare whole texts before and after,
 * then set a default configuration again so that later tests do not mask with these passwords. The
 * last test checks which data folder belongs to which program folder.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/app_folder.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// SkipEmptyParts drops the empty piece after the last newline, so the size of the list is the
// number of lines written.
QStringList linesOf(const QString& path) {
    return QString::fromUtf8(ReadFileBytes(path)).split(u'\n', Qt::SkipEmptyParts);
}

class DiagnosticsLogTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves a test before its own stop, so the log is stopped here as well, while
    // the folder still exists. After a test that ran to its end this is a second stop in a row.
    void TearDown() override { StopDiagnosticsLog(); }
    TempAppFolder app;
};

// Four messages go in and two come out. The debug line is dropped although its category is one of
// the program's own, and the plain qInfo is dropped because it has no such category; a warning
// gets in from anywhere.
TEST_F(DiagnosticsLogTest, LinesCarryTimeLevelAndCategoryAndOnlyOurInformation) {
    StartDiagnosticsLog(app.path());
    qCInfo(lcSave) << "a save line";
    qCDebug(lcDatabase) << "a debug line stays out";
    qInfo() << "someone else's information stays out";
    qWarning() << "someone else's warning goes in";
    StopDiagnosticsLog();

    const QStringList lines = linesOf(app.file(kDiagnosticsFileName));
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    // The stamp is tied to the start of the line, as in "2024-05-03 09:05:07.123 ", and the checks
    // below are tied to its end.
    const QRegularExpression stamped(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "_s);
    EXPECT_TRUE(stamped.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"info terminal.save: a save line"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"warning default: someone else's warning goes in"_s)) << lines[1].toStdString();
}

// A terminal runs for months: the log must neither grow without end nor lose its newest lines.
TEST_F(DiagnosticsLogTest, RotatesAtItsCapAndKeepsTheNewestFiles) {
    // A line takes 69 bytes with its stamp, category and newline, so a file under this cap holds
    // at most 28 of them and three files at most 84 of the 300.
    constexpr qint64 kCap = 2000;
    StartDiagnosticsLog(app.path(), kCap, 3);
    for (int i = 1; i <= 300; ++i)
        qCInfo(lcSave).noquote() << u"line "_s + QString::number(i).rightJustified(3, u'0') + u" of the save log"_s;
    StopDiagnosticsLog();

    // The list runs from the newest file to the oldest. The current file counts as one of the
    // three, so the numbered ones stop at 2 and diagnostics.3.log must not appear.
    const QStringList files = DiagnosticsLogFiles(app.path());
    ASSERT_EQ(files.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(app.file(u"diagnostics.3.log"_s)));
    for (const QString& file : files) EXPECT_LE(QFileInfo(file).size(), kCap) << file.toStdString();
    const QStringList newest = linesOf(files.first());
    ASSERT_FALSE(newest.isEmpty());
    EXPECT_TRUE(newest.last().endsWith(u"line 300 of the save log"_s)) << newest.last().toStdString();
    // Rotation never splits a line, and the files follow on from each other.
    const QStringList older = linesOf(files[1]);
    ASSERT_FALSE(older.isEmpty());
    // toInt reads "057" as 57, in base ten; a line without a number gives 0.
    const auto number = [](const QString& line) {
        return QRegularExpression(u"line (\\d+)"_s).match(line).captured(1).toInt();
    };
    EXPECT_EQ(number(older.last()) + 1, number(newest.first()));
    EXPECT_TRUE(linesOf(files.last()).first().contains(u"terminal.save: line"_s));
    EXPECT_FALSE(linesOf(files.last()).first().contains(u"line 001"_s)) << "the oldest lines are gone";
}

TEST_F(DiagnosticsLogTest, UnwritableFolderLosesLinesQuietly) {
    StartDiagnosticsLog(app.file(u"no/such/folder"_s));
    qCWarning(lcDatabase) << "nowhere to go";
    StopDiagnosticsLog();
    EXPECT_TRUE(DiagnosticsLogFiles(app.file(u"no/such/folder"_s)).isEmpty());
}

TEST(DiagnosticsSecrets, PasswordsAndConnectionStringPasswordsAreMasked) {
    TerminalConfig config;
    config.DBPWD = u"db-Secret-77"_s;
    config.SharePass = u"share-Secret-88"_s;
    config.FTPPass = u"ftp"_s;  // too short to be searched for
    SetConfigForTests(config);
    // An unquoted value ends at the first semicolon, so "PWD=p;w" keeps ";w", while a value in
    // braces is masked whole, semicolon included. Configured passwords are also found in free
    // text, and texts already showing **** or (empty) stay as they are.
    const QList<std::pair<QString, QString>> cases = {
        {u"DRIVER={SQL Server};Server=10.0.0.1,1433;UID=mes;PWD=p;w; database =X;"_s,
         u"DRIVER={SQL Server};Server=10.0.0.1,1433;UID=mes;PWD=****;w; database =X;"_s},
        {u"login failed; Password = {a;b} here"_s, u"login failed; Password=**** here"_s},
        {u"net use said db-Secret-77 and share-Secret-88"_s, u"net use said **** and ****"_s},
        {u"DBPWD=**** (set), FTPPass=(empty), ftp server"_s, u"DBPWD=**** (set), FTPPass=(empty), ftp server"_s},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(WithoutSecrets(text), expected) << text.toStdString();
    SetConfigForTests(TerminalConfig());
}

// A short password is masked where it stands as a value, never as letters of other words: "Can't open lib" with
// DBPWD=p stays whole, and tells nobody where the letter p is.
TEST(DiagnosticsSecrets, ShortPasswordIsMaskedOnlyAsAValue) {
    TerminalConfig config;
    config.DBPWD = u"p"_s;
    config.SharePass = u"lib"_s;
    SetConfigForTests(config);
    // "lib" is the share password here, yet it survives in the driver's message and is masked only
    // after "SharePass=". In the third text "pp" stays, since it merely contains the password.
    const QList<std::pair<QString, QString>> cases = {
        {u"[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found"_s,
         u"[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found"_s},
        {u"DRIVER={SQL Server};Server=db,1433;UID=mes;PWD=p; database =X;"_s,
         u"DRIVER={SQL Server};Server=db,1433;UID=mes;PWD=****; database =X;"_s},
        {u"[DB_SETTING] DBPWD=p SharePass=lib, pp"_s, u"[DB_SETTING] DBPWD=**** SharePass=****, pp"_s},
        {u"DBPWD=**** (set) SharePass=(empty)"_s, u"DBPWD=**** (set) SharePass=(empty)"_s},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(WithoutSecrets(text), expected) << text.toStdString();
    // What the session's transport masks in the driver's words, with the password it was given.
    EXPECT_EQ(MaskPasswords(u"Can't open lib; PWD=p"_s, {u"p"_s}), u"Can't open lib; PWD=****"_s);
    // A long one is masked as a word of its own, not inside another.
    EXPECT_EQ(MaskPasswords(u"said 'Secret-9' and Secret-99"_s, {u"Secret-9"_s}), u"said '****' and Secret-99"_s);
    SetConfigForTests(TerminalConfig());
}

// Only the installation's program folder is mapped to another place; a program started elsewhere
// keeps its data beside itself, so that path comes back unchanged.
TEST(DiagnosticsAppFolder, InstalledProgramUsesTheSystemFolder) {
    EXPECT_EQ(DefaultAppFolder(QStringLiteral(PANEL_INSTALL_BINDIR)), QStringLiteral(PANEL_SYSTEM_APP_DIR));
    EXPECT_EQ(DefaultAppFolder(u"/opt/terminal/bin"_s), u"/opt/terminal/bin"_s);
}

}  // namespace

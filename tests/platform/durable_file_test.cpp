#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/durable_file.h"
#include "platform/error_log.h"
#include "platform/small_disk.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDiskBytes = 256 * 1024;

// What an installer leaves: the server, the login and a comment, nothing the terminal could make up again.
const QByteArray kInstalledFile =
    "; terminal 7, line 2\r\n[DB_SETTING]\r\nDBNAME=MES_TORVANEL\r\nIMIP=10.0.0.10,1433\r\nDBUSER=mes_terminal\r\n"
    "DBPWD=the-password\r\n\r\n[FTP_SETTING]\r\nFTPPort=21\r\n";

mode_t ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The names in a folder: a failed replacement must leave no new file beside the old one.
QStringList NamesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(u".filler"_s);
    return names;
}

// A new file is the owner's alone, unless its folder is the operators' shared one (group-writable): then the group
// writes it too, so another operator's run can replace it. A mode the caller asks for stands either way.
TEST(WriteFileDurably, NewFilesInAGroupFolderAreTheGroups) {
    QTemporaryDir dir;
    const struct {
        mode_t folderMode;
        int asked;
        mode_t expected;
    } cases[] = {{0700, 0, 0600}, {02770, 0, 0660}, {02770, 0600, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderMode);
        const QString folder = dir.filePath(QString::number(c.folderMode, 8) + QString::number(c.asked, 8));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QString file = QDir(folder).filePath(u"journal.json"_s);
        ASSERT_TRUE(WriteFileDurably(file, "{}", nullptr, c.asked));
        EXPECT_EQ(ModeOf(file), c.expected);
    }
}

TEST(WriteFileDurably, FullDiskKeepsTheOldFileAndLeavesNothingBeside) {
    SmallDisk disk(kDiskBytes);
    ASSERT_TRUE(disk.ready()) << disk.whyNot().toStdString();
    const QString path = disk.file(u"conf.ini"_s);
    ASSERT_TRUE(WriteFileDurably(path, kInstalledFile, nullptr, 0640));
    ASSERT_GT(disk.fill(), 0);

    struct Case {
        const char* name;
        std::function<bool(QString*)> write;
    };
    const QList<Case> cases = {
        {"a few bytes", [&](QString* error) { return WriteFileDurably(path, "[DB_SETTING]\r\n", error); }},
        {"more than the old file",
         [&](QString* error) { return WriteFileDurably(path, QByteArray(20000, ';'), error); }},
        {"in pieces",
         [&](QString* error) {
             DurableFile file(path);
             bool written = file.open();
             for (int i = 0; i < 10 && written; ++i) written = file.write(QByteArray(4096, ';'));
             const bool committed = file.commit();
             *error = file.errorString();
             return written && committed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.write(&error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(error.contains(u"the-password"_s));
        EXPECT_EQ(ReadFileBytes(path), kInstalledFile);
        EXPECT_EQ(ModeOf(path), mode_t(0640));
        EXPECT_EQ(NamesIn(disk.path()), QStringList{u"conf.ini"_s});
    }

    // With room again the same write goes through, and the file keeps its mode.
    disk.freeUp();
    ASSERT_TRUE(WriteFileDurably(path, QByteArray(20000, ';')));
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20000, ';'));
    EXPECT_EQ(ModeOf(path), mode_t(0640));
    EXPECT_EQ(NamesIn(disk.path()), QStringList{u"conf.ini"_s});
}

TEST(WriteFileDurably, ReplacementKeepsTheModeAndANewFileGetsTheOneAskedFor) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::optional<mode_t> before;
        int newFileMode;
        mode_t after;
    } cases[] = {
        {"new, no mode asked", std::nullopt, 0, 0600},
        {"new, readable by all", std::nullopt, 0644, 0644},
        {"old one group-readable", mode_t(0640), 0, 0640},
        {"old one private, though another mode is asked", mode_t(0600), 0644, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.before) {
            WriteFileBytes(path, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.before), 0);
        }
        ASSERT_TRUE(WriteFileDurably(path, "new", nullptr, c.newFileMode));
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(ModeOf(path), c.after);
    }
    EXPECT_EQ(NamesIn(dir.path()).size(), 4) << NamesIn(dir.path()).join(u' ').toStdString();
}

// An entry appended on a full disk may find room for its first part only (what is left of the file's last page):
// that part is taken back, so the log keeps every entry before it and no half entry.
TEST(ErrorLog, EntryTheDiskCannotTakeWholeIsLostWithoutCuttingTheLog) {
    SmallDisk disk(kDiskBytes);
    ASSERT_TRUE(disk.ready()) << disk.whyNot().toStdString();
    TempAppFolder app;
    SetAppFolder(disk.path());
    const QString log = ErrorLogPath(TerminalClock::now());

    AppendErrorLog({-1, u"first"_s}, u"first"_s, u"frm_S_dayReport"_s);
    const QByteArray before = ReadFileBytes(log);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_GT(disk.fill(), 0);
    AppendErrorLog({-2, u"too long"_s}, QString(6000, u'x'), u"frm_S_dayReport"_s);
    EXPECT_EQ(ReadFileBytes(log), before);

    // An entry that fits in what is left of the page is whole; with room again the log goes on.
    AppendErrorLog({}, u"short"_s, u"frm_S_badqty"_s);
    const QByteArray shortEntry = ReadFileBytes(log).mid(before.size());
    EXPECT_TRUE(shortEntry.startsWith("ERR LOCATION : frm_S_badqty / short")) << shortEntry.toStdString();
    disk.freeUp();
    AppendErrorLog({-3, u"third"_s}, QString(6000, u'y'), u"frm_S_dayReport"_s);
    const QByteArray after = ReadFileBytes(log);
    EXPECT_TRUE(after.startsWith(before + shortEntry));
    EXPECT_TRUE(after.endsWith(QByteArray(6000, 'y') + "\r\n\r\n\r\n"));
}

// The diagnostics log moves aside into a disk that has no room for the new one: the lines written so far stay
// whole in diagnostics.1.log, the new file holds whole lines only, and once there is room it says how many were
// lost.
TEST(DiagnosticsLog, RotatingIntoAFullDiskKeepsTheOldLogWhole) {
    SmallDisk disk(kDiskBytes);
    ASSERT_TRUE(disk.ready()) << disk.whyNot().toStdString();
    constexpr qint64 kCap = 16 * 1024;
    StartDiagnosticsLog(disk.path(), kCap, 3);
    const QString current = disk.file(kDiagnosticsFileName);
    const QString previous = disk.file(u"diagnostics.1.log"_s);
    int line = 0;
    const auto logLine = [&] { qCInfo(lcSave).noquote() << u"save line %1 "_s.arg(++line) + QString(100, u'.'); };
    while (QFileInfo(current).size() < kCap - 1000) logLine();
    const QByteArray written = ReadFileBytes(current);
    ASSERT_GT(disk.fill(), 0);
    for (int i = 0; i < 40; ++i) logLine();

    const QByteArray kept = ReadFileBytes(previous);
    EXPECT_TRUE(kept.startsWith(written)) << "the lines before the disk filled are kept";
    const QRegularExpression wholeLine(u"^\\S+ \\S+ info terminal\\.save: save line \\d+ \\.{100}$"_s);
    const QStringList keptLines = QString::fromUtf8(kept).split(u'\n');
    EXPECT_TRUE(keptLines.last().isEmpty()) << "the file ends with a whole line";
    for (const QString& text : keptLines.mid(0, keptLines.size() - 1))
        EXPECT_TRUE(wholeLine.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(ReadFileBytes(current).isEmpty()) << "no room for the new file's first line";

    disk.freeUp();
    logLine();
    StopDiagnosticsLog();
    const QStringList fresh = QString::fromUtf8(ReadFileBytes(current)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_TRUE(fresh[0].contains(u"lines could not be written to this log"_s)) << fresh[0].toStdString();
    EXPECT_TRUE(fresh[1].contains(u"save line %1 "_s.arg(line))) << fresh[1].toStdString();
    EXPECT_EQ(ReadFileBytes(previous), kept);
}

}  // namespace

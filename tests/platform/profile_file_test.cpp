/*
 * Fixes how conf.ini is read and rewritten, down to single bytes. write() and bytes() touch the
 * file directly, while read() and set() go through ReadProfileString and WriteProfileString, so a
 * test lays down raw bytes, runs the code and compares raw bytes again. A read that finds nothing
 * gives the caller's fallback. A refused write returns false and must leave the file as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/local_text.h"
#include "platform/profile_file.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Counts the closing null of the Windows call as well, so at most 254 characters of a value come
// back.
constexpr int kBuffer = 255;

// Owner, group and others only: the "user" bits describe whoever runs the test.
QFileDevice::Permissions ModeOf(const QString& path) {
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

class ProfileFileTest : public ::testing::Test {
  protected:
    // Nothing exists at this path until a test calls write() or set(), so a test that begins with
    // set() sees the file being created.
    QString path() const { return dir_.filePath(u"conf.ini"_s); }
    void write(const QByteArray& bytes) const { WriteFileBytes(path(), bytes); }
    QByteArray bytes() const { return ReadFileBytes(path()); }
    // The visible fallback tells an absent key, which reads as DEFAULT, from a key with an empty
    // value, which reads as an empty string.
    QString read(const QString& section, const QString& key, const QString& fallback = u"DEFAULT"_s,
                 int bufferSize = kBuffer) const {
        return ReadProfileString(path(), section, key, fallback, bufferSize);
    }
    bool set(const QString& section, const QString& key, const QString& value) const {
        return WriteProfileString(path(), section, key, value);
    }

    // Each test gets a fixture of its own, so no conf.ini passes from one test to the next.
    QTemporaryDir dir_;
};

TEST_F(ProfileFileTest, FindsKeysLikeWindowsDoes) {
    // Nearly every line stands for one rule: blanks around section, key and value are ignored, a
    // line starting with a semicolon is skipped, the first of two equal keys wins, and a pair of
    // quotes is taken off while the blanks inside it stay. The line ends are mixed on purpose.
    write(
        "Orphan=before any section\r\n"
        "[ Db_Setting ]\r\n"
        "  dbname =  MES_A  \r\n"
        ";DBUSER=commented\n"
        "DBUSER=first\n"
        "dbuser=second\n"
        "Quoted=\"  inside  \"\n"
        "Single='x'\n"
        "Mixed=\"x'\n"
        "Lone=\"\n"
        "Empty=\n"
        "NoEquals\n"
        "[OTHER]\r\n"
        "IMIP=10.0.0.1,1433\r\n"
        "[DB_SETTING]\r\n"
        "IMIP=in a second copy of the section\r\n");

    // Only the first section of a name is searched, so the IMIP in the second [DB_SETTING] is not
    // found. "Mixed" and "Lone" keep their quotes because those do not form a matching pair, and a
    // key without an equals sign counts as absent.
    struct Case {
        QString section, key, expected;
    } cases[] = {
        {u"DB_SETTING"_s, u"DBNAME"_s, u"MES_A"_s},     {u"db_setting"_s, u"DbName"_s, u"MES_A"_s},
        {u"DB_SETTING"_s, u"DBUSER"_s, u"first"_s},     {u"DB_SETTING"_s, u"Quoted"_s, u"  inside  "_s},
        {u"DB_SETTING"_s, u"Single"_s, u"x"_s},         {u"DB_SETTING"_s, u"Mixed"_s, u"\"x'"_s},
        {u"DB_SETTING"_s, u"Lone"_s, u"\""_s},          {u"DB_SETTING"_s, u"Empty"_s, QString()},
        {u"DB_SETTING"_s, u"NoEquals"_s, u"DEFAULT"_s}, {u"DB_SETTING"_s, u"IMIP"_s, u"DEFAULT"_s},
        {u"DB_SETTING"_s, u"Orphan"_s, u"DEFAULT"_s},   {u"OTHER"_s, u"IMIP"_s, u"10.0.0.1,1433"_s},
        {u"OTHER"_s, u"DBNAME"_s, u"DEFAULT"_s},        {u"MISSING"_s, u"DBNAME"_s, u"DEFAULT"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.section, c.key), c.expected) << qPrintable(c.section) << "/" << qPrintable(c.key);
    }
}

TEST_F(ProfileFileTest, KeepsAtMostOneCharacterLessThanTheBuffer) {
    // 300 characters are more than the buffer holds, so 254 are left. With "abc" a buffer of 3
    // gives "ab", and a buffer of 1 has room for the closing null alone.
    const QString longValue(300, u'v');
    write("[S]\nLong=" + longValue.toLatin1() + "\nShort=abc\n");

    EXPECT_EQ(read(u"S"_s, u"Long"_s), QString(254, u'v'));
    EXPECT_EQ(read(u"S"_s, u"Short"_s, QString(), 3), u"ab"_s);
    EXPECT_EQ(read(u"S"_s, u"Short"_s, QString(), 1), QString());
    // The fallback is cut to the buffer just like a value from the file.
    EXPECT_EQ(read(u"S"_s, u"Missing"_s, longValue), QString(254, u'v'));
}

TEST_F(ProfileFileTest, ReplacesTheKeyInPlaceAndKeepsEveryOtherLine) {
    write(
        "; installed by hand\n"
        "[db_setting]\n"
        "  dbname = OLD ; not a comment\n"
        "DBUSER=mes\n"
        "DBNAME=second copy\n"
        "\n"
        "[FTP_SETTING]\n"
        "FTPPort=2121\n");

    // The first DBNAME is the one reads find, so it alone is replaced. Its line keeps the file's
    // spelling of the key but loses the indent and the blanks around the equals sign, and now ends
    // in CRLF. The text after the semicolon was part of the old value and goes with it.
    ASSERT_TRUE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));

    EXPECT_EQ(bytes(),
              "; installed by hand\n"
              "[db_setting]\n"
              "dbname=MES_TORVANEL\r\n"
              "DBUSER=mes\n"
              "DBNAME=second copy\n"
              "\n"
              "[FTP_SETTING]\n"
              "FTPPort=2121\n");
    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"MES_TORVANEL"_s);
}

TEST_F(ProfileFileTest, AddsANewKeyAfterTheLastKeyOfItsSection) {
    // The new line must follow DBPWD directly, not stand just above the next header; otherwise the
    // blank line and the "; ftp" comment would end up inside the wrong section. A section without
    // keys takes the line right under its header.
    write(
        "[DB_SETTING]\r\n"
        "DBUSER=mes\r\n"
        "; password below is set by the installer\r\n"
        "DBPWD=secret\r\n"
        "\r\n"
        "; ftp\r\n"
        "[FTP_SETTING]\r\n"
        "[EMPTY]\r\n");

    ASSERT_TRUE(set(u"db_setting"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
    ASSERT_TRUE(set(u"FTP_SETTING"_s, u"FTPPort"_s, u"21"_s));

    EXPECT_EQ(bytes(),
              "[DB_SETTING]\r\n"
              "DBUSER=mes\r\n"
              "; password below is set by the installer\r\n"
              "DBPWD=secret\r\n"
              "DBNAME=MES_TORVANEL\r\n"
              "\r\n"
              "; ftp\r\n"
              "[FTP_SETTING]\r\n"
              "FTPPort=21\r\n"
              "[EMPTY]\r\n");
}

TEST_F(ProfileFileTest, AppendsANewSectionAtTheEnd) {
    // One blank line separates the new section from what stands before it: none is put into an
    // empty file, an unfinished last line is ended first, and a blank line already there is not
    // doubled.
    struct Case {
        QByteArray before, after;
    } cases[] = {
        {"", "[FTP_SETTING]\r\nFTPPort=21\r\n"},
        {"[A]\nx=1", "[A]\nx=1\r\n\r\n[FTP_SETTING]\r\nFTPPort=21\r\n"},
        {"[A]\r\nx=1\r\n\r\n", "[A]\r\nx=1\r\n\r\n[FTP_SETTING]\r\nFTPPort=21\r\n"},
    };
    for (const Case& c : cases) {
        write(c.before);
        ASSERT_TRUE(set(u"FTP_SETTING"_s, u"FTPPort"_s, u"21"_s));
        EXPECT_EQ(bytes(), c.after) << c.before.constData();
    }
}

// Installers and people leave bytes the system's encoding cannot decode (a comment written in the Korean code page
// on a UTF-8 system, a password with arbitrary bytes). A write must not pass them through a decoder: every line
// it does not change keeps its bytes and its line end.
TEST_F(ProfileFileTest, LinesAWriteDoesNotChangeKeepTheirBytes) {
    // The literal is split before the "1" because a hex escape takes in every hex digit that
    // follows it.
    const QByteArray comment =
        "; \xC1\xA6"
        "1\xB0\xF8\xC0\xE5 \xC7\xC1\xB7\xB9\xBD\xBA \xB6\xF3\xC0\xCE\n";
    // The byte FF never occurs in valid UTF-8, so decoding and encoding this password again on
    // such a system would change it. The last line has no line end, which the third and fourth
    // cases depend on.
    const QByteArray before = comment +
                              "[DB_SETTING]\n"
                              "DBNAME=OTHER\r\n"
                              "DBPWD=p\xFF\x80w\xC1\n"
                              "\n"
                              "[FTP_SETTING]\n"
                              "FTPServer=\xB0\xF8\xC0\xE5";
    // The cases take the four ways a write can go: replace a key, add one in the middle, add one
    // after the unfinished last line, and append a section. In the third the old last line gains a
    // CRLF, without which the new key would run into its value.
    struct Case {
        QString section, key;
        QByteArray after;
    } cases[] = {
        {u"DB_SETTING"_s, u"DBNAME"_s,
         comment + "[DB_SETTING]\nDBNAME=new\r\nDBPWD=p\xFF\x80w\xC1\n\n[FTP_SETTING]\nFTPServer=\xB0\xF8\xC0\xE5"},
        {u"DB_SETTING"_s, u"DBUSER"_s,
         comment + "[DB_SETTING]\nDBNAME=OTHER\r\nDBPWD=p\xFF\x80w\xC1\nDBUSER=new\r\n\n[FTP_SETTING]\nFTPServer="
                   "\xB0\xF8\xC0\xE5"},
        {u"FTP_SETTING"_s, u"FTPPort"_s,
         comment + "[DB_SETTING]\nDBNAME=OTHER\r\nDBPWD=p\xFF\x80w\xC1\n\n[FTP_SETTING]\nFTPServer="
                   "\xB0\xF8\xC0\xE5\r\nFTPPort=new\r\n"},
        {u"WORK_INFO"_s, u"WorkCd"_s, before + "\r\n\r\n[WORK_INFO]\r\nWorkCd=new\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Every round starts from the same bytes, so one case's change does not carry over into
        // the next.
        write(before);
        ASSERT_TRUE(set(c.section, c.key, u"new"_s));
        EXPECT_EQ(bytes(), c.after);
    }
}

// A last line without a line end whose value stops inside a character: it reads the same once a write has put
// a line after it, so a write never seems to change a value it did not touch.
TEST_F(ProfileFileTest, AValueCutInsideACharacterReadsTheSameAfterALineFollowsIt) {
    // In UTF-8 the byte ED opens a three-byte character. Here the file ends right after it, and
    // once the write is done a carriage return follows instead, two situations a decoder could
    // treat differently.
    write("[FTP_SETTING]\r\nFTPServer=ftp\xED");
    const QString before = read(u"FTP_SETTING"_s, u"FTPServer"_s);
    EXPECT_TRUE(before.startsWith(u"ftp"_s));
    EXPECT_GT(before.size(), 3) << "the broken character is not dropped";

    ASSERT_TRUE(set(u"FTP_SETTING"_s, u"FTPPort"_s, u"21"_s));
    EXPECT_EQ(bytes(), "[FTP_SETTING]\r\nFTPServer=ftp\xED\r\nFTPPort=21\r\n");
    EXPECT_EQ(read(u"FTP_SETTING"_s, u"FTPServer"_s), before);
}

TEST_F(ProfileFileTest, ACreatedFileIsPrivateAndAnExistingFileKeepsItsPermissions) {
    ASSERT_TRUE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
    EXPECT_EQ(ModeOf(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Wider than the owner-only mode of a new file, so a rewrite that fell back to that mode would
    // be noticed.
    const auto shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path(), shared));
    ASSERT_TRUE(set(u"DB_SETTING"_s, u"DBUSER"_s, u"mes"_s));
    EXPECT_EQ(ModeOf(path()), shared);
}

// The replacing file is made by the terminal's account; a conf.ini the installation gave to the operators' group
// must not pass to that account's own group with its group-read right.
TEST_F(ProfileFileTest, ARewrittenFileKeepsItsGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file a group it is not in";
    constexpr gid_t kOtherGroup = 65534;
    ASSERT_TRUE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
    const auto grouped = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), grouped));
    // An owner of -1 leaves the owner alone and changes only the group.
    ASSERT_EQ(chown(QFile::encodeName(path()).constData(), uid_t(-1), kOtherGroup), 0);
    ASSERT_TRUE(set(u"DB_SETTING"_s, u"DBUSER"_s, u"mes"_s));
    EXPECT_EQ(QFileInfo(path()).groupId(), kOtherGroup);
    EXPECT_EQ(ModeOf(path()), grouped);
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadGivesDefaultsAndIsNeverOverwritten) {
    QByteArray oversized = "[DB_SETTING]\r\nDBNAME=big\r\n";
    // The key stands within the first 26 bytes, so reading DEFAULT shows that a file over the
    // limit is rejected whole, not read up to the limit. A write must keep the lines it does not
    // change, which it cannot do for a file it did not read.
    oversized.append(kMaxProfileFileSize, ';');
    write(oversized);
    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"DEFAULT"_s);
    EXPECT_FALSE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
    EXPECT_EQ(bytes(), oversized);

    // A folder where the file should be cannot be opened as a file.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"conf.ini"_s));
    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"DEFAULT"_s);
    // A missing file is created by set(), but something that exists and cannot be opened makes the
    // write fail.
    EXPECT_FALSE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
}

TEST_F(ProfileFileTest, AFileJustWithinTheLimitIsStillRead) {
    QByteArray atLimit = "[DB_SETTING]\r\nDBNAME=fits\r\n";
    // Fills up to exactly kMaxProfileFileSize bytes: the limit itself still counts as readable.
    atLimit.append(kMaxProfileFileSize - atLimit.size(), ';');
    write(atLimit);
    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"fits"_s);
}

TEST_F(ProfileFileTest, BinaryGarbageReadsAsDefaultsWithoutHarm) {
    QByteArray garbage;
    // 37 is odd, so 256 steps go through every byte value once; the 4096 bytes hold each of them
    // 16 times, line ends, brackets, equals signs and nulls included.
    for (int i = 0; i < 4096; ++i) garbage.append(char((i * 37 + 11) % 256));
    garbage.append(QByteArray(64, '\0'));
    write(garbage);

    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"DEFAULT"_s);
    EXPECT_TRUE(set(u"DB_SETTING"_s, u"DBNAME"_s, u"MES_TORVANEL"_s));
    EXPECT_EQ(read(u"DB_SETTING"_s, u"DBNAME"_s), u"MES_TORVANEL"_s);
}

// Each of these would read back as something else: a line break starts a new section, "]" ends the
// section name early, "=" splits the key, a leading semicolon makes a comment, and a blank key has
// nothing left once trimmed.
TEST_F(ProfileFileTest, RefusesNamesAndValuesThatWouldBreakTheLineFormat) {
    write("[A]\r\nx=1\r\n");
    EXPECT_FALSE(set(u"A"_s, u"x"_s, u"1\r\n[DB_SETTING]"_s));
    EXPECT_FALSE(set(u"A]"_s, u"x"_s, u"1"_s));
    EXPECT_FALSE(set(u"A"_s, u"x=y"_s, u"1"_s));
    EXPECT_FALSE(set(u"A"_s, u";x"_s, u"1"_s));
    EXPECT_FALSE(set(u"A"_s, u" "_s, u"1"_s));
    EXPECT_EQ(bytes(), "[A]\r\nx=1\r\n");
}

TEST_F(ProfileFileTest, KoreanTextIsKeptInTheSystemEncoding) {
    const QString value = u"제1공장 프레스 라인"_s;
    ASSERT_TRUE(set(u"WORK_INFO"_s, u"WorkCd"_s, value));

    // The expected bytes depend on the system's encoding, so they are made with ToLocalText and
    // not spelled out.
    EXPECT_EQ(bytes(), ToLocalText(u"[WORK_INFO]\r\nWorkCd="_s + value + u"\r\n"_s));
    EXPECT_EQ(read(u"WORK_INFO"_s, u"WorkCd"_s), value);
}

}  // namespace

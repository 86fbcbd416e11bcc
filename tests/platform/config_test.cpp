/*
 * Tests how the terminal's settings file is filled at start and read into the configuration.
 * WriteConfigDefaults puts the installation's values into conf.ini, LoadConfig then reads the file
 * into the process-wide Config(), and ReadConfig reads a given file and returns the values. Each
 * test that uses a file works in a temporary folder of its own and compares raw bytes, because the
 * start has to leave the lines it does not set exactly as they were. Calling the write before the
 * load matters: the values just written are the ones to be read back.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cstddef>

#include "platform/config.h"
#include "platform/local_text.h"
#include "platform/profile_file.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// Bytes of a literal that holds NUL characters, without the terminating one.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    // N counts the terminating zero, hence N - 1. The length must be passed, because a QByteArray
    // built from the pointer alone would end at the first NUL.
    return QByteArray(text, N - 1);
}

QString ConfPath(const TempAppFolder& folder) {
    return folder.file(u"conf.ini"_s);
}

// What reading gives when the file supplies nothing. These are not the installation's values: the
// port is 0 here and becomes 21 only once WriteConfigDefaults has put it in the file.
void ExpectFileDefaults(const TerminalConfig& config) {
    // Catalog and user fall back to the word "None", while the other texts fall back to an empty
    // string.
    EXPECT_EQ(config.DBNAME, u"None"_s);
    EXPECT_EQ(config.DBUSER, u"None"_s);
    for (const QString& value :
         {config.DBPWD, config.COMGB, config.WorkCd, config.IMIP, config.FTPServer, config.FTPUser, config.FTPPass,
          config.UpdateUrl, config.SupportUrl, config.SharePath, config.ShareUser, config.SharePass}) {
        EXPECT_EQ(value, QString());
    }
    EXPECT_EQ(config.FTPPort, 0);
}

TEST(Config, AFreshFolderGetsAPrivateFileWithTheInstallationValues) {
    TempAppFolder folder;

    WriteConfigDefaults();
    LoadConfig();

    // Only two values are written, each under its own section, with a blank line between the
    // sections and CRLF line ends.
    EXPECT_EQ(ReadFileBytes(ConfPath(folder)),
              "[DB_SETTING]\r\nDBNAME=MES_TORVANEL\r\n\r\n[FTP_SETTING]\r\nFTPPort=21\r\n");
    // Qt reports the current user's access next to the owner's. The user bits are masked out so
    // that only the file's own mode is compared: read and write for the owner, nothing for group
    // or others.
    const auto mode =
        QFile::permissions(ConfPath(folder)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const TerminalConfig& config = Config();
    EXPECT_EQ(config.DBNAME, u"MES_TORVANEL"_s);
    // The user is not among the values written at the start, so it keeps the fallback of a missing
    // key.
    EXPECT_EQ(config.DBUSER, u"None"_s);
    EXPECT_EQ(config.DBPWD, QString());
    EXPECT_EQ(config.IMIP, QString());
    EXPECT_EQ(config.FTPPort, 21);
}

TEST(Config, StartOverwritesTheCatalogAndKeepsTheInstallersSettings) {
    TempAppFolder folder;
    // Section and key names are in mixed case, and the values carry spaces, a tab and quotes, to
    // show that names match in any case and values are cleaned when read.
    const QByteArray installed =
        "; written by the installer\r\n"
        "[db_setting]\r\n"
        "dbname = OTHER_CATALOG\r\n"
        "DBUSER =  mes_user  \r\n"
        "DBPWD=\" p@ss word \"\r\n"
        "IMIP=\t192.168.10.5,1433\r\n"
        "COMGB=1\r\n"
        "\r\n"
        "[WORK_INFO]\r\n"
        "WorkCd=W01\r\n"
        "\r\n"
        "[Ftp_Setting]\r\n"
        "FTPServer=ftp.plant.local\r\n"
        "ftpport=2121\r\n"
        "FTPUser=ftp\r\n"
        "FTPPass=ftp-secret\r\n"
        "\r\n"
        "[UPDATE_SETTING]\r\n"
        "UpdateUrl=http://update.plant.local/panel/\r\n"
        "SupportUrl=http://update.plant.local/files/\r\n"
        "\r\n"
        "[SHARE_SETTING]\r\n"
        "SharePath=\\\\fileserver\\inspection\r\n"
        "ShareUser=inspector\r\n"
        "SharePass=share-secret\r\n";
    WriteFileBytes(ConfPath(folder), installed);

    WriteConfigDefaults();
    LoadConfig();

    // Exactly two lines may differ. The key keeps the spelling it has in the file, "dbname", but
    // the spaces around its equals sign go. The port is overwritten as well as the catalog.
    QByteArray expected = installed;
    expected.replace("dbname = OTHER_CATALOG", "dbname=MES_TORVANEL");
    expected.replace("ftpport=2121", "ftpport=21");
    EXPECT_EQ(ReadFileBytes(ConfPath(folder)), expected);

    const TerminalConfig& config = Config();
    EXPECT_EQ(config.DBNAME, u"MES_TORVANEL"_s);
    EXPECT_EQ(config.DBUSER, u"mes_user"_s);
    // The quotes go, and so do the spaces just inside them; the space in the middle stays.
    EXPECT_EQ(config.DBPWD, u"p@ss word"_s);
    EXPECT_EQ(config.IMIP, u"192.168.10.5,1433"_s);
    EXPECT_EQ(config.COMGB, u"1"_s);
    EXPECT_EQ(config.WorkCd, u"W01"_s);
    EXPECT_EQ(config.FTPServer, u"ftp.plant.local"_s);
    EXPECT_EQ(config.FTPPort, 21);
    EXPECT_EQ(config.FTPUser, u"ftp"_s);
    EXPECT_EQ(config.FTPPass, u"ftp-secret"_s);
    EXPECT_EQ(config.UpdateUrl, u"http://update.plant.local/panel/"_s);
    EXPECT_EQ(config.SupportUrl, u"http://update.plant.local/files/"_s);
    EXPECT_EQ(config.SharePath, u"\\\\fileserver\\inspection"_s);
    EXPECT_EQ(config.ShareUser, u"inspector"_s);
    EXPECT_EQ(config.SharePass, u"share-secret"_s);
}

// A PostgreSQL installation names its database; the start leaves that line alone and still writes the FTP port.
TEST(Config, StartKeepsTheDatabaseAPostgresInstallationNames) {
    TempAppFolder folder;
    const QByteArray installed = "[DB_SETTING]\r\nDBTYPE=postgresql\r\nDBNAME=plant_east\r\n";
    WriteFileBytes(ConfPath(folder), installed);

    WriteConfigDefaults();
    LoadConfig();

    // The database line is untouched. The FTP section did not exist, so it is added at the end
    // after a blank line.
    EXPECT_EQ(ReadFileBytes(ConfPath(folder)), installed + "\r\n[FTP_SETTING]\r\nFTPPort=21\r\n");
    EXPECT_EQ(Config().DBNAME, u"plant_east"_s);
    EXPECT_EQ(WithConfigDefaults(Config()).DBNAME, u"plant_east"_s);
    // The same values with another database type: the name in DBNAME is now replaced, so the type
    // decides and not whether a name is present.
    TerminalConfig sqlServer = Config();
    sqlServer.DBTYPE = u"MSSQL"_s;
    EXPECT_EQ(WithConfigDefaults(sqlServer).DBNAME, kInstallationDbName);
}

// The start writes two values into a file the installer owns; the password and a comment in the Korean code page
// (neither of them valid UTF-8) must come through byte for byte, line ends included.
TEST(Config, StartKeepsTheBytesOfEveryLineItDoesNotSet) {
    TempAppFolder folder;
    const QByteArray comment =
        "; \xC1\xA6"
        "1\xB0\xF8\xC0\xE5 \xC7\xC1\xB7\xB9\xBD\xBA \xB6\xF3\xC0\xCE\n";
    // The lines end in LF, and the last one has no line end at all.
    const QByteArray installed = comment +
                                 "[DB_SETTING]\n"
                                 "DBNAME=OTHER_CATALOG\n"
                                 "DBUSER=mes\n"
                                 "DBPWD=\xFF\x80pw\x80\n"
                                 "[FTP_SETTING]\n"
                                 "FTPServer=ftp.plant.local";
    WriteFileBytes(ConfPath(folder), installed);

    WriteConfigDefaults();

    // Lines that are set get CRLF, the others keep their LF. The unfinished last line is ended
    // first, or FTPPort would be joined to the server's name. The key goes into the section
    // already there, so no blank line is added.
    EXPECT_EQ(ReadFileBytes(ConfPath(folder)), comment +
                                                   "[DB_SETTING]\n"
                                                   "DBNAME=MES_TORVANEL\r\n"
                                                   "DBUSER=mes\n"
                                                   "DBPWD=\xFF\x80pw\x80\n"
                                                   "[FTP_SETTING]\n"
                                                   "FTPServer=ftp.plant.local\r\n"
                                                   "FTPPort=21\r\n");
}

TEST(Config, ValuesAreCleanedOfNulsAndCutTo254Characters) {
    TempAppFolder folder;
    const QByteArray longUser(300, 'u');
    // One NUL stands inside a value, one after a trailing space and one before a leading space.
    WriteFileBytes(ConfPath(folder), QByteArray("[DB_SETTING]\r\nDBUSER=") + longUser +
                                         Bytes("\r\nDBPWD=pa\0ss \0\r\nIMIP=\0 10.0.0.9,1433\r\n"));

    const TerminalConfig config = ReadConfig(ConfPath(folder));

    // 300 characters go in and the first 254 come out.
    EXPECT_EQ(config.DBUSER, QString(254, u'u'));
    // NULs have to go before the spaces are trimmed. The text ends in a space and a NUL, so
    // trimming first would stop at the NUL and leave "pass " with its space.
    EXPECT_EQ(config.DBPWD, u"pass"_s);
    EXPECT_EQ(config.IMIP, u"10.0.0.9,1433"_s);
}

TEST(Config, FtpPortIsZeroWhenNotANumber) {
    TempAppFolder folder;
    // The whole text has to be a number once the spaces around it are gone: "21x" gives 0, not 21.
    // 2147483648 is one above the 32-bit maximum and gives 0 too, while -1 is passed on as it is.
    const struct {
        const char* text;
        qint32 port;
    } cases[] = {{"21", 21}, {"  990 ", 990}, {"-1", -1}, {"abc", 0}, {"21x", 0}, {"", 0}, {"2147483648", 0}};
    for (const auto& c : cases) {
        WriteFileBytes(ConfPath(folder), QByteArray("[FTP_SETTING]\r\nFTPPort=") + c.text + "\r\n");
        EXPECT_EQ(ReadConfig(ConfPath(folder)).FTPPort, c.port) << c.text;
    }
}

TEST(Config, AnUnusableFileGivesTheDefaults) {
    TempAppFolder folder;
    // Here the NULs stand in the section's header and in front of the key, not in a value, and
    // DBNAME=x must not be picked up.
    QByteArray withNuls = Bytes("[DB_SETTING\0]\r\n\0DBNAME=x\r\n");
    withNuls.append(QByteArray(512, '\0'));
    QByteArray oversized = "[DB_SETTING]\r\nDBNAME=x\r\nDBUSER=y\r\n";
    // The padding alone is as large as the limit, so the lines before it take the file over. They
    // are well formed, which shows that a file too large is ignored whole and not read in part.
    oversized.append(kMaxProfileFileSize, ' ');

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", {}}, {"binary with NULs", withNuls}, {"oversized", oversized}};
    // Nothing has been written to the folder yet, so this first read is the case of a missing
    // file.
    ExpectFileDefaults(ReadConfig(ConfPath(folder)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(ConfPath(folder), c.bytes);
        ExpectFileDefaults(ReadConfig(ConfPath(folder)));
    }
}

TEST(Config, KoreanValuesRoundTrip) {
    TempAppFolder folder;
    const QString workCenter = u"프레스 2라인 (야간)"_s;
    // The two leading spaces are written on purpose; the value read back below no longer has them.
    ASSERT_TRUE(WriteProfileString(ConfPath(folder), u"WORK_INFO"_s, u"WorkCd"_s, u"  "_s + workCenter));
    // Compares with the encoded bytes, since a round trip alone would also succeed if the write
    // and the read shared a wrong encoding.
    EXPECT_TRUE(ReadFileBytes(ConfPath(folder)).contains(ToLocalText(workCenter)));

    EXPECT_EQ(ReadConfig(ConfPath(folder)).WorkCd, workCenter);
}

// No file is involved: Config() has to return what was set, so other tests can choose their values
// without a conf.ini.
TEST(Config, TestsCanSetTheProcessWideValues) {
    TerminalConfig config;
    config.DBNAME = u"TEST_CATALOG"_s;
    config.FTPPort = 7;
    SetConfigForTests(config);

    EXPECT_EQ(Config().DBNAME, u"TEST_CATALOG"_s);
    EXPECT_EQ(Config().FTPPort, 7);
}

}  // namespace

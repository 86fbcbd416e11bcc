/*
 * Runs a downloader against a local HTTP server whose answers each test scripts, and checks both
 * what the object reports and what is left on disk. The usual path is to serve a response, point
 * Url at it, call GetFileInformation() to learn existence and size, then call DownLoadFile() to
 * write the target. The tests expect a download that is refused, cut short or without a usable
 * length to leave the directory as it was. FetchUrlText and JoinUrl are free functions and are
 * tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include "runtime/downloader.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

// The pattern repeats every 251 bytes, which does not divide 1024, so chunks that are lost,
// doubled or swapped change the contents. For example, byte 1024 is 20 (1024 - 4 * 251), not 0 as
// at the start of the body.
QByteArray bodyOf(int size) {
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i) body[i] = char(i % 251);
    return body;
}

// A port on 127.0.0.1 that nobody listens on.
QString unreachableUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port has to be read before close(), because a server that is not listening reports port
    // 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1/file.bin"_s.arg(port);
}

// Each test gets a fixture of its own, so the server, the directory and the downloader's state
// start fresh. Within a test that loops over cases they are shared, and what one case leaves
// behind is seen by the next.
class DownLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An upper bound for tests that expect an answer; those that have to run into the timeout
        // set a shorter one.
        dn.TransferTimeoutMs = 3000;
        dn.SaveLocation = target();
    }
    QString target() const { return dir.filePath(u"target.bin"_s); }
    // Hidden files are listed too, so a temporary file with a leading dot cannot go unnoticed.
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    HttpTestServer server;
    QTemporaryDir dir;
    DownLoad dn;
};

TEST_F(DownLoadTest, OnlyATwoHundredAnswerIsAFileToDownload) {
    struct Case {
        int status;
        bool exists;
        // The expected FileSize(); 0 also marks the cases where DownLoadFile() has to refuse.
        qint32 size;
    };
    const QList<Case> cases = {
        {200, true, 2500}, {206, true, 2500}, {401, true, 0}, {403, true, 0},
        {404, false, 0},   {500, true, 0},    {304, true, 0},
    };
    // The same downloader goes through the cases in order, so 401 right after 206 also shows that
    // the size falls back from 2500 to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.serve("/file.bin", Answer(c.status, bodyOf(2500)));
        dn.Url = server.url(u"/file.bin"_s);
        // Even a 404 or a 500 counts as information obtained: the call succeeds, and the status
        // shows only in FileExists() and FileSize().
        ASSERT_TRUE(dn.GetFileInformation());
        EXPECT_EQ(dn.FileExists(), c.exists);
        EXPECT_EQ(dn.FileSize(), c.size);
        if (c.size == 0) {
            EXPECT_FALSE(dn.DownLoadFile());
            EXPECT_TRUE(filesInDir().isEmpty()) << "nothing is written for a refused file";
        }
        QFile::remove(target());
    }
}

TEST_F(DownLoadTest, BodyReadInChunksReplacesAnExistingFileWhole) {
    // The old file is longer than the new one on purpose: overwriting it in place without
    // truncation would leave 1500 'x' bytes after the 2500 new ones.
    WriteFileBytes(target(), QByteArray(4000, 'x'));
    server.serve("/file.bin", Answer(200, bodyOf(2500)));
    dn.Url = server.url(u"/file.bin"_s);
    // Smaller than the body and no divisor of it: 2500 is 1024 + 1024 + 452, so the last piece is
    // a partial chunk.
    dn.CHUNK = 1024;

    ASSERT_TRUE(dn.GetFileInformation());
    ASSERT_EQ(dn.FileSize(), 2500);
    EXPECT_TRUE(dn.DownLoadFile());
    EXPECT_EQ(ReadFileBytes(target()), bodyOf(2500));
    EXPECT_EQ(filesInDir(), QStringList{u"target.bin"_s});
    EXPECT_FALSE(dn.DownLoadFile()) << "the body is written once; a second call sends nothing";
}

TEST_F(DownLoadTest, RedirectIsJudgedByItsFinalAnswer) {
    HttpTestServer::Response moved = Answer(302);
    moved.headers = {{"Location", "/new.bin"}};
    server.serve("/old.bin", moved);
    server.serve("/new.bin", Answer(200, bodyOf(1500)));
    dn.Url = server.url(u"/old.bin"_s);

    ASSERT_TRUE(dn.GetFileInformation());
    // 1500 is the size of the body behind /new.bin, so the redirect has been followed by the time
    // the information call returns.
    EXPECT_EQ(dn.FileSize(), 1500);
    EXPECT_TRUE(dn.DownLoadFile());
    EXPECT_EQ(ReadFileBytes(target()), bodyOf(1500));
}

TEST_F(DownLoadTest, BodyThatDoesNotArriveWholeLeavesTheOldFileUntouched) {
    struct Case {
        const char* name;
        std::optional<QByteArray> contentLength;
        // How many body bytes are sent before the server stops: 1000 of 2500 in the cases that set
        // it.
        std::optional<qint64> sendOnly;
        bool keepOpen;
    };
    const QList<Case> cases = {
        {"connection closed mid-body", std::nullopt, 1000, false},
        {"more announced than sent", QByteArray("3000"), std::nullopt, false},
        {"server stalls mid-body", std::nullopt, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(target(), "old contents");
        HttpTestServer::Response response = Answer(200, bodyOf(2500));
        response.contentLength = c.contentLength;
        response.sendOnly = c.sendOnly;
        response.keepOpen = c.keepOpen;
        server.serve("/file.bin", response);
        dn.Url = server.url(u"/file.bin"_s);
        // The stalled case can end only by this timeout, so it is kept short.
        dn.TransferTimeoutMs = 500;

        // The headers arrive intact in all three cases, so asking for information succeeds and the
        // failure shows only while the body is read.
        ASSERT_TRUE(dn.GetFileInformation());
        EXPECT_GT(dn.FileSize(), 0);
        EXPECT_FALSE(dn.DownLoadFile());
        EXPECT_EQ(ReadFileBytes(target()), "old contents");
        EXPECT_EQ(filesInDir(), QStringList{u"target.bin"_s}) << "no temporary file stays behind";
    }
}

TEST_F(DownLoadTest, AnswerWithoutAUsableLengthIsAFailure) {
    // A negative length is no size, and 99999999999 is above 2147483647, the most a signed 32-bit
    // size can hold.
    for (const QByteArray& length : {QByteArray(), QByteArray("-5"), QByteArray("99999999999")}) {
        SCOPED_TRACE(length.toStdString());
        HttpTestServer::Response response = Answer(200, bodyOf(100));
        response.contentLength = length;
        server.serve("/file.bin", response);
        dn.Url = server.url(u"/file.bin"_s);
        EXPECT_FALSE(dn.GetFileInformation());
        EXPECT_EQ(dn.FileSize(), 0);
        EXPECT_FALSE(dn.DownLoadFile());
        EXPECT_TRUE(filesInDir().isEmpty());
    }
}

TEST_F(DownLoadTest, FailedRequestForgetsTheSizeOfTheFileBefore) {
    server.serve("/file.bin", Answer(200, bodyOf(2500)));
    dn.Url = server.url(u"/file.bin"_s);
    ASSERT_TRUE(dn.GetFileInformation());
    ASSERT_EQ(dn.FileSize(), 2500);

    // The address changes on the same object, so a size of 2500 kept from the first answer would
    // show up here as a stale value.
    dn.Url = unreachableUrl();
    EXPECT_FALSE(dn.GetFileInformation());
    EXPECT_EQ(dn.FileSize(), 0);
    EXPECT_FALSE(dn.FileExists());
    EXPECT_FALSE(dn.DownLoadFile());
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(DownLoadTest, SilentServerIsGivenUpAfterTheTimeout) {
    HttpTestServer::Response silent;
    silent.silent = true;
    server.serve("/file.bin", silent);
    dn.Url = server.url(u"/file.bin"_s);
    dn.TransferTimeoutMs = 300;

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(dn.GetFileInformation());
    // The limit is far above the 300 ms timeout to allow for a slow machine, yet still catches a
    // wait that ignores the timeout.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(FetchUrlText(dn.Url, 300).has_value());
    // The clock is not restarted, so this limit covers both calls together.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(FetchUrlText, OnlyATwoHundredAnswerGivesItsText) {
    HttpTestServer server;
    server.serve("/v.txt", Answer(200, "1.02\r\n"));
    server.serve("/gone.txt", Answer(404, "<html>not found</html>"));
    // The error body looks like a usable answer, so only the status can tell the caller to drop
    // it.
    server.serve("/error.txt", Answer(500, "1.99"));
    // The text comes back byte for byte, with its line ending; trimming is left to the caller.
    EXPECT_EQ(FetchUrlText(server.url(u"/v.txt"_s), 3000), QByteArray("1.02\r\n"));
    EXPECT_FALSE(FetchUrlText(server.url(u"/gone.txt"_s), 3000).has_value());
    EXPECT_FALSE(FetchUrlText(server.url(u"/error.txt"_s), 3000).has_value());
    EXPECT_FALSE(FetchUrlText(unreachableUrl(), 3000).has_value());
}

TEST(JoinUrl, EncodesEachPartOfTheFileName) {
    // The cases cover a base with and without a trailing slash, spaces around the base, and a
    // slash inside the name that stays a separator. Other characters are percent-encoded as UTF-8,
    // so 바 becomes %EB%B0%94. An unencoded # or ? would end the path and start a fragment or a
    // query.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {u"http://upd.plant.local"_s, u"V100020_.TTF"_s, u"http://upd.plant.local/V100020_.TTF"_s},
        {u"http://upd.plant.local/panel/"_s, u"Torvanel/Panel_Torvanel_version.txt"_s,
         u"http://upd.plant.local/panel/Torvanel/Panel_Torvanel_version.txt"_s},
        {u" http://upd.plant.local/support "_s, u"바코드.xls"_s,
         u"http://upd.plant.local/support/%EB%B0%94%EC%BD%94%EB%93%9C.xls"_s},
        {u"http://upd.plant.local"_s, u"a b#1?.xls"_s, u"http://upd.plant.local/a%20b%231%3F.xls"_s},
    };
    for (const auto& [base, name, expected] : cases) EXPECT_EQ(JoinUrl(base, name), expected);
}

}  // namespace

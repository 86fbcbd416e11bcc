/*
 * Exercises the two-step file download, the one-shot text fetch and the joining of addresses
 * against a local HTTP server that can be told to answer badly. A download test sets Url, calls
 * GetFileInformation() to get the answer's status and size, then DownLoadFile() to bring the body
 * into SaveLocation. The second call depends on the first: it fails when the first found no usable
 * file. After a failure the tests look at the target folder as well as the result, since an old
 * file must survive and no partial one may remain.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/http_test_server.h"
#include "support/test_support.h"
#include "updates/downloader.h"

using namespace Qt::StringLiterals;

namespace {

// Byte i is i % 251, so byte 250 is followed by 0 again. The period does not divide a 1024-byte
// chunk (byte 1024 is 20, not 0), so a chunk that is lost, repeated or swapped changes the
// comparison.
QByteArray bodyOf(int size) {
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i) body[i] = char(i % 251);
    return body;
}

// A port on 127.0.0.1 that nobody listens on.
QString unreachableUrl() {
    // Listening without a port number lets the system pick a free one. The port is read before
    // close(), because a closed QTcpServer reports 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1/file.bin"_s.arg(port);
}

// GoogleTest builds a new fixture for each test, so limits changed on dn do not reach the next
// test. Within one test the loops reuse the same dn, and settings stay until they are overwritten.
class DownLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dn.TransferTimeoutMs = 3000;
        dn.SaveLocation = target();
    }
    QString target() const { return dir.filePath(u"target.bin"_s); }
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be noticed.
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    HttpTestServer server;
    QTemporaryDir dir;
    Downloader dn;
};

TEST_F(DownLoadTest, OnlyATwoHundredAnswerIsAFileToDownload) {
    struct Case {
        int status;
        bool exists;
        qint32 size;
    };
    // Any status makes GetFileInformation() succeed, because the server did answer. Among these
    // cases 404 alone means the file does not exist, and a size is given for 200 and 206 only: a
    // 500 with 2500 bytes of body still counts as size 0.
    const QList<Case> cases = {
        {200, true, 2500}, {206, true, 2500}, {401, true, 0}, {403, true, 0},
        {404, false, 0},   {500, true, 0},    {304, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.serve("/file.bin", Answer(c.status, bodyOf(2500)));
        dn.Url = server.url(u"/file.bin"_s);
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
    // The old file is longer than the new one: written over without being cut, it would keep 1500
    // trailing x bytes.
    WriteFileBytes(target(), QByteArray(4000, 'x'));
    server.serve("/file.bin", Answer(200, bodyOf(2500)));
    dn.Url = server.url(u"/file.bin"_s);
    // 2500 bytes in chunks of 1024 make two full chunks and a last one of 452, so the short final
    // read is covered as well.
    dn.CHUNK = 1024;

    ASSERT_TRUE(dn.GetFileInformation());
    ASSERT_EQ(dn.FileSize(), 2500);
    EXPECT_TRUE(dn.DownLoadFile());
    EXPECT_EQ(ReadFileBytes(target()), bodyOf(2500));
    EXPECT_EQ(filesInDir(), QStringList{u"target.bin"_s});
    EXPECT_FALSE(dn.DownLoadFile()) << "the body is written once; a second call sends nothing";
}

// The 302 has no size of its own to offer; the 1500 bytes can only come from /new.bin, reached
// through a Location without a host.
TEST_F(DownLoadTest, RedirectIsJudgedByItsFinalAnswer) {
    HttpTestServer::Response moved = Answer(302);
    moved.headers = {{"Location", "/new.bin"}};
    server.serve("/old.bin", moved);
    server.serve("/new.bin", Answer(200, bodyOf(1500)));
    dn.Url = server.url(u"/old.bin"_s);

    ASSERT_TRUE(dn.GetFileInformation());
    EXPECT_EQ(dn.FileSize(), 1500);
    EXPECT_TRUE(dn.DownLoadFile());
    EXPECT_EQ(ReadFileBytes(target()), bodyOf(1500));
}

TEST_F(DownLoadTest, BodyThatDoesNotArriveWholeLeavesTheOldFileUntouched) {
    struct Case {
        const char* name;
        std::optional<QByteArray> contentLength;
        std::optional<qint64> sendOnly;
        bool keepOpen;
    };
    // With contentLength unset the body's real size, 2500, is announced, so sending 1000 leaves
    // 1500 missing. The second case sends all 2500 but announces 3000.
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
        dn.TransferTimeoutMs = 500;

        // The head arrives intact in all three cases, so this step succeeds and the failure shows
        // in DownLoadFile().
        ASSERT_TRUE(dn.GetFileInformation());
        EXPECT_GT(dn.FileSize(), 0);
        EXPECT_FALSE(dn.DownLoadFile());
        EXPECT_EQ(ReadFileBytes(target()), "old contents");
        EXPECT_EQ(filesInDir(), QStringList{u"target.bin"_s}) << "no temporary file stays behind";
    }
}

TEST_F(DownLoadTest, AnswerWithoutAUsableLengthIsAFailure) {
    // An empty length, a negative one, and one beyond 2147483647, the largest signed 32-bit value.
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

    // The same dn now asks a closed port. If the 2500 stayed, a caller could take it for the size
    // of the new file.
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
    EXPECT_LT(clock.elapsed(), 5000);
    // The deadline here is 60000 ms, so finishing under the limit below shows that the 300 ms of
    // silence ended the request. The clock is not restarted: 10000 covers both requests.
    EXPECT_FALSE(FetchUrlText(dn.Url, 300, 60000, 1024).has_value());
    EXPECT_LT(clock.elapsed(), 10000);
}

// The deadline bounds the whole request however steadily the server sends; the silence time-out never fires.
TEST_F(DownLoadTest, TricklingServerIsGivenUpAtTheDeadline) {
    // TransferTimeoutMs keeps the 3000 from SetUp(). The 1500 ms limit below lies under it, so the
    // deadline must be what stops the request.
    dn.DeadlineMs = 300;
    for (const bool head : {true, false}) {
        SCOPED_TRACE(head ? "head trickles" : "body trickles");
        WriteFileBytes(target(), "old contents");
        HttpTestServer::Response trickling = Answer(200, bodyOf(100));
        trickling.trickleMs = 40;
        trickling.trickleHead = head;
        server.serve("/file.bin", trickling);
        dn.Url = server.url(u"/file.bin"_s);

        QElapsedTimer clock;
        clock.start();
        // A trickling head fails already here; a trickling body lets the head through and fails in
        // DownLoadFile().
        EXPECT_EQ(dn.GetFileInformation(), !head);
        EXPECT_FALSE(dn.DownLoadFile());
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_EQ(ReadFileBytes(target()), "old contents");
        EXPECT_EQ(filesInDir(), QStringList{u"target.bin"_s});
    }
}

TEST_F(DownLoadTest, FileLargerThanAllowedIsNotFetched) {
    dn.MaxFileSize = 2500;
    // The limit is inclusive: 2500 is fetched, while 2501 is refused from its announced length,
    // before DownLoadFile() is called.
    for (const int size : {2500, 2501}) {
        SCOPED_TRACE(size);
        // The first pass leaves a downloaded file, which would make the existence check of the
        // second pass wrong.
        QFile::remove(target());
        server.serve("/file.bin", Answer(200, bodyOf(size)));
        dn.Url = server.url(u"/file.bin"_s);
        const bool allowed = size <= dn.MaxFileSize;
        EXPECT_EQ(dn.GetFileInformation(), allowed);
        EXPECT_EQ(dn.FileSize(), allowed ? size : 0);
        EXPECT_EQ(dn.DownLoadFile(), allowed);
        EXPECT_EQ(QFileInfo::exists(target()), allowed);
    }
}

// The body of what FetchUrlText() brought; nothing when it brought no answer or one without a body.
std::optional<QByteArray> BodyOf(const std::optional<UrlText>& answer) {
    return answer ? answer->body : std::nullopt;
}

// Any status is an answer, but only a 2xx answer gives its text: an error page, however long, is never read.
TEST(FetchUrlText, OnlyATwoHundredAnswerGivesItsText) {
    HttpTestServer server;
    HttpTestServer::Response moved = Answer(302);
    moved.headers = {{"Location", unreachableUrl().toUtf8()}};
    server.serve("/v.txt", Answer(200, "1.02\r\n"));
    // This page is longer than the 1024-byte cap, yet the fetch must still report 404 rather than
    // fail.
    server.serve("/gone.txt", Answer(404, "<html>not found</html>" + QByteArray(4096, ' ')));
    server.serve("/error.txt", Answer(500, "1.99"));
    server.serve("/moved.txt", moved);
    const auto fetch = [&server](const char* path) {
        return FetchUrlText(server.url(QString::fromLatin1(path)), 3000, 3000, 1024);
    };
    struct Case {
        const char* path;
        int status;
        std::optional<QByteArray> body;
    };
    const QList<Case> cases = {
        {"/v.txt", 200, QByteArray("1.02\r\n")}, {"/gone.txt", 404, std::nullopt}, {"/error.txt", 500, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<UrlText> answer = fetch(c.path);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body, c.body);
    }
    // No answer at all gives an empty optional, unlike an error status, which gives an answer with
    // an empty body.
    EXPECT_FALSE(FetchUrlText(unreachableUrl(), 3000, 3000, 1024).has_value());
    EXPECT_FALSE(fetch("/moved.txt").has_value()) << "a redirect to nowhere is no answer";
}

TEST(FetchUrlText, TextPastItsCapOrDeadlineIsAFailure) {
    HttpTestServer server;
    const auto flooding = [](qint64 bytes, const std::optional<QByteArray>& announced) {
        HttpTestServer::Response r = Answer(200, "1");
        r.flood = bytes;
        r.contentLength = announced;
        return r;
    };
    HttpTestServer::Response trickling = Answer(200, "1.02");
    trickling.trickleMs = 150;
    struct Case {
        const char* name;
        HttpTestServer::Response response;
        std::optional<QByteArray> text;
    };
    // Exactly 16 bytes pass and 17 fail, whether or not a length is announced. An announced 17
    // fails even though the 16 bytes sent would fit.
    const QList<Case> cases = {
        {"at the cap", Answer(200, QByteArray(16, '1')), QByteArray(16, '1')},
        {"at the cap, no length", flooding(16, std::nullopt), QByteArray(16, '1')},
        {"past the cap", Answer(200, QByteArray(17, '1')), std::nullopt},
        {"past the cap, no length", flooding(17, std::nullopt), std::nullopt},
        {"announced past the cap", flooding(16, QByteArray("17")), std::nullopt},
        {"slower than the deadline", trickling, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/v.txt", c.response);
        QElapsedTimer clock;
        clock.start();
        // Silence 3000 ms, deadline 400 ms, cap 16 bytes. Ending within 1500 ms rules out the
        // silence time-out as the cause.
        EXPECT_EQ(BodyOf(FetchUrlText(server.url(u"/v.txt"_s), 3000, 400, 16)), c.text);
        EXPECT_LT(clock.elapsed(), 1500);
    }
}

TEST(JoinUrl, EncodesEachPartOfTheFileName) {
    // One slash joins the parts whether or not the base ends in one, and spaces around the base
    // are dropped. A slash inside the name still separates folders, but # and ? become %23 and
    // %3F, as they would otherwise start a fragment or a query. Korean letters are encoded as
    // their UTF-8 bytes: 바 gives %EB%B0%94.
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

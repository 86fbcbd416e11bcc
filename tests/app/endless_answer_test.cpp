#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include "support/http_test_server.h"
#include "support/test_support.h"
#include "terminal_run.h"
#include "updates/update_check.h"

using namespace Qt::StringLiterals;

namespace {

// Whatever an update server sends, the terminal holds no more than this.
constexpr qint64 kMemoryBoundKib = 100 * 1024;
constexpr qint64 kWithoutEnd = std::numeric_limits<qint64>::max() / 2;

const QByteArray kVersionTarget = "/upd/Torvanel/Panel_Torvanel_version.txt";
const QByteArray kFontTarget = "/support/V100020_.TTF";
const QByteArray kTemplateTarget = "/support/%EB%B0%94%EC%BD%94%EB%93%9C.xls";

HttpTestServer::Response WithoutEnd(qint64 piece, const QByteArray& announced = {}) {
    HttpTestServer::Response response = Answer(200);
    response.flood = kWithoutEnd;
    response.floodPiece = piece;
    if (!announced.isEmpty()) response.contentLength = announced;
    return response;
}

// A terminal installation pointed at the test's update server; the program runs as a child whose peak memory the
// kernel counts.
class EndlessAnswerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileBytes(app.filePath(u"conf.ini"_s), "[UPDATE_SETTING]\r\nUpdateUrl=" + server.url(u"/upd"_s).toUtf8() +
                                                        "\r\nSupportUrl=" + server.url(u"/support"_s).toUtf8() +
                                                        "\r\n");
        WriteFileBytes(app.filePath(u"update"_s), "#!/bin/sh\necho ran > \"$(dirname \"$0\")/updater-ran\"\n");
        QFile::setPermissions(app.filePath(u"update"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        server.serve(kVersionTarget, Answer(200, "1.1"));
        server.serve(kFontTarget, Answer(200, "new font"));
        server.serve(kTemplateTarget, Answer(200, "new template"));
    }

    TerminalRun start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, elsewhere.path());
        environment.insert(u"XDG_DATA_HOME"_s, elsewhere.filePath(u"data"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Boxes go to standard error: the server box is read there.
        return RunTerminalProgram({u"--app-dir"_s, app.path(), u"--database"_s, app.filePath(u"none.db"_s),
                                   u"--screenshot"_s, elsewhere.filePath(u"list.png"_s)},
                                  environment, 90000);
    }
    QString fontPath() const { return elsewhere.filePath(u"data/fonts/"_s + kFontFileName); }

    HttpTestServer server;
    QTemporaryDir app;
    QTemporaryDir elsewhere;
};

// The version text has a cap of a few kilobytes: an answer without end, in large pieces or in many small chunks,
// ends the start with the server box at once, and the network layer never holds more than a little of it.
TEST_F(EndlessAnswerTest, VersionTextWithoutEndEndsWithTheServerBoxInLittleMemory) {
    const struct {
        const char* name;
        HttpTestServer::Response response;
    } cases[] = {
        {"large pieces", WithoutEnd(0)},
        {"small chunks", WithoutEnd(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve(kVersionTarget, c.response);
        const qint64 sentBefore = server.bytesSent(kVersionTarget);
        const TerminalRun run = start();
        ASSERT_TRUE(run.ended) << "the terminal did not end in time";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(u"[에러] 서버에 접속할 수 없습니다. 확인하여 주시기 바랍니다."_s))
            << run.output.toStdString();
        EXPECT_LT(run.peakKib, kMemoryBoundKib);
        EXPECT_LT(run.elapsedMs, kVersionDeadlineMs);
        EXPECT_LT(server.bytesSent(kVersionTarget) - sentBefore, 16 * 1024 * 1024) << "read to no end";
        std::cout << c.name << ": peak " << run.peakKib / 1024 << " MiB, " << run.elapsedMs << " ms\n";
    }
}

// A support file as large as its cap allows, from a server that would go on sending past it, fast or in small
// pieces: it is saved whole, the updater takes over, and the terminal's memory stays far below the file's size.
TEST_F(EndlessAnswerTest, SupportFilesAtTheirCapsArriveWithoutFillingTheMemory) {
    const struct {
        const char* name;
        QByteArray target;
        qint64 size;
        qint64 piece;
    } cases[] = {
        {"font in large pieces", kFontTarget, kMaxFontFileSize, 0},
        {"template in small pieces", kTemplateTarget, kMaxTemplateFileSize, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve(kFontTarget, Answer(200, "new font"));
        server.serve(kTemplateTarget, Answer(200, "new template"));
        server.serve(c.target, WithoutEnd(c.piece, QByteArray::number(c.size)));
        QFile::remove(app.filePath(u"updater-ran"_s));
        const TerminalRun run = start();
        ASSERT_TRUE(run.ended) << "the terminal did not end in time";
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QString saved = c.target == kFontTarget ? fontPath() : app.filePath(u"Excel/"_s + kTemplateFileName);
        EXPECT_EQ(QFileInfo(saved).size(), c.size);
        // The updater runs on its own once the terminal has started it.
        for (int waited = 0; waited < 5000 && !QFileInfo::exists(app.filePath(u"updater-ran"_s)); waited += 50)
            QTest::qWait(50);
        EXPECT_TRUE(QFileInfo::exists(app.filePath(u"updater-ran"_s))) << "the updater did not take over";
        EXPECT_LT(run.peakKib, kMemoryBoundKib);
        std::cout << c.name << ": peak " << run.peakKib / 1024 << " MiB, " << run.elapsedMs << " ms\n";
    }
}

}  // namespace

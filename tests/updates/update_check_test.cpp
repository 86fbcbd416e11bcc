/*
 * Tests the start-up update check, from parsing version texts to handing over to an updater
 * program, and the splash window that runs the check before it opens the database. The check asks
 * an HTTP test server for a version, compares it with the installed one, then fetches a font and a
 * template, in that order, and starts the updater. Its three outcomes are no update, updater
 * started and server error. The tests judge them by effects: files on disk, the server's request
 * list, a marker file the updater writes, and the error log. Fixtures share one server and folder
 * across table cases, so the loops put files, logs and answers back before each check.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/splash_window.h"
#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "platform/config.h"
#include "platform/local_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "updates/downloader.h"
#include "updates/update_check.h"

using namespace Qt::StringLiterals;

namespace {

// The request target is percent-encoded UTF-8, as it travels in the request line. Decoded, its
// file name is the one templatePath() ends with.
const QByteArray kTemplateTarget = "/support/%EB%B0%94%EC%BD%94%EB%93%9C.xls";

// Gets a port that refuses connections: listening without a port number lets the system pick a
// free one, and closing the probe leaves nobody behind it. The address has no trailing slash, so a
// caller that needs one adds it.
QString unreachableBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}

TEST(LeadingNumber, ReadsTheLongestLeadingDecimal) {
    // 400 digits are beyond the range of a double, which ends near 1.8e308. The number has to stay
    // text to come back digit for digit.
    const QString huge(400, u'9');
    // The result is normalised, not just cut out. "007.500" loses its outer zeros and gives "7.5",
    // ".5" gains a zero, and "1.2.3" stops at the second point and gives "1.2". Text that does not
    // begin with a number, a minus sign included, gives "0".
    const QList<std::pair<QString, QString>> cases = {
        {u"1.02"_s, u"1.02"_s},   {u"  1.10abc"_s, u"1.1"_s}, {u"\t7\r\n"_s, u"7"_s}, {u""_s, u"0"_s},
        {u"abc"_s, u"0"_s},       {u"."_s, u"0"_s},           {u".5"_s, u"0.5"_s},    {u"1.2.3"_s, u"1.2"_s},
        {u"007.500"_s, u"7.5"_s}, {u"-1"_s, u"0"_s},          {u"1,5"_s, u"1"_s},     {huge + u".0"_s, huge},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(LeadingNumber(text), number) << text.toStdString();
}

TEST(UpdateNeeded, LocalVersionAtLeastTheRemoteOneMeansNoUpdate) {
    const QString huge(400, u'9');
    struct Case {
        QString local;
        QString remote;
        bool update;
    };
    // Both sides go through the leading-number rule before they are compared. "garbage" against
    // "<html>" is therefore 0 against 0 and no update, whereas an empty local text updates even
    // against 0. The last pair differs only in its 401st digit, so a comparison by way of a double
    // could not tell the two apart.
    const QList<Case> cases = {
        {u"1.10"_s, u"1.9"_s, true},  // decimal numbers, not dotted parts: 1.1 < 1.9
        {u"1.9"_s, u"1.10"_s, false},
        {u"1.02"_s, u"1.02\r\n"_s, false},
        {u"2"_s, u"10"_s, true},
        {u"10"_s, u"9.99"_s, false},
        {u"1.5"_s, u"1.50"_s, false},
        {u""_s, u"0"_s, true},  // no local version: always update
        {u""_s, u""_s, true},
        {u"garbage"_s, u"1.0"_s, true},
        {u"garbage"_s, u"<html>"_s, false},
        {huge, u"1.0"_s, false},
        {u"1.0"_s, huge, true},
        {huge + u"8"_s, huge + u"9"_s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateNeeded(c.local, c.remote), c.update)
            << c.local.toStdString() << " vs " << c.remote.toStdString();
}

TEST(ReadLocalVersion, FirstItemOfTheFirstLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath(kVersionFileName);
    // A null and an empty QString compare equal, so this accepts either for a missing file.
    EXPECT_EQ(ReadLocalVersion(file), QString()) << "no file";
    // An item ends at the first comma or line end and loses its quotes, surrounding blanks and a
    // UTF-8 byte order mark. The literal with the mark is in two pieces because a hex escape takes
    // in every hex digit that follows: "\xBF1" would be read as one escape. An empty first item
    // stays empty; the second is not used in its place.
    const QList<std::pair<QByteArray, QString>> cases = {
        {"1.02\r\n1.01\r\n", u"1.02"_s},
        {"1.03,2024-05-01\r\n", u"1.03"_s},
        {"\xEF\xBB\xBF"
         "1.04",
         u"1.04"_s},
        {"\"1.05\",x", u"1.05"_s},
        {" 1.06 \n", u"1.06"_s},
        {"", u""_s},
        {",1.07", u""_s},
    };
    for (const auto& [contents, item] : cases) {
        // All cases write the same file, so each one replaces the contents of the case before.
        WriteFileBytes(file, contents);
        EXPECT_EQ(ReadLocalVersion(file), item) << contents.toStdString();
    }
}

// What the month's error logs of an application folder hold.
QString ErrorLogText(const TempAppFolder& app) {
    QString text;
    // Every .err file is read and joined, so a test need not know the log's file name.
    for (const QString& name : QDir(app.path()).entryList({u"*.err"_s}, QDir::Files))
        text += FromLocalText(ReadFileBytes(app.file(name)));
    return text;
}

// Called between table cases, so that a line logged by an earlier case cannot satisfy a later
// case's search.
void RemoveErrorLogs(const TempAppFolder& app) {
    for (const QString& name : QDir(app.path()).entryList({u"*.err"_s}, QDir::Files)) QFile::remove(app.file(name));
}

// One terminal installation (application folder, font folder) and its update server.
class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.updateUrl = server.url(u"/upd"_s);
        settings.supportUrl = server.url(u"/support/"_s);
        settings.appFolder = app.path();
        // SetUp does not create the "fonts" subfolder. A test that needs an old font makes the
        // folder itself; in the others the check has to create it before it can store the font.
        settings.fontPath = fontDir.filePath(u"fonts/V100020_.TTF"_s);
        settings.timeoutMs = 3000;
        // The updater is a shell script that writes its argument count to the marker file. The
        // marker thus shows both that it ran and how it was called.
        WriteFileBytes(app.file(u"update"_s), "#!/bin/sh\necho \"$#\" > \"" + marker().toUtf8() + "\"\n");
        // The script needs the owner's execute bit to run and must not be writable by group or
        // others, since the check refuses to start such a file.
        QFile::setPermissions(app.file(u"update"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString marker() const { return app.file(u"updater-ran"_s); }
    QString templatePath() const { return app.file(u"Excel/바코드.xls"_s); }
    void localVersion(const QByteArray& text) { WriteFileBytes(app.file(kVersionFileName), text); }
    void remoteVersion(const QByteArray& text) {
        server.serve("/upd/Torvanel/Panel_Torvanel_version.txt", Answer(200, text));
    }
    // Sets the usual answers for both files. A test that wants one of them to misbehave calls
    // serve() for that target afterwards, which replaces the answer given here.
    void supportFiles(int fontStatus, int templateStatus) {
        server.serve("/support/V100020_.TTF", Answer(fontStatus, "new font"));
        server.serve(kTemplateTarget, Answer(templateStatus, "new template"));
    }
    // What the updater wrote when it ran (its argument count), or nothing within the wait.
    std::optional<QByteArray> updaterRun(int waitMs) {
        QElapsedTimer clock;
        clock.start();
        // The body runs before the clock is looked at, so a wait of 0 still reads the marker once.
        do {
            const QByteArray written = ReadFileBytes(marker());
            // The shell creates the marker empty before echo fills it. Only the closing newline
            // shows that the count is complete.
            if (written.endsWith('\n')) return written;
            // qWait keeps the event loop running between two looks at the file, which a plain
            // sleep would not.
            QTest::qWait(20);
        } while (clock.elapsed() < waitMs);
        return std::nullopt;
    }
    UpdateOutcome check() { return CheckForUpdate(settings, dn); }

    HttpTestServer server;
    TempAppFolder app;
    QTemporaryDir fontDir;
    UpdateSettings settings;
    Downloader dn;
};

TEST_F(UpdateCheckTest, NewerReleaseFetchesBothFilesAndHandsOverToTheUpdater) {
    // As decimals 1.10 is 1.1 and below 1.9, so this is an update. Read as dotted parts, 10 would
    // beat 9 and nothing would be fetched.
    localVersion("1.10\r\n");
    remoteVersion("1.9\r\n");
    supportFiles(200, 200);

    EXPECT_EQ(check(), UpdateOutcome::UpdaterStarted);
    EXPECT_EQ(ReadFileBytes(settings.fontPath), "new font");
    EXPECT_EQ(ReadFileBytes(templatePath()), "new template");
    // Comparing the whole list fixes the order as well as the number: version, font, template,
    // each asked for once.
    EXPECT_EQ(server.requests(), (QList<QByteArray>{"/upd/Torvanel/Panel_Torvanel_version.txt", "/support/V100020_.TTF",
                                                    kTemplateTarget}));
    EXPECT_EQ(updaterRun(5000), QByteArray("0\n")) << "the updater runs, without arguments";
}

TEST_F(UpdateCheckTest, InstalledVersionDecidesWhetherToUpdate) {
    struct Case {
        std::optional<QByteArray> local;
        QByteArray remote;
        UpdateOutcome outcome;
    };
    // A missing version file updates whatever the server says. Two unreadable versions both count
    // as 0 and are equal, so nothing happens. The 500 nines check that a huge installed version
    // still compares as larger.
    const QList<Case> cases = {
        {std::nullopt, "1.00", UpdateOutcome::UpdaterStarted},
        {QByteArray(""), "0", UpdateOutcome::UpdaterStarted},
        {QByteArray("1.02"), "1.02", UpdateOutcome::NoUpdate},
        {QByteArray("2.0,note"), "1.99", UpdateOutcome::NoUpdate},
        {QByteArray("garbage"), "also garbage", UpdateOutcome::NoUpdate},
        {QByteArray(500, '9'), "1.0", UpdateOutcome::NoUpdate},
    };
    supportFiles(200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.value_or("(no file)").left(20).toStdString());
        // The version file must go for the case without one, and a marker left by an earlier case
        // would look like a new run of the updater.
        QFile::remove(app.file(kVersionFileName));
        QFile::remove(marker());
        if (c.local) localVersion(*c.local);
        remoteVersion(c.remote);
        // The request list grows over the whole test, so each case counts from where it stood
        // before its own check.
        const qsizetype asked = server.requests().size();

        EXPECT_EQ(check(), c.outcome);
        if (c.outcome == UpdateOutcome::UpdaterStarted) {
            EXPECT_TRUE(updaterRun(5000));
        } else {
            EXPECT_EQ(server.requests().size(), asked + 1) << "only the version is asked for";
            EXPECT_FALSE(updaterRun(0));
        }
    }
}

// A version the server publishes without the files to go with it is no update: the terminal starts as installed
// and the error log tells why. Whatever could be had before stays (the font, when only the template fails).
TEST_F(UpdateCheckTest, SupportFileThatCannotBeHadStartsTheInstalledVersion) {
    const QByteArray fontTarget = "/support/V100020_.TTF";
    const auto withLength = [](const QByteArray& length) {
        HttpTestServer::Response r = Answer(200, "new file");
        // Replaces the length the server announces while the body stays the same, so only the
        // header is at fault in these cases.
        r.contentLength = length;
        return r;
    };
    struct Case {
        const char* name;
        QByteArray target;
        HttpTestServer::Response response;
        bool fontReplaced;
        QString logged;
    };
    const QList<Case> cases = {
        {"font missing", fontTarget, Answer(404), false, u"404"_s},
        {"font refused", fontTarget, Answer(403), false, u"403"_s},
        {"font without a length", fontTarget, withLength(""), false, u"Content-Length"_s},
        {"font with a length that is no number", fontTarget, withLength("eight"), false, u"Content-Length"_s},
        {"template missing", kTemplateTarget, Answer(404), true, u"404"_s},
        {"template failing", kTemplateTarget, Answer(500), true, u"500"_s},
        {"template without a length", kTemplateTarget, withLength(""), true, u"Content-Length"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old font has to be in place before the check, to show whether a failed download
        // leaves it alone.
        QDir().mkpath(fontDir.filePath(u"fonts"_s));
        WriteFileBytes(settings.fontPath, "old font");
        RemoveErrorLogs(app);
        localVersion("1.0");
        remoteVersion("1.1");
        supportFiles(200, 200);
        // Must come after supportFiles(), which would otherwise put the good answer back.
        server.serve(c.target, c.response);

        EXPECT_EQ(check(), UpdateOutcome::NoUpdate);
        // The font is stored before the template is asked for. A template failure therefore leaves
        // "new font", and a font failure leaves "old font".
        EXPECT_EQ(ReadFileBytes(settings.fontPath), c.fontReplaced ? "new font" : "old font");
        EXPECT_FALSE(QFileInfo::exists(templatePath()));
        // The updater would run as a process of its own, so the test gives a wrongly started one
        // 300 ms to leave its mark.
        EXPECT_FALSE(updaterRun(300)) << "the updater is not started";
        const QString log = ErrorLogText(app);
        EXPECT_TRUE(log.contains(c.fontReplaced ? kTemplateFileName : kFontFileName)) << log.toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}

// The support files may sit on another server than the version; when it cannot be reached the floor starts. The
// account in its address is no one's business in the log.
TEST_F(UpdateCheckTest, UnreachableSupportServerStartsTheInstalledVersion) {
    localVersion("1.0");
    remoteVersion("1.1");
    // Puts an account and password into the address, so that a log line quoting the address
    // unchanged would show "4711" and fail the test.
    settings.supportUrl = unreachableBase().replace(u"http://"_s, u"http://upd:Pw-4711@"_s) + u"/support/"_s;

    EXPECT_EQ(check(), UpdateOutcome::NoUpdate);
    EXPECT_FALSE(updaterRun(300));
    const QString log = ErrorLogText(app);
    EXPECT_TRUE(log.contains(kFontFileName)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"4711"_s)) << log.toStdString();
}

// A version file the server does not hand out (404, 503) reads as version 0, never as its error page however it
// begins or however long it is: with a version installed the start goes on, without one the update is attempted.
TEST_F(UpdateCheckTest, VersionAnswerThatIsNoFileCountsAsVersionZero) {
    struct Case {
        int status;
        std::optional<QByteArray> local;
        UpdateOutcome outcome;
    };
    const QList<Case> cases = {
        {404, QByteArray("1.0"), UpdateOutcome::NoUpdate},
        {503, QByteArray("1.0"), UpdateOutcome::NoUpdate},
        {404, std::nullopt, UpdateOutcome::UpdaterStarted},
        {503, std::nullopt, UpdateOutcome::UpdaterStarted},
    };
    // The page starts with "9.9" and is longer than the version size cap. Taken as a version it
    // would beat the installed 1.0, and held to the cap it would fail the check; the expected
    // outcomes allow neither.
    const QByteArray errorPage = "9.9 Service Unavailable" + QByteArray(2 * kMaxVersionTextSize, ' ');
    supportFiles(200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.local ? " with" : " without") << " a local version");
        QFile::remove(app.file(kVersionFileName));
        QFile::remove(marker());
        RemoveErrorLogs(app);
        if (c.local) localVersion(*c.local);
        server.serve("/upd/Torvanel/Panel_Torvanel_version.txt", Answer(c.status, errorPage));

        EXPECT_EQ(check(), c.outcome);
        EXPECT_EQ(updaterRun(c.outcome == UpdateOutcome::UpdaterStarted ? 5000 : 0).has_value(),
                  c.outcome == UpdateOutcome::UpdaterStarted);
        // Even where the start goes on as if nothing happened, the log has to name the status the
        // server gave.
        const QString log = ErrorLogText(app);
        EXPECT_TRUE(log.contains(QString::number(c.status))) << log.toStdString();
    }
}

TEST_F(UpdateCheckTest, FailureOnTheWayIsAServerError) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // True where the check fails before a new font is complete. The case without an updater
        // fails only after both downloads, so it sets this to false.
        bool fontKept = true;
    };
    const QList<Case> cases = {
        {"update server unreachable", [this] { settings.updateUrl = unreachableBase(); }},
        {"font cut short",
         [this] {
             // The body has 3000 bytes but the connection delivers 1000. The old font must
             // survive, so an incomplete download may not end up in the font's place.
             HttpTestServer::Response cut = Answer(200, QByteArray(3000, 'f'));
             cut.sendOnly = 1000;
             server.serve("/support/V100020_.TTF", cut);
         }},
        {"no updater program", [this] { QFile::remove(app.file(u"update"_s)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(fontDir.filePath(u"fonts"_s));
        WriteFileBytes(settings.fontPath, "old font");
        localVersion("1.0");
        remoteVersion("1.1");
        supportFiles(200, 200);
        // Runs last so that its change wins over the defaults set just above. Removing the updater
        // is not undone by the loop, which is why that case stands at the end of the table.
        c.arrange();

        EXPECT_EQ(check(), UpdateOutcome::ServerError);
        if (c.fontKept) {
            EXPECT_EQ(ReadFileBytes(settings.fontPath), "old font");
        }
        // The first case points this at a dead port. Without the reset the later cases would fail
        // there too and never reach the fault they are about.
        settings.updateUrl = server.url(u"/upd"_s);
        settings.supportUrl = server.url(u"/support/"_s);
    }
}

// A server that trickles, answers without end or announces far more than the file can be must not hold the
// terminal's start: each request gives up at its deadline or its size cap. A version that cannot be had or a
// download cut off fails the check; a support file announced too large is refused like a missing one.
TEST_F(UpdateCheckTest, MisbehavingServerIsGivenUpInTime) {
    const QByteArray versionTarget = "/upd/Torvanel/Panel_Torvanel_version.txt";
    const QByteArray fontTarget = "/support/V100020_.TTF";
    // 64 MiB; the test allows less than a quarter of it, 16 MiB, to be sent. That leaves room for
    // data the sockets have buffered by the time the client gives up.
    constexpr qint64 kFlood = 64 * 1024 * 1024;
    const auto trickling = [](const QByteArray& body) {
        HttpTestServer::Response r = Answer(200, body);
        // Data keeps coming every 50 ms, far more often than the 3000 ms silence time-out needs.
        // Only a deadline on the whole request can end it.
        r.trickleMs = 50;
        return r;
    };
    const auto flooding = [&](const QByteArray& announced) {
        HttpTestServer::Response r = Answer(200);
        r.flood = kFlood;
        if (!announced.isEmpty()) r.contentLength = announced;
        return r;
    };
    HttpTestServer::Response tricklingHead = trickling("1.1\r\n");
    // Slows the response head as well, so the deadline has to be running before any of the body
    // arrives.
    tricklingHead.trickleHead = true;
    struct Case {
        const char* name;
        QByteArray target;
        HttpTestServer::Response response;
        UpdateOutcome outcome = UpdateOutcome::ServerError;
    };
    // The two support files are announced one byte above their caps, the smallest size that must
    // be refused. They give NoUpdate, while the trickling font runs into its deadline and gives
    // ServerError.
    const QList<Case> cases = {
        {"version head trickles", versionTarget, tricklingHead},
        {"version text trickles", versionTarget, trickling("1.1" + QByteArray(60, ' '))},
        {"version text without end", versionTarget, flooding({})},
        {"version text announced at 300 MB", versionTarget, flooding("300000000")},
        {"font trickles", fontTarget, trickling(QByteArray(100, 'f'))},
        {"font larger than a font can be", fontTarget, flooding(QByteArray::number(kMaxFontFileSize + 1)),
         UpdateOutcome::NoUpdate},
        {"template larger than a template can be", kTemplateTarget,
         flooding(QByteArray::number(kMaxTemplateFileSize + 1)), UpdateOutcome::NoUpdate},
    };
    // The short deadlines keep each case below the 2000 ms limit, and that limit lies below the
    // 3000 ms silence time-out. A pass therefore proves that the silence time-out was not what
    // ended the request.
    settings.versionDeadlineMs = 400;
    settings.supportDeadlineMs = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(fontDir.filePath(u"fonts"_s));
        WriteFileBytes(settings.fontPath, "old font");
        QFile::remove(templatePath());
        QFile::remove(marker());
        localVersion("1.0");
        remoteVersion("1.1");
        supportFiles(200, 200);
        server.serve(c.target, c.response);
        // The count per target runs on across cases, so only the difference belongs to this one.
        const qint64 sentBefore = server.bytesSent(c.target);

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(check(), c.outcome);
        EXPECT_LT(clock.elapsed(), 2000) << "the silence time-out (3 s) is never reached";
        EXPECT_LT(server.bytesSent(c.target) - sentBefore, kFlood / 4) << "the answer is not read to its end";
        // When the template is the faulty file, the font before it has already been fetched and
        // stored.
        EXPECT_EQ(ReadFileBytes(settings.fontPath), c.target == kTemplateTarget ? "new font" : "old font");
        EXPECT_FALSE(QFileInfo::exists(templatePath()));
        EXPECT_FALSE(updaterRun(0));
    }
}

// The application folder is shared by the operators' accounts: an updater another account could have put or
// changed there is never run.
TEST_F(UpdateCheckTest, UpdaterOthersCouldHaveWrittenIsNotStarted) {
    struct Case {
        const char* name;
        QFileDevice::Permissions mode;
        std::optional<uid_t> owner;
    };
    // The same mode SetUp gives the script. Each case departs from it in one way, so the refusal
    // can be put down to that.
    const QFileDevice::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QList<Case> cases = {
        {"writable by the group", mine | QFile::WriteGroup | QFile::ExeGroup, {}},
        {"writable by everyone", mine | QFile::WriteOther | QFile::ExeOther, {}},
    };
    // Only root may give a file to another account, so this case is left out in an ordinary run.
    if (geteuid() == 0) cases.append({"another account's", mine, uid_t(65534)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveErrorLogs(app);
        localVersion("1.0");
        remoteVersion("1.1");
        supportFiles(200, 200);
        // The outcome alone would not prove a refusal, since a script that cannot be executed also
        // gives ServerError. Each mode keeps the owner's execute bit, and the log is searched for
        // the refusal text.
        ASSERT_TRUE(QFile::setPermissions(app.file(u"update"_s), c.mode));
        if (c.owner) {
            // A group of -1 tells chown to leave the group as it is.
            ASSERT_EQ(chown(QFile::encodeName(app.file(u"update"_s)).constData(), *c.owner, gid_t(-1)), 0);
        }
        EXPECT_EQ(check(), UpdateOutcome::ServerError);
        EXPECT_FALSE(updaterRun(1000)) << "the updater ran";
        EXPECT_TRUE(ErrorLogText(app).contains(u"the updater is not started: "_s)) << ErrorLogText(app).toStdString();
        if (c.owner) {
            // Gives the script back to the account running the test, so the fixture's file does
            // not stay with a foreign owner.
            ASSERT_EQ(chown(QFile::encodeName(app.file(u"update"_s)).constData(), geteuid(), gid_t(-1)), 0);
        }
    }
}

// The caps leave room for any version text and support file an installation publishes.
TEST_F(UpdateCheckTest, FilesUpToTheirCapsAreFetched) {
    localVersion("1.0");
    // "1.1" takes three bytes, so the blanks fill the text to exactly the cap. The caps are
    // inclusive: a file of exactly the permitted size is fetched whole.
    remoteVersion("1.1" + QByteArray(kMaxVersionTextSize - 3, ' '));
    server.serve("/support/V100020_.TTF", Answer(200, QByteArray(kMaxFontFileSize, 'f')));
    server.serve(kTemplateTarget, Answer(200, QByteArray(kMaxTemplateFileSize, 't')));
    EXPECT_EQ(check(), UpdateOutcome::UpdaterStarted);
    EXPECT_EQ(QFileInfo(settings.fontPath).size(), kMaxFontFileSize);
    EXPECT_EQ(QFileInfo(templatePath()).size(), kMaxTemplateFileSize);
    EXPECT_TRUE(updaterRun(5000));
}

TEST_F(UpdateCheckTest, InstallationWithoutAnUpdateServerSkipsTheCheck) {
    // An address of blanks only counts as no address. No version is installed and the server
    // offers 9.9, so a check that did run would ask the server and update.
    settings.updateUrl = u"  "_s;
    remoteVersion("9.9");
    supportFiles(200, 200);
    EXPECT_EQ(check(), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The splash window runs the start as the terminal does: its own lock folder, a fresh application folder.
class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lock folder follows TMPDIR, so pointing it at a folder of the test's own keeps the
        // single-instance lock apart from a terminal or another test on the same machine.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", lockDir.path().toLocal8Bit());
    }
    void TearDown() override {
        // The lock is released while its folder still exists and TMPDIR still names it; the folder
        // itself goes only when the fixture is destroyed.
        ReleaseSingleInstance();
        qputenv("TMPDIR", oldTmp);
    }

    QTemporaryDir lockDir;
    QByteArray oldTmp;
    TempAppFolder app;
    RecordingNotifier boxes;
};

const QString kServerBoxText =
    u"서버에 접속할 수 없습니다. 확인하여 주시기 바랍니다."_s + u"\r\n"_s + u"시스템을 종료합니다."_s;

TEST_F(SplashTest, UnreachableUpdateServerEndsTheStartWithTheServerBox) {
    WriteFileBytes(app.file(u"conf.ini"_s), "[UPDATE_SETTING]\r\nUpdateUrl=" + unreachableBase().toUtf8() + "\r\n");
    SplashWindow splash;
    // This failure shows up in the return value, with the timer never started. A database failure
    // comes later: prepareStart() has then already returned true, and the end is announced by a
    // signal.
    EXPECT_FALSE(splash.prepareStart());
    EXPECT_EQ(splash.exitCode(), 1);
    EXPECT_FALSE(Control<QTimer>(&splash, u"Timer1"_s)->isActive());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Critical);
    EXPECT_EQ(boxes.boxes()[0].title, u"에러"_s);
    EXPECT_EQ(boxes.boxes()[0].text, kServerBoxText);
}

// A web server's hiccup must not stop every terminal on the floor: no update, no box, and the start goes on.
TEST_F(SplashTest, UpdateThatCannotBeHadLetsTheStartGoOn) {
    // The start goes on to the database open, so a working one is needed for startupDone to come.
    TestDatabase database;
    HttpTestServer server;
    HttpTestServer::Response withoutLength = Answer(200, "new font");
    withoutLength.contentLength = "";
    struct Case {
        const char* name;
        HttpTestServer::Response version;
        HttpTestServer::Response font;
    };
    const QList<Case> cases = {
        {"version file answers 503", Answer(503, "2.0"), Answer(200, "new font")},
        {"font served without a length", Answer(200, "2.0"), withoutLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(app.file(kVersionFileName), "1.0\r\n");
        // SupportUrl has no trailing slash here, unlike in the other fixture. Both forms have to
        // lead to the same request target.
        WriteFileBytes(app.file(u"conf.ini"_s), "[UPDATE_SETTING]\r\nUpdateUrl=" + server.url(u"/upd"_s).toUtf8() +
                                                    "\r\nSupportUrl=" + server.url(u"/support"_s).toUtf8() + "\r\n");
        server.serve("/upd/Torvanel/Panel_Torvanel_version.txt", c.version);
        server.serve("/support/V100020_.TTF", c.font);
        const qsizetype asked = server.requests().size();
        {
            // The block destroys the window before the lock is released, so the next case begins
            // with neither of them left over.
            SplashWindow splash;
            QSignalSpy done(&splash, &SplashWindow::startupDone);
            QSignalSpy ending(&splash, &SplashWindow::terminalEnding);

            ASSERT_TRUE(splash.prepareStart());
            // The spy's wait() returns only for a signal that comes after the call. That works
            // because the database is opened from a timer, which cannot fire until wait() runs the
            // event loop.
            EXPECT_TRUE(done.wait(3000));
            EXPECT_EQ(ending.count(), 0);
        }
        ReleaseSingleInstance();
        // A start that skipped the check would also show no box, so the test makes sure the server
        // was really asked.
        EXPECT_GT(server.requests().size(), asked) << "the update server was asked";
        EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    }
}

TEST_F(SplashTest, OpensTheDatabaseASecondAfterLoadingThenHandsOver) {
    TestDatabase database;
    SplashWindow splash;
    QSignalSpy done(&splash, &SplashWindow::startupDone);
    QSignalSpy ending(&splash, &SplashWindow::terminalEnding);

    ASSERT_TRUE(splash.prepareStart());
    EXPECT_TRUE(QFileInfo::exists(app.file(u"conf.ini"_s)));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(Control<QTimer>(&splash, u"Timer1"_s)->isActive());
    // The open waits for a one-second timer, so the splash is on screen first. The 3000 ms given
    // to wait() below leave two seconds for the open itself.
    EXPECT_EQ(Control<QTimer>(&splash, u"Timer1"_s)->interval(), 1000);
    EXPECT_EQ(done.count(), 0);

    EXPECT_TRUE(done.wait(3000));
    EXPECT_EQ(ending.count(), 0);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(Control<QTimer>(&splash, u"Timer1"_s)->isActive());
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(SplashTest, DatabaseThatCannotBeOpenedEndsWithTheServerBox) {
    SplashWindow splash;
    // Replaces the step that opens the database with one that fails, so the test needs no
    // unreachable server.
    splash.setDatabaseChoice([] { return false; });
    QSignalSpy done(&splash, &SplashWindow::startupDone);
    QSignalSpy ending(&splash, &SplashWindow::terminalEnding);

    ASSERT_TRUE(splash.prepareStart());
    ASSERT_TRUE(ending.wait(3000));
    // The signal carries the exit code as its first argument, 1 for a start that failed.
    EXPECT_EQ(ending.first().first().toInt(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{kServerBoxText});
}

// An installation whose conf.ini names no server: the open's warning, the server box, the end; the log says why.
TEST_F(SplashTest, InstallationWithoutAServerEndsWithBothBoxesAndLogsWhy) {
    WriteFileBytes(app.file(u"conf.ini"_s), "[DB_SETTING]\r\nDBUSER=mes\r\nDBPWD=secret-password\r\n");
    DbSession::instance().useServer();
    SplashWindow splash;
    QSignalSpy ending(&splash, &SplashWindow::terminalEnding);

    ASSERT_TRUE(splash.prepareStart());
    ASSERT_TRUE(ending.wait(3000));
    EXPECT_EQ(ending.first().first().toInt(), 1);
    // The order matters: the database warning comes first, then the box that announces the end.
    EXPECT_EQ(boxes.texts(), QStringList({u"데이타베이스를 OPEN 할수 없습니다.\nCAUSE - -1"_s, kServerBoxText}));
    const QString log = ErrorLogText(app);
    EXPECT_TRUE(log.contains(u"ERR LOCATION : DbOpen / "_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"IMIP"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"secret-password"_s));
    // The configuration and the session outlive this test. Both are put back, so that later tests
    // do not inherit an installation without a server.
    SetConfigForTests(TerminalConfig());
    DbSession::instance().useServer();
}

// An installation's conf.ini keeps the mode it was given (others may need it, and the terminal cannot know),
// but a password others can read is worth a line in the log; the password itself never goes there.
TEST_F(SplashTest, ConfigFileWithAPasswordOthersCanReadIsLoggedAndLeftAsItIs) {
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // QFile::permissions() also reports what the current user may do, in flags of their own. The
    // mask keeps the owner, group and other bits, the only ones the case's mode holds.
    const QFileDevice::Permissions modeBits = owner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;
    struct Case {
        const char* name;
        QByteArray password;
        QFileDevice::Permissions mode;
        bool logged;
    };
    // Adds the group to the plain case by inheritance, so in the table the inner braces fill the
    // base part and the last value is the group.
    struct GroupedCase : Case {
        std::optional<uint> group;  // the file's group instead of its folder's
    };
    // Reading by the folder's own group is accepted, as that group shares the folder. Reading by
    // everyone or by another group is logged, but only if the file holds a password.
    QList<GroupedCase> cases = {
        {{"readable by everyone", "Pw-4711-geheim", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, true}, {}},
        {{"readable by the folder's group", "Pw-4711-geheim", owner | QFileDevice::ReadGroup, false}, {}},
        {{"readable by its owner only", "Pw-4711-geheim", owner, false}, {}},
        {{"no password", "", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false}, {}},
    };
    // Only root may give a file a group it is not in.
    if (geteuid() == 0)
        cases.append({{"readable by another group", "Pw-4711-geheim", owner | QFileDevice::ReadGroup, true}, 65534u});
    const QString conf = app.file(u"conf.ini"_s);
    const auto logText = [this] {
        QString text;
        for (const QString& name : QDir(app.path()).entryList({u"*.err"_s}, QDir::Files))
            text += FromLocalText(ReadFileBytes(app.file(name)));
        return text;
    };
    for (const GroupedCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(app.path()).entryList({u"*.err"_s}, QDir::Files)) QFile::remove(app.file(name));
        // A new file for every case, so that the mode and group set for the one before do not
        // carry over.
        QFile::remove(conf);
        WriteFileBytes(conf, "[DB_SETTING]\r\nDBUSER=panel\r\nDBPWD=" + c.password + "\r\n");
        ASSERT_TRUE(QFile::setPermissions(conf, c.mode));
        if (c.group) {
            // An owner of -1 leaves the owner unchanged; only the group is replaced.
            ASSERT_EQ(chown(QFile::encodeName(conf).constData(), uid_t(-1), gid_t(*c.group)), 0);
        }
        {
            // The window is gone right after prepareStart(), long before its one-second timer
            // would open a database. No database is set up here, and no box may appear.
            SplashWindow splash;
            EXPECT_TRUE(splash.prepareStart());
        }
        ReleaseSingleInstance();

        EXPECT_EQ(QFile::permissions(conf) & modeBits, c.mode) << "the mode stays as the installation set it";
        EXPECT_TRUE(ReadFileBytes(conf).contains("DBPWD=" + c.password));
        const QString log = logText();
        // The log line is recognised by the name of the setting, so it can point to the password
        // without quoting it.
        EXPECT_EQ(log.contains(u"DBPWD"_s), c.logged) << log.toStdString();
        EXPECT_FALSE(log.contains(u"4711"_s)) << "the password never reaches the log";
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

}  // namespace

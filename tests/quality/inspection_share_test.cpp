/*
 * Checks that connecting the inspection share stays silent when it cannot apply: an empty
 * configuration yields NotConfigured, and off Windows a complete one yields NotSupported. The
 * second test puts marker scripts first on the PATH, makes both calls, then looks for traces: a
 * script's mark, a message box or a stray file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "platform/config.h"
#include "quality/inspection_share.h"
#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace {

TEST(InspectionShare, NothingHappensWithoutAConfiguredShare) {
    EXPECT_EQ(MapInspectionShare(TerminalConfig()), ShareMapping::NotConfigured);
}

#ifndef Q_OS_WIN
// Commands that could mount or reach a share, each leaving a mark when it runs.
void plantCommands(const QString& folder, const QString& mark) {
    for (const QString& name : {u"net"_s, u"mount"_s, u"mount.cifs"_s, u"smbclient"_s, u"gio"_s, u"sudo"_s}) {
        const QString path = folder + u"/"_s + name;
        // $0 and $@ record the command and its arguments, so a failing test prints what was
        // called.
        WriteFileBytes(path, u"#!/bin/sh\necho \"$0 $@\" >> '%1'\n"_s.arg(mark).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(InspectionShare, ElsewhereThanWindowsItIsQuietlyNotSupported) {
    TempAppFolder app;
    RecordingNotifier boxes;
    const QString bin = app.file(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString mark = app.file(u"ran.txt"_s);
    plantCommands(bin, mark);
    const QByteArray oldPath = qgetenv("PATH");
    // The planted folder comes first, so a command looked up by name finds the script before the
    // real program.
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);

    TerminalConfig config;
    config.SharePath = u"\\\\qfs01\\inspection"_s;
    config.ShareUser = u"plant\\qc"_s;
    config.SharePass = u"s3cret-Pa55"_s;
    EXPECT_EQ(Platform::connectNetworkShare(config.SharePath, config.ShareUser, config.SharePass),
              Platform::ShareConnection::NotSupported);
    EXPECT_EQ(MapInspectionShare(config), ShareMapping::NotSupported);
    // A command started in the background gets time to leave its mark before the check.
    QTest::qWait(200);
    qputenv("PATH", oldPath);

    EXPECT_FALSE(QFile::exists(mark)) << ReadFileBytes(mark).toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Nothing was written to the application folder, the error log included, least of all the password.
    QDirIterator files(app.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The planted scripts are the test's own files; anything outside their folder fails.
        if (!file.startsWith(bin)) ADD_FAILURE() << "written: " << file.toStdString();
    }
}
#endif

}  // namespace

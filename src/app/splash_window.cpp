/*
 * Takes the terminal from launch to the moment the main window may open, in two stages.
 * prepareStart runs straight through, before any event loop, and ends by starting the timer; if it
 * returns false, the exit code is in exitCode_. tick then runs from the event loop, opens the
 * database and emits either startupDone or terminalEnding, the latter carrying its own code.
 */
#include "app/splash_window.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "database/db_session.h"
#include "database/terminal_identity.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "platform/notifier.h"
#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/terminal_look.h"
#include "updates/update_check.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartDelayMs = 1000;

void showServerError() {
    ShowMessage(BoxIcon::Critical, u"에러"_s,
                u"서버에 접속할 수 없습니다. 확인하여 주시기 바랍니다."_s + u"\r\n"_s + u"시스템을 종료합니다."_s);
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), startTimer_(new QTimer(this)) {
    setObjectName(u"FrmSplash"_s);
    setWindowTitle(kAppTitle);
    setFixedSize(Twips(7140), Twips(1500));
    startTimer_->setObjectName(u"Timer1"_s);
    startTimer_->setInterval(kStartDelayMs);
    connect(startTimer_, &QTimer::timeout, this, &SplashWindow::tick);
}

bool SplashWindow::prepareStart() {
    // Comes first, so that a second copy ends before it writes conf.ini or asks for an update.
    if (!CheckSingleInstance()) {
        qCInfo(lcStart) << "another copy of the terminal runs for this user; this one ends";
        exitCode_ = 0;
        return false;
    }
    WriteConfigDefaults();
    LoadConfig();
    NoteReadablePassword(objectName());
    qCInfo(lcStart).noquote() << "configuration:" << DescribeConfig(Config()).join(u", "_s);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
    show();
    // No event loop runs yet, so the splash gets its chance to paint here, before the update check
    // holds the thread.
    QApplication::processEvents();

    switch (CheckForUpdate(UpdateSettingsFromConfig(), downloader_)) {
        case UpdateOutcome::NoUpdate:
            break;
        case UpdateOutcome::UpdaterStarted:
            exitCode_ = 0;
            return false;
        case UpdateOutcome::ServerError:
            qCWarning(lcStart) << "the update server cannot be reached; the terminal ends";
            showServerError();
            exitCode_ = 1;
            return false;
    }
    startTimer_->start();
    return true;
}

void SplashWindow::tick() {
    // A QTimer repeats by default. It is stopped before anything else because a message box below
    // may run its own event loop, in which the timer would call tick again.
    startTimer_->stop();
    // With no choice set, the session is opened as it stands. A choice that fails skips DbOpen and
    // ends the start the same way as a failed open.
    const bool chosen = !chooseDatabase_ || chooseDatabase_();
    if (!chosen || !DbOpen()) {
        qCWarning(lcStart) << "the database cannot be opened; the terminal ends";
        showServerError();
        emit terminalEnding(1);
        return;
    }
    SyncClockFromServer();
    const TerminalAddressLookup address = LookUpTerminalAddress();
    qCInfo(lcStart).noquote() << "terminal address" << (address.address.isEmpty() ? u"(none)"_s : address.address)
                              << "-" << address.how;
    // The main window is shown before the splash closes, so the application never has no window.
    emit startupDone();
    close();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(kDialogBackground));
    painter.setPen(QColor(kDialogFrame));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
    // rectangle is shrunk by 1 to keep the right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont title(kUiFontFamily);
    title.setBold(true);
    // Two fifths of the height in whole pixels: a window 100 pixels high gets a 40 pixel title.
    title.setPixelSize(height() * 2 / 5);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, kAppTitle);
}

#pragma once

#include <QWidget>
#include <functional>

#include "updates/downloader.h"

class QTimer;

// The first window of the terminal. Its load makes sure only one copy runs, prepares and reads conf.ini and
// checks for a newer release; a second later its timer (Timer1) opens the database, sets the clock from the server and
// hands over to the main window.
class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // Chooses which database the session opens (the plant's server unless set) just before DbOpen; false
    // when it cannot, after showing why.
    void setDatabaseChoice(std::function<bool()> choose) { chooseDatabase_ = std::move(choose); }

    // The window's load. False when the terminal ends here (a second copy, the updater took over, or the
    // update server failed); exitCode() then tells with what.
    bool prepareStart();
    int exitCode() const { return exitCode_; }

  signals:
    // The database is open and the clock set: the main window opens now. The splash closes right after.
    void startupDone();
    // The start failed after the load; the terminal ends with this code.
    void terminalEnding(int exitCode);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void tick();

    // Fetches the support files the update check asks for.
    Downloader downloader_;
    // A second after the load: the database, the clock, the main window.
    QTimer* const startTimer_;
    std::function<bool()> chooseDatabase_;
    int exitCode_ = 0;
};

#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests to end (SIGTERM, as the service manager stops a unit, and SIGINT) turned into a signal of
// the event loop, so the terminal ends as it does when the operator closes it: its end line logged, its lock
// released, exit code 0. One object at a time; where the system has no such signals it never fires.
class StopSignals : public QObject {
    Q_OBJECT
  public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

  signals:
    void stopRequested(const QString& signalName);

  private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

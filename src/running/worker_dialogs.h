#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <array>
#include <optional>

#include "grid/grid_binding.h"
#include "running/running_job.h"
#include "running/worker_entry.h"
#include "touch/touch_button.h"

class DesignLayout;

// Chooses the job's worker from the employees, narrowed by name and number, and saves the choice at once.
// After exec(), chosenWorker() is the worker the job now has (also when the save failed: the job end writes
// the worker again); nothing when the dialog was closed, nothing was chosen or there was no job.
class WorkerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit WorkerDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);
    // Makes the dialog built for an earlier touch as a new one for `job`: nothing chosen, no filter, the
    // employees listed.
    void refill(const std::optional<RunningJob::Job>& job);

    const std::optional<WorkerEntry::Worker>& chosenWorker() const { return chosen_; }
    // Whether the chosen worker reached the job's row; when not, only the screen holds it until the end.
    bool saved() const { return saved_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void declareGrid();
    // Binds the employees matching the filter texts to the grid.
    void listEmployees();
    void save();

    QString jobNumber_;
    std::optional<WorkerEntry::Worker> chosen_;
    bool saved_ = false;
    DesignLayout* layout_;

    QLabel* lblName_caption;
    QLineEdit* txtemployee_name;
    QLabel* lblNo_caption;
    QLineEdit* txtemployee_no;
    std::array<TouchButton*, 1> cmd_query{};
    GridWidget* employeeView_;  // ss
    GridBinding employeeGrid_;
    QPushButton* cmdSave;
    QPushButton* Command14;
};

// The twin time keypads of the running screen: an entry typed as hh:mm that, when it is a valid time, becomes
// chosenTime() after exec(), for the screen to take as one time of its job. Nothing reaches the database from
// here.
class TimeKeypadDialog : public QDialog {
    Q_OBJECT
  public:
    // Nothing when the dialog was closed or there was no job.
    const std::optional<QTime>& chosenTime() const { return chosen_; }
    // Makes the dialog built for an earlier touch as a new one for `job`: an empty entry, nothing chosen.
    void refill(const std::optional<RunningJob::Job>& job);

  protected:
    struct Texts {
        QString name;
        QString caption;
        QString displayName;
        QString refusal;
        bool clearAfterRefusal;
    };
    TimeKeypadDialog(const std::optional<RunningJob::Job>& job, const Texts& texts, QWidget* parent);

    void showEvent(QShowEvent* event) override;

  private:
    QPushButton* addKey(const QString& name, const QString& text, int row, int column);
    void save();

    bool jobShown_ = false;
    Texts texts_;
    std::optional<QTime> chosen_;
    DesignLayout* layout_;

    std::array<QPushButton*, 10> cmdNum{};
    QPushButton* cmdBackSpace;
    QPushButton* cmdSave;
    QPushButton* Command14;
    QLabel* lblCaption;
    QLabel* display_;  // lblStarttime or lblEndtime
};

class StartTimeDialog : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit StartTimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);
};

class EndTimeDialog : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit EndTimeDialog(const std::optional<RunningJob::Job>& job, QWidget* parent = nullptr);
};

#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <array>

#include "grid/grid_binding.h"
#include "touch/touch_button.h"

class DesignLayout;
class RunningJobScreen;

// Chooses the job's worker from the employees, narrowed by name and number, and saves the choice at once.
class WorkerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit WorkerDialog(RunningJobScreen* job, QWidget* parent = nullptr);

    // Binds the employees matching the filter texts to the grid.
    void lsQuery();

    QLabel* lblName_caption;
    QLineEdit* txtemployee_name;
    QLabel* lblNo_caption;
    QLineEdit* txtemployee_no;
    std::array<TouchButton*, 1> cmd_query{};
    GridWidget* ss;
    GridBinding Spread;
    QPushButton* cmdSave;
    QPushButton* Command14;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void declareGrid();
    void fitGridColumns();
    void cmdSave_Click();

    RunningJobScreen* job_;
    DesignLayout* layout_;
};

// The twin time keypads of the running screen: an entry typed as hh:mm that, when it is a valid time,
// replaces one time of the running screen's job. Nothing reaches the database from here.
class TimeKeypadDialog : public QDialog {
    Q_OBJECT
  public:
    std::array<QPushButton*, 10> cmdNum{};
    QPushButton* cmdBackSpace;
    QPushButton* cmdSave;
    QPushButton* Command14;
    QLabel* lblCaption;

  protected:
    struct Texts {
        QString name;
        QString caption;
        QString displayName;
        QString refusal;
        bool clearAfterRefusal;
    };
    using Apply = void (RunningJobScreen::*)(const QTime&);
    TimeKeypadDialog(RunningJobScreen* job, Apply apply, const Texts& texts, QWidget* parent);
    QLabel* display() const { return display_; }

    void showEvent(QShowEvent* event) override;

  private:
    QPushButton* addKey(const QString& name, const QString& text, int row, int column);
    void cmdSave_Click();

    RunningJobScreen* job_;
    Apply apply_;
    Texts texts_;
    QLabel* display_;
    DesignLayout* layout_;
};

class StartTimeDialog : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit StartTimeDialog(RunningJobScreen* job, QWidget* parent = nullptr);
    QLabel* lblStarttime;
};

class EndTimeDialog : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit EndTimeDialog(RunningJobScreen* job, QWidget* parent = nullptr);
    QLabel* lblEndtime;
};

#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <array>

#include "grid/cls_spread.h"
#include "runtime/touch_button.h"

class DesignLayout;
class frm_S_dayReport;

// Chooses the job's worker from the employees, narrowed by name and number, and saves the choice at once.
class frm_S_employee : public QDialog {
    Q_OBJECT
  public:
    explicit frm_S_employee(frm_S_dayReport* job, QWidget* parent = nullptr);

    // Binds the employees matching the filter texts to the grid.
    void lsQuery();

    QLabel* lblName_caption;
    QLineEdit* txtemployee_name;
    QLabel* lblNo_caption;
    QLineEdit* txtemployee_no;
    std::array<TouchButton*, 1> cmd_query{};
    GridWidget* ss;
    clsSpread Spread;
    QPushButton* cmdSave;
    QPushButton* Command14;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void declareGrid();
    void fitGridColumns();
    void cmdSave_Click();

    frm_S_dayReport* job_;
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
    using Apply = void (frm_S_dayReport::*)(const QTime&);
    TimeKeypadDialog(frm_S_dayReport* job, Apply apply, const Texts& texts, QWidget* parent);
    QLabel* display() const { return display_; }

    void showEvent(QShowEvent* event) override;

  private:
    QPushButton* addKey(const QString& name, const QString& text, int row, int column);
    void cmdSave_Click();

    frm_S_dayReport* job_;
    Apply apply_;
    Texts texts_;
    QLabel* display_;
    DesignLayout* layout_;
};

class frm_S_starttime : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit frm_S_starttime(frm_S_dayReport* job, QWidget* parent = nullptr);
    QLabel* lblStarttime;
};

class frm_S_endtime : public TimeKeypadDialog {
    Q_OBJECT
  public:
    explicit frm_S_endtime(frm_S_dayReport* job, QWidget* parent = nullptr);
    QLabel* lblEndtime;
};

#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

#include "grid/grid_binding.h"
#include "quality/inspection_saving.h"
#include "running/running_job.h"
#include "touch/screen_clock.h"

class DesignLayout;
class QDateEdit;
class QRadioButton;
class QTimer;
class TouchButton;
class TouchLabel;
class ImageViewer;

// The first/middle/last-piece inspection of a work order: the items of the product's active standard, one
// value per stage and item entered on the inspection keypad and judged at once, and the save. Not modal: it
// covers the running job screen that opened it (see OpenInspection). Built once per running screen: closing hides
// it, and the next opening fills it anew.
class InspectionScreen : public QWidget {
    Q_OBJECT
  public:
    // `owner`: the running screen the inspection belongs to; it closes with it.
    explicit InspectionScreen(QWidget* owner);

    // What is inspected and by whom: handed over from the running job, the inspector changed by the operator's
    // choice. The labels show it; nothing reads it back from them.
    struct Subject {
        QString productCode;
        QString seq;             // the work order
        QString standardNumber;  // the inspection standard
        QString number;          // the stored inspection's number; empty for a new one
        QString inspectorNo;
        QString inspectorName;
        qint64 inspectedQty = 0;
        QString shift;  // the shift caption as the job shows it
    };
    void setSubject(const Subject& subject);
    // The running job's fields the inspection shows besides its subject.
    void showJobFields(const RunningJob::Job& job);
    // The overall verdict the screen opens with, before any value is judged.
    void presetVerdict(bool passes);

    // Fills the grid with the items of the subject's standard and what is stored for its work order and shift, as
    // Inspection::ReadOpening read them, and keeps the inspectors the inspector dialog offers.
    void showItems(const DbResult& items, const DbResult& inspectors);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void placeWindow();
    void buildControls();
    void buildFields();
    void buildBottomBar();
    void addField(const QString& caption, QWidget* value, QRect area);
    QLabel* hiddenCarrier(const QString& name);
    void setUpColumns();
    // What every opening starts from: today's dates, and nothing of an earlier opening's choices.
    void startOpening();
    void setInspector(const Inspection::Inspector& inspector);
    void tick();
    void enterSampleOnKeypad(int col, int row);
    void judgeChangedSample(int col, int row);
    bool isSampleColumn(int col, ColumnId last) const;
    void judgeRow(int row);
    // The input-complete mark and the overall verdict over every item.
    void judgeInspection();
    void chooseInspector();
    void showProductPicture();
    void save();
    Inspection::Record record() const;

    QDateEdit* dtpSt_date;
    QLabel* lbl_seq;
    QLabel* lblpumbun;
    QLabel* lblproduct_name;
    QLabel* lbl_jaju_num;
    QLabel* lbltest_num;
    TouchLabel* imgProduct;
    QDateEdit* dtptest_date;
    TouchLabel* lbl_employee;
    QLabel* lbljuya;
    QRadioButton* optPass;
    QRadioButton* optNotpass;
    QRadioButton* optCheck;
    std::optional<ScreenClock> clock_;

    // Carriers, never shown.
    QLabel* lblproduct_code;
    QLabel* lblemployee_no;
    QLabel* lblipha_su;
    QLabel* lblcar_name;
    QLabel* lblstandard;
    QLabel* lblJisi_Cnt;

    GridWidget* ss = nullptr;
    GridBinding spread_;
    DesignLayout* layout_;
    ImageViewer* viewer_ = nullptr;
    QTimer* clockTimer_;
    Subject subject_;
    DbResult inspectors_;
};

#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "grid/grid_binding.h"
#include "quality/inspection_saving.h"

class DesignLayout;
class QDateEdit;
class QRadioButton;
class TouchButton;
class TouchLabel;
class ImageViewer;

// The first/middle/last-piece inspection of a work order: the items of the product's active standard, one
// value per stage and item entered on the inspection keypad and judged at once, and the save. Not modal: it
// covers the running job screen that opened it (see OpenInspection) and is destroyed when it closes.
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
    void setInspector(const QString& number, const QString& name);
    const Subject& subject() const { return subject_; }

    // Fills the grid with the items of the subject's standard and what is stored for its work order and shift.
    void lsQuery();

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
    QLabel* lblDate;
    QLabel* lblTime;
    TouchButton* btn_Savejaju;
    TouchButton* btnExit;

    // Carriers, never shown.
    QLabel* lblproduct_code;
    QLabel* lblemployee_no;
    QLabel* lblipha_su;
    QLabel* lblcar_name;
    QLabel* lblstandard;
    QLabel* lblJisi_Cnt;

    GridWidget* ss;
    GridBinding Spread;
    QTimer* Timer1;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeWindow();
    void buildControls();
    void buildFields();
    void buildBottomBar();
    void addField(const QString& caption, QWidget* value, QRect area);
    QLabel* hiddenCarrier(const QString& name);
    void lsGridInit();
    void tick();
    void ss_Click(int col, int row);
    void ss_Change(int col, int row);
    bool isSampleColumn(int col, const QString& last) const;
    void judgeRow(int row);
    // The input-complete mark and the overall verdict over every item.
    void judgeInspection();
    void lbl_employee_Click();
    void imgProduct_Click();
    void btn_Savejaju_Click();
    Inspection::Record record() const;

    DesignLayout* layout_;
    ImageViewer* viewer_ = nullptr;
    Subject subject_;
};

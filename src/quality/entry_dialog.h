#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "grid/grid_binding.h"
#include "running/running_job.h"

class DesignLayout;
class TouchButton;

// The blue borderless window of the quality dialogs, drawn in twips for the 1280 x 1024 terminal and scaled to
// the screen.
namespace DialogWindow {
// Sets the window up and returns the layout its controls are placed with (in twips of the dialog).
DesignLayout* SetUp(QDialog* dialog, const QString& name, QSize twips);
// The font scale of the window against its design; the grid's zoom.
double Zoom(const QDialog* dialog, QSize twips);
// A key of the dialog's foot (2220 x 1500 twips) with its top left corner at the given twips.
TouchButton* AddKey(QDialog* dialog, DesignLayout* layout, const QString& name, const QString& caption, int left,
                    int top);
}  // namespace DialogWindow

// What the defect and downtime dialogs share: the window, the grid of the job's codes with the keypad on its amount
// column, the two keys at its foot (등록 saves, 닫기 closes and changes nothing), and the save's refusals, batch and
// log. A dialog is built once per window and refilled for the job at every opening.
class EntryDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows the job anew, as a dialog built for it would: its rows read again, nothing left of an earlier opening.
    void refill(const std::optional<RunningJob::Job>& job);

  protected:
    // Where the dialog's parts sit, in twips of the dialog.
    struct Design {
        QString name;  // the objectName and window title
        QSize window;
        QRect grid;
        int saveKeyLeft = 0;  // the close key sits to its right
        ColumnId amount;      // the column the keypad fills
    };

    // `job`: the running screen's job as the dialog opens; none while the screen shows none.
    EntryDialog(const Design& design, const std::optional<RunningJob::Job>& job, QWidget* parent);

    const std::optional<RunningJob::Job>& job() const { return job_; }
    // The job the rows are loaded and saved for; empty while the running screen shows none.
    QString jobNumber() const { return job_ ? job_->jobNumber : QString(); }
    DesignLayout* layout() const { return layout_; }
    GridBinding& grid() { return spread_; }
    const GridBinding& grid() const { return spread_; }

    // Fills the grid with the job's rows; without a job the empty job number would match stray rows that belong
    // to no job, and the grid stays empty. Rows of an earlier opening never stay, also when the read fails.
    void loadRows(const DbStatement& query);
    // Every grid row as `read(row)` returns it, in grid order.
    template <typename Read>
    auto readRows(Read read) const {
        QList<decltype(read(1))> rows;
        for (int row = 1; row <= spread_.rowCount(); ++row) rows.append(read(row));
        return rows;
    }
    // The amount cell's value as a whole number, and its display text (empty for a cell never filled).
    qint64 amountAt(int row) const;
    QString amountShownAt(int row) const;

    // An amount or a total too large for a 32-bit count; nothing is written. `what` names it with its particle
    // ("불량 수량의 합계가").
    static void RefuseTooLarge(const QString& what);
    // Writes the statements in one transaction and logs the save as `what` with `detail`; closes the dialog when
    // saved. A failed save has been shown and logged; the dialog stays open with the operator's entries.
    bool write(const QList<DbStatement>& statements, const QString& what, const QString& detail);

  private:
    // The dialog's own part of showing the job (its rows, its fields), run by refill().
    virtual void fill() = 0;
    // The dialog's own save, run by 등록 while a job is shown.
    virtual void save() = 0;
    void saveTouched();
    void enterAmount(int col, int row);

    std::optional<RunningJob::Job> job_;
    ColumnId amount_;
    DesignLayout* layout_;
    GridWidget* ss_;
    GridBinding spread_;
};

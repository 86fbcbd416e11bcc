#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class DesignLayout;

// The large borderless message of the touch screens: the caller's text and one confirm button.
class MessageDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MessageDialog(QWidget* parent = nullptr);

    // Sets the text and shows the dialog modally.
    static void showMessage(const QString& text, QWidget* parent = nullptr);

    QLabel* Lb_msg;
    QPushButton* Command14;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The exit confirmation. AA holds the answer after it closed: "Exit" or "Cancel".
class ExitConfirmDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ExitConfirmDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; true when the operator confirmed the exit.
    static bool confirmExit(QWidget* parent = nullptr);

    QLabel* Lb_msg;
    QPushButton* Command14;
    QPushButton* Command1;
    QString AA;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The pictures of the confirm and cancel buttons, drawn by the terminal itself.
QPixmap ConfirmPicture(QSize size);
QPixmap CancelPicture(QSize size, const QString& caption = QStringLiteral("취소"));
QPixmap SavePicture(QSize size);

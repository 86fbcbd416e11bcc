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

    // Sets the text and shows the dialog modally: the one kept under `parent`, built on its first message.
    static void showMessage(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text) { message_->setText(text); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* message_;       // Lb_msg
    QPushButton* confirm_;  // Command14
    QFont messageFont_;     // as laid out, before a long message shrank it
};

// The exit confirmation.
class ExitConfirmDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ExitConfirmDialog(QWidget* parent = nullptr);

    // Shows the dialog modally (the one kept under `parent`); true when the operator confirmed the exit.
    static bool confirmExit(QWidget* parent = nullptr);

    // After it closed: whether the operator confirmed the exit (Command14) rather than cancelled (Command1).
    bool confirmed() const { return confirmed_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* message_;      // Lb_msg
    QPushButton* exit_;    // Command14
    QPushButton* cancel_;  // Command1
    bool confirmed_ = false;
};

// The pictures of the confirm and cancel buttons, drawn by the terminal itself.
QPixmap ConfirmPicture(QSize size);
QPixmap CancelPicture(QSize size, const QString& caption = QStringLiteral("취소"));
QPixmap SavePicture(QSize size);

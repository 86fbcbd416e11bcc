#include "touch/message_dialogs.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "touch/colours.h"
#include "touch/design_layout.h"
#include "touch/kept_dialog.h"
#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

void setupDialog(QDialog* dialog, const QString& name, QRgb background) {
    dialog->setObjectName(name);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setModal(true);
    dialog->setStyleSheet(u"QDialog#%1 { background-color: %2; }"_s.arg(name, StyleColor(background)));
}

// The dialogs stand at a fraction of the terminal's screen, across and down, which the work order list fills.
void fitDialog(QDialog* dialog, DesignLayout& layout, QSize design, double fraction) {
    const QPoint origin(int(kDesignScreen.width() * fraction), int(kDesignScreen.height() * fraction));
    FitForFingers(dialog, layout, design, origin);
}

QLabel* messageLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(u"Lb_msg"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(u"background: transparent; color: black;"_s);
    QFont font(kUiFontFamily);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* pictureButton(const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    return button;
}

QPixmap drawPicture(QSize size, const QColor& fill, const QString& caption, bool check) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(picture.rect()).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(fill.darker(150), 3));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 14, 14);
    // The mark on the left, the word on the right.
    const double h = frame.height();
    const QRectF mark(frame.left() + h * 0.15, frame.top() + h * 0.25, h * 0.5, h * 0.5);
    painter.setPen(QPen(Qt::white, std::max(3.0, h * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        QPainterPath path;
        path.moveTo(mark.left(), mark.center().y());
        path.lineTo(mark.left() + mark.width() * 0.4, mark.bottom());
        path.lineTo(mark.right(), mark.top());
        painter.drawPath(path);
    } else {
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    }
    QFont font(kUiFontFamily);
    font.setBold(true);
    font.setPixelSize(std::max(8, int(h * 0.34)));
    painter.setFont(font);
    painter.drawText(frame.adjusted(h * 0.7, 0, 0, 0), Qt::AlignCenter, caption);
    return picture;
}

// A picture is drawn once per look and size and handed out again after. A button keeps what it shows in the
// process-wide pixmap cache under the picture's own identity, so a picture drawn anew for every dialog would
// leave one more entry there each time a box opens.
QPixmap sharedPicture(QSize size, const QColor& fill, const QString& caption, bool check) {
    static QHash<QString, QPixmap> drawn;
    const QString key =
        u"%1x%2 %3 %4 "_s.arg(size.width()).arg(size.height()).arg(fill.name()).arg(int(check)) + caption;
    if (auto known = drawn.constFind(key); known != drawn.constEnd()) return *known;
    // Only a few looks and sizes exist; a screen that changes size many times starts afresh.
    if (drawn.size() > 64) drawn.clear();
    return *drawn.insert(key, drawPicture(size, fill, caption, check));
}

}  // namespace

QPixmap ConfirmPicture(QSize size) {
    return sharedPicture(size, QColor(kConfirmPicture), u"확인"_s, true);
}

QPixmap CancelPicture(QSize size, const QString& caption) {
    return sharedPicture(size, QColor(kCancelPicture), caption, false);
}

QPixmap SavePicture(QSize size) {
    return sharedPicture(size, QColor(kSavePicture), u"저장"_s, true);
}

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent) {
    setupDialog(this, u"frm_MSG_001"_s, kNoticeBackground);
    message_ = messageLabel(this);
    confirm_ = pictureButton(u"Command14"_s, this);
    const QSize design(Twips(7710), Twips(1965));
    auto* layout = new DesignLayout(this, design);
    layout->placeTwips(message_, 360, 165, 4695, 1455, 24);
    layout->placeTwips(confirm_, 5280, 240, 2220, 1500);
    fitDialog(this, *layout, design, 1.0 / 3.0);
    messageFont_ = message_->font();
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageDialog::showEvent(QShowEvent* event) {
    // A long message keeps the label's size and wraps inside it; the dialog is kept, so each message starts from
    // the full size.
    message_->setFont(messageFont_);
    ShrinkToFit(message_);
    confirm_->setIcon(ConfirmPicture(confirm_->size()));
    confirm_->setIconSize(confirm_->size());
    QDialog::showEvent(event);
}

void MessageDialog::showMessage(const QString& text, QWidget* parent) {
    MessageDialog* dialog = KeptDialog<MessageDialog>(parent, [parent] { return new MessageDialog(parent); });
    const std::unique_ptr<MessageDialog> unkept(parent ? nullptr : dialog);
    dialog->setText(text);
    dialog->exec();
}

ExitConfirmDialog::ExitConfirmDialog(QWidget* parent) : QDialog(parent) {
    setupDialog(this, u"frm_MSG_002"_s, kDialogBackground);
    message_ = messageLabel(this);
    message_->setStyleSheet(u"background: transparent; color: white;"_s);
    exit_ = pictureButton(u"Command14"_s, this);
    cancel_ = pictureButton(u"Command1"_s, this);
    const QSize design(Twips(5955), Twips(2820));
    auto* layout = new DesignLayout(this, design);
    layout->placeTwips(message_, 840, 480, 4575, 615, 24);
    layout->placeTwips(exit_, 600, 1320, 2100, 1000);
    layout->placeTwips(cancel_, 3240, 1320, 2100, 1000);
    fitDialog(this, *layout, design, 0.35);
    connect(exit_, &QPushButton::clicked, this, [this] {
        confirmed_ = true;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        reject();
    });
}

void ExitConfirmDialog::showEvent(QShowEvent* event) {
    message_->setText(u"정말로 종료하시겠습니까?"_s);
    exit_->setIcon(ConfirmPicture(exit_->size()));
    exit_->setIconSize(exit_->size());
    cancel_->setIcon(CancelPicture(cancel_->size()));
    cancel_->setIconSize(cancel_->size());
    QDialog::showEvent(event);
}

bool ExitConfirmDialog::confirmExit(QWidget* parent) {
    ExitConfirmDialog* dialog =
        KeptDialog<ExitConfirmDialog>(parent, [parent] { return new ExitConfirmDialog(parent); });
    const std::unique_ptr<ExitConfirmDialog> unkept(parent ? nullptr : dialog);
    // Closed any other way than by its two keys (Escape), it confirms nothing, whatever an earlier opening chose.
    dialog->confirmed_ = false;
    dialog->exec();
    return dialog->confirmed();
}

#include "viewer/picture_placeholder.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "touch/terminal_look.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kBackground(0xF2, 0xF2, 0xF2);
const QColor kFrame(0xA0, 0xA0, 0xA0);
const QColor kDrawing(0x90, 0x90, 0x90);

// The camera fills a square of side `unit` centred on `centre`.
void DrawCamera(QPainter& painter, QPointF centre, double unit) {
    const double bodyWidth = unit;
    const double bodyHeight = unit * 0.64;
    const QRectF body(centre.x() - bodyWidth / 2, centre.y() - bodyHeight / 2 + unit * 0.08, bodyWidth, bodyHeight);
    const QRectF viewfinder(body.left() + bodyWidth * 0.3, body.top() - unit * 0.14, bodyWidth * 0.4, unit * 0.2);
    const double corner = unit * 0.08;

    QPainterPath outline;
    outline.addRoundedRect(body, corner, corner);
    outline.addRoundedRect(viewfinder, corner / 2, corner / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDrawing);
    painter.drawPath(outline.simplified());

    // The lens as a ring cut into the body, so the drawing stays readable at thumbnail size.
    const QPointF lensCentre = body.center();
    painter.setBrush(kBackground);
    painter.drawEllipse(lensCentre, unit * 0.22, unit * 0.22);
    painter.setBrush(kDrawing);
    painter.drawEllipse(lensCentre, unit * 0.15, unit * 0.15);
    painter.setBrush(kBackground);
    painter.drawEllipse(QRectF(body.right() - unit * 0.2, body.top() + unit * 0.08, unit * 0.1, unit * 0.07));
}

void DrawCaption(QPainter& painter, const QRectF& area, double unit) {
    QFont font(kUiFontFamily);
    font.setPixelSize(std::max(1, int(unit * 0.2)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kDrawing);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, u"No Image Yet"_s);
}

}  // namespace

QPixmap ProductPicturePlaceholder(QSize size) {
    if (size.isEmpty()) return {};
    QPixmap pixmap(size);
    pixmap.fill(kBackground);

    QPainter painter(&pixmap);
    painter.setPen(kFrame);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    // The drawing stays inside the frame, so the frame is whole even in a tiny box.
    painter.setClipRect(1, 1, size.width() - 2, size.height() - 2);
    painter.setRenderHint(QPainter::Antialiasing);

    // Everything is measured from the shorter side, so the drawing keeps its shape in any box.
    const double unit = std::min(size.width(), size.height()) * 0.4;
    const QPointF cameraCentre(size.width() / 2.0, size.height() * 0.42);
    DrawCamera(painter, cameraCentre, unit);
    const QRectF captionArea(0, cameraCentre.y() + unit * 0.5, size.width(), size.height());
    DrawCaption(painter, captionArea, unit);
    return pixmap;
}

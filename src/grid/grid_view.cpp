/*
 * Shows a grid on a touch terminal: it draws cells, merged captions, row headers and corner from
 * GridModel, and turns touches and keys into row choice, edits and signals. GridView measures and
 * fits text, sizes the header rows and judges taps; GridHeader and GridDelegate ask it for fonts,
 * colours and fitted text while they paint. Entries travel from an editor through the delegate's
 * setModelData() to the model's setData(). Model indexes count from 0 and grid addresses from 1,
 * so code crossing between them adds or takes 1; column 0 is the row header and header rows start
 * at kFirstHeaderRow.
 */
#include "grid/grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QScroller>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "grid/grid_binding.h"
#include "grid/grid_model.h"
#include "grid/grid_widget.h"
#include "touch/terminal_look.h"

using namespace grid_detail;
using namespace Qt::StringLiterals;

namespace {

// Horizontal codes follow GridAlign (1 right, 2 centre) and any other value means left. The
// vertical codes run differently: 0 top, 1 bottom, the rest centre. So (1, 2) gives right-aligned
// text in the middle of the cell's height.
Qt::Alignment AlignmentFor(int horizontal, int vertical) {
    Qt::Alignment align;
    switch (horizontal) {
        case 1:
            align = Qt::AlignRight;
            break;
        case 2:
            align = Qt::AlignHCenter;
            break;
        default:
            align = Qt::AlignLeft;
            break;
    }
    switch (vertical) {
        case 0:
            align |= Qt::AlignTop;
            break;
        case 1:
            align |= Qt::AlignBottom;
            break;
        default:
            align |= Qt::AlignVCenter;
            break;
    }
    return align;
}

// Half the cell's height, held between 12 and 28 pixels: a 40 pixel cell gets 20, a 70 pixel cell
// 28. textArea() and the delegate's paint() both use it, so the text stops short of the triangle.
int ComboArrowWidth(const QRect& cellRect) {
    return std::min(28, std::max(12, cellRect.height() / 2));
}

// Only the exact text "1" is checked. An empty cell counts as unchecked, so its first toggle
// stores "1".
bool IsChecked(const QString& text) {
    return text == u"1"_s;
}

bool FitsIn(const QFont& font, const QString& text, const QRect& area) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height() + 2;
}

// Shrinks the font in steps of 5 % until the text fits the area, down to floorPoints at the least. False when
// the text does not fit even there (the font is then at the floor).
bool ShrinkToFit(QFont* font, const QString& text, const QRect& area, double floorPoints) {
    // Each step is taken from the starting size, not from the last one tried: 20 pt goes 20, 19,
    // 18 and so on. The floor itself is tried before the loop gives up.
    const double points = font->pointSizeF();
    for (double scale = 1.0;; scale -= 0.05) {
        // A floor above the starting size would enlarge the text here, which is why callers cap
        // the floor with std::min at the font's own size.
        font->setPointSizeF(std::max(points * scale, floorPoints));
        if (FitsIn(*font, text, area)) return true;
        if (points * scale <= floorPoints) return false;
    }
}

// A single line that is wider than its cell is drawn in a smaller size (down to 70 %, never under the smallest
// readable text) before it is cut.
void DrawFittedText(QPainter* painter, const QRect& rect, int flags, const QString& text, double smallestPoints) {
    QFont font = painter->font();
    if (!(flags & Qt::TextWordWrap) && !text.isEmpty()) {
        // With a 10 pt font and a smallest size of 9 pt the floor is 9, not 7. The result is
        // ignored: text too wide even at the floor is drawn at that size and cut at the cell by
        // the clip that paint() sets.
        ShrinkToFit(&font, text, rect, std::min(font.pointSizeF(), std::max(font.pointSizeF() * 0.7, smallestPoints)));
        // The smaller font stays on the painter after the call; paint() undoes it with its final
        // restore().
        painter->setFont(font);
    }
    painter->drawText(rect, flags, text);
}

// A name in at most maxLines lines of the width, broken between words (or anywhere in a word wider than a line);
// the last line ends in "…" where the name goes on.
QString ElidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it must be set before the line's length is
        // read or the next line is created.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text rather than its own share, so
        // elidedText() can see whether anything is left over. A rest that fits comes back
        // unchanged, without the "…".
        if (int(lines.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line broke; it would push centred and
        // right-aligned lines off their place.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(u'\n');
}

bool IsNumberType(int type) {
    return type == CellType::Number || type == CellType::Currency;
}

// The screens' touch buttons take no focus, so pressing one leaves the cell editor open and focused, and the
// entry would never reach its cell. A press anywhere outside the editor therefore takes the entry, before the
// pressed widget acts on it: a save reads the grid in its click handler, and the screen's Change handler
// (judging, row marks) has then already seen the entry.
class OutsidePressCommit : public QObject {
  public:
    // A filter on the application sees an event before the object it is meant for. The view is the
    // parent, so the filter is deleted with it and no pointer needs keeping.
    explicit OutsidePressCommit(GridView* view) : QObject(view), view_(view) { qApp->installEventFilter(this); }

  protected:
    // Every path returns false, so the press goes on to its target whatever happened to the entry.
    // The isWidgetType() test must come before the cast below, since windows and other plain
    // objects pass through an application filter too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !view_->isEditing()) return false;
        // The editor's own parts count as inside, also a combo's list, which is a window of its own.
        const QWidget* editor = view_->indexWidget(view_->currentIndex());
        // Climbs from the pressed widget through its parents; meeting the editor on the way means
        // the press was inside it.
        for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget())
            if (widget == editor) return false;
        view_->commitEditor();
        return false;
    }

  private:
    GridView* view_;
};

}  // namespace

// ---- GridStyle

GridStyle::GridStyle() = default;

// Qt sizes the scroll bars from this metric, so scrollBarExtent sets how broad a target the finger
// gets. Other metrics come from the base style.
int GridStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ScrollBarExtent) return scrollBarExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int GridStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    // QTableView reads the hint as a QRgb. Setting the alpha bits makes the line opaque when the
    // colour is given without them: 0xD0D0D0 becomes 0xFFD0D0D0.
    if (hint == SH_Table_GridLineColor) return static_cast<int>(gridLineColor | 0xFF000000u);
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// ---- key codes

int VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers) {
    // The results are Windows virtual key codes. Qt reports a keypad digit as the same key with a
    // modifier, so the modifier picks the range: 5 gives 53 on the main keys and 101 on the
    // keypad.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    // Qt's values for letters, like those for digits above, equal the Windows codes and pass
    // unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        // Qt sends Backtab for Shift+Tab. Both give 9; the modifiers sent along with keyDown tell
        // them apart.
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Asterisk:
            // Off the keypad a character gets the code of the key that carries it on a US
            // keyboard: the asterisk shares 56 with the 8, and plus shares 187 with the equals
            // sign.
            return keypad ? 106 : 56;
        case Qt::Key_Plus:
            return keypad ? 107 : 187;
        case Qt::Key_Minus:
            return keypad ? 109 : 189;
        case Qt::Key_Period:
            return keypad ? 110 : 190;
        case Qt::Key_Slash:
            return keypad ? 111 : 191;
        case Qt::Key_Equal:
            return 187;
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Semicolon:
            return 186;
        default:
            // Keys without an entry give 0. The callers emit keyDown for them all the same, so a
            // handler can receive 0.
            return 0;
    }
}

// ---- GridView

GridView::GridView(GridWidget* grid, GridModel* model) : QTableView(grid), grid_(grid), model_(model) {
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(model);
    // setItemDelegate() takes no ownership; the delegate lives and dies with the view because the
    // view is its parent.
    setItemDelegate(new GridDelegate(this));
    // Choosing a cell is not among the triggers, so a single tap opens no editor. A double tap,
    // the platform's edit key or plain typing does.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Fingers scroll the rows; a kinetic scroll needs pixel steps (per item, a finger's pixel would be a row).
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The gesture is built on the left mouse button, so it works for a mouse and for touches that
    // arrive as mouse events.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    // The press reaches the cell at once (a button cell shows it pressed, a double tap edits); the view itself
    // makes only a tap choose, so the press need not wait to see whether a scroll follows.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(properties);
    // The scroller can take over a touch before mouseMoveEvent() has noticed any movement. Marking
    // the touch here keeps the release after a scroll from counting as a tap. mousePressEvent()
    // clears the mark.
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging || state == QScroller::Scrolling) touchMoved_ = true;
    });

    QHeaderView* columns = horizontalHeader();
    // Allows a column to be narrowed to nothing; GridHeader::headerCells() leaves out sections of
    // size 0.
    columns->setMinimumSectionSize(0);
    // Column sections cannot tell one header row from another, so GridHeader finds the touched
    // caption itself on release. Row headers stay clickable, as their taps arrive through
    // sectionClicked.
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setSectionsClickable(true);
    rows->setHighlightSections(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);

    // QTableView offers no access to its corner button, so it is looked up among the direct
    // children by type. It may be null, and later uses test for that.
    corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner_) corner_->installEventFilter(this);

    auto* delegate = static_cast<GridDelegate*>(itemDelegate());
    // Queued, because the delegate emits this from within the editor's key event. The current cell
    // moves down once that event is finished and the editor has been told to close.
    connect(delegate, &GridDelegate::enterPressed, this, &GridView::moveDown, Qt::QueuedConnection);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.column() + 1, index.row() + 1); });
    // A press or a slide over the row headers chooses nothing; a tap on one chooses its row.
    disconnect(rows, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(rows, &QHeaderView::sectionEntered, this, nullptr);
    connect(rows, &QHeaderView::sectionClicked, this, [this](int section) {
        // The row becomes current before the signal goes out, so a handler that asks for the
        // current cell finds the tapped row.
        chooseRow(section);
        emit cellClicked(0, section + 1);
    });
    connect(rows, &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit cellDoubleClicked(0, section + 1); });
    new OutsidePressCommit(this);
}

// A style set on a widget does not reach its children, so headers, scroll bars and corner each get
// it. setStyle() takes no ownership either: the style must outlive the view.
void GridView::installStyle(QStyle* style) {
    setStyle(style);
    horizontalHeader()->setStyle(style);
    verticalHeader()->setStyle(style);
    horizontalScrollBar()->setStyle(style);
    verticalScrollBar()->setStyle(style);
    if (corner_) corner_->setStyle(style);
}

// AllEditTriggers opens the editor whatever triggers the constructor allowed. The result is false
// without a current cell, or when the view opens no editor, as for a cell whose flags do not
// permit editing.
bool GridView::startEditing() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return false;
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

// True means that an open editor handed over its content, not that the cell changed:
// setModelData() may still refuse a number beyond the column's maximum.
bool GridView::commitEditor() {
    if (!isEditing()) return false;
    // The view edits only its current cell: moving the current cell closes the editor.
    const QPointer<QWidget> editor = indexWidget(currentIndex());
    if (!editor) return false;
    // A Hangul syllable still being composed is part of what the operator typed.
    if (editor->hasFocus()) QGuiApplication::inputMethod()->commit();
    // Runs the delegate's setModelData() and with it the handlers of the edit, which may delete
    // the editor. The QPointer turns null in that case, which the test below relies on.
    commitData(editor);
    // The Change handler may have rebound the grid or moved the current cell, closing the editor itself.
    if (editor && indexWidget(currentIndex()) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// For changes that alter header sizes. The headers announce new size hints first, then
// updateGeometries() lays the view out by them, and the repaints come last so they use the new
// layout.
void GridView::refreshGeometry() {
    horizontalHeader()->updateGeometry();
    verticalHeader()->updateGeometry();
    updateGeometries();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    if (corner_) corner_->update();
}

// For changed captions or colours, where sizes stay as they are and no new layout is needed.
void GridView::repaintHeaders() {
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    if (corner_) corner_->update();
}

// Takes the row's own height, else that of the first header row, else room for two lines of text
// and 6 pixels. With 35 pt set on the first row alone, a second header row gets 35 pt too. The
// finger-sized minimum applies to set heights; the fallback follows the font of column 1.
int GridView::headerRowHeight(int headerIndex) const {
    const int row = GridModel::kFirstHeaderRow + headerIndex;
    double points = model_->rowHeightPt(row);
    if (points < 0 && headerIndex > 0) points = model_->rowHeightPt(GridModel::kFirstHeaderRow);
    // As high as the rows it names, which are never lower than a finger.
    if (points >= 0) return std::max(kSmallestTouchPixels, grid_->pointsToPixels(points));
    const QFontMetrics metrics(cellFont(1, row));
    return metrics.lineSpacing() * 2 + 6;
}

// The same heights, added in the same order, place the captions in headerCells(), cellAt() and
// paintCorner(). Without header rows the result is 0.
int GridView::headerHeight() const {
    int height = 0;
    for (int i = 0; i < model_->headerRows(); ++i) height += headerRowHeight(i);
    return height;
}

int GridView::rowHeaderWidth() const {
    return grid_->charsToPixels(model_->column(0).widthChars);
}

// Converts the pixel limit to points for this screen, so it can be compared with font sizes: at 96
// dpi, 16 pixels would be 12 pt.
double GridView::smallestPoints() const {
    return kSmallestTextPixels * 72.0 / logicalDpiY();
}

// The cell's size replaces the base size when it is set and above zero. Zoom comes next and the
// readable minimum last, so zooming out cannot go below it: 12 pt at zoom 1.5 gives 18.
QFont GridView::cellFont(int col, int row) const {
    QFont font = baseFont;
    const QVariant size = model_->attr(col, row, Attr::FontSize);
    const double points = size.isValid() && size.toDouble() > 0 ? size.toDouble() : baseFont.pointSizeF();
    font.setPointSizeF(std::max(smallestPoints(), points * zoom));
    const QVariant bold = model_->attr(col, row, Attr::Bold);
    // An unset attribute is an invalid QVariant, not false. Testing it keeps the base font's
    // weight for cells that say nothing about bold.
    if (bold.isValid()) font.setBold(bold.toBool());
    return font;
}

QRect GridView::textArea(int col, int row, const QRect& cellRect) const {
    // Numbers keep less margin: their digits matter more than the air beside them.
    const int margin = IsNumberType(model_->cellType(col, row)) ? 2 : 4;
    // In a combo cell 200 wide and 40 high, the right edge moves from 199 to 175: 20 for the arrow
    // and 4 of gap. The triangle's area starts at 177. widthNeeded() derives its margins from this
    // method, so a change here reaches the column widths too.
    QRect area = cellRect.adjusted(margin, 1, -margin, -1);
    if (model_->cellType(col, row) == CellType::Combo && !model_->isLocked(col, row))
        area.setRight(cellRect.right() - ComboArrowWidth(cellRect) - 4);
    return area;
}

// Returns the text, font and flags exactly as they are to be drawn. paint() and showWholeText()
// share it, so the tip appears for the same texts that are drawn incomplete.
FittedText GridView::fittedText(int col, int row, const QRect& area) const {
    FittedText fitted{model_->text(col, row), cellFont(col, row)};
    if (fitted.text.isEmpty()) return fitted;
    // Multi-line cells wrap at their full font size and are not measured; lines beyond the area
    // are cut in drawing.
    if (model_->multiLine(col, row)) {
        fitted.lineFlags = Qt::TextWordWrap;
        return fitted;
    }
    // Numbers shrink further than text; neither goes under the smallest readable text.
    const bool number = IsNumberType(model_->cellType(col, row));
    const double points = fitted.font.pointSizeF();
    // At 16 pt with a smallest size of 9 pt, a number may shrink to 9 (half would be 8) and other
    // text to 11.2. The outer minimum covers a cell that already starts at or below the limit.
    const double floorPoints = std::min(points, std::max(points * (number ? 0.5 : 0.7), smallestPoints()));
    // A number stays on one line even in a wrapping column.
    if (!number && model_->column(col).wraps) return fittedName(fitted, area, floorPoints);
    if (ShrinkToFit(&fitted.font, fitted.text, area, floorPoints)) return fitted;
    fitted.whole = false;
    if (number) {
        // A cut number would read as another, smaller one: past the smallest size it shows the mark.
        fitted.text = GridWidget::kOverflowMark;
        // The font already stands at the floor, so the mark is tried at that one size. fits
        // becomes false when not even the mark has room, which tells a caller that the column is
        // too narrow.
        fitted.fits = ShrinkToFit(&fitted.font, fitted.text, area, floorPoints);
        return fitted;
    }
    // Measured with the shrunken font; the metrics of the starting size would cut off more than
    // needed.
    fitted.text = QFontMetrics(fitted.font).elidedText(fitted.text, Qt::ElideRight, area.width());
    return fitted;
}

// A name takes one line, or two, before its size gives way; at the smallest size it ends in "…" where it goes on.
FittedText GridView::fittedName(FittedText fitted, const QRect& area, double floorPoints) const {
    const double points = fitted.font.pointSizeF();
    for (double scale = 1.0;; scale -= 0.05) {
        fitted.font.setPointSizeF(std::max(points * scale, floorPoints));
        const QFontMetrics metrics(fitted.font);
        // Caps the name at two lines even in a tall cell: 40 pixels of height with 16 pixel lines
        // allow 32, so three lines at 48 are turned down.
        const int tallest = std::min(area.height() + 2, 2 * metrics.lineSpacing());
        // All three layouts are tried at one size before the next smaller one: a single line,
        // breaks between words, then breaks anywhere. A break inside a word is therefore preferred
        // to smaller text.
        for (int flags : {int(Qt::TextSingleLine), int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
            const QRect needed = metrics.boundingRect(area, flags, fitted.text);
            if (needed.width() <= area.width() && needed.height() <= tallest) {
                fitted.lineFlags = flags;
                return fitted;
            }
        }
        if (points * scale <= floorPoints) break;
    }
    const QFontMetrics metrics(fitted.font);
    // As many lines as the height holds, one at the least: with 20 pixel lines, an area of 30
    // gives one and an area of 40 gives two.
    const int lines = std::clamp((area.height() + 2) / metrics.lineSpacing(), 1, 2);
    fitted.text = ElidedLines(fitted.text, fitted.font, area.width(), lines);
    fitted.lineFlags = 0;  // the lines are broken in the text
    fitted.whole = false;
    return fitted;
}

// The width in pixels at which the column's data cells show whole at their full size. Captions are
// not counted, and a column with nothing to measure gives 0, so a caller needs a lower limit of
// its own, such as leastWidth().
int GridView::widthNeeded(int col) const {
    // A name needs about half its line in each of two lines; a little more, as lines break between words.
    const double share = model_->column(col).wraps ? 0.6 : 1.0;
    int needed = 0;
    // The cells of a column nearly always share one font: its metrics are made once, not once a row.
    std::optional<std::pair<QFont, QFontMetrics>> measure;
    const QRect wide(0, 0, 10000, 100);
    for (int row = 1; row <= model_->rows(); ++row) {
        const int type = model_->cellType(col, row);
        // Check boxes and buttons show no cell text, and multi-line text wraps to whatever width
        // it gets.
        if (type == CellType::CheckBox || type == CellType::Button || model_->multiLine(col, row)) continue;
        const QString text = model_->text(col, row);
        if (text.isEmpty()) continue;
        const QFont font = cellFont(col, row);
        if (!measure || measure->first != font) measure.emplace(font, QFontMetrics(font));
        // The margins of textArea() and a pixel of grid line on either side.
        const int margins = wide.width() - textArea(col, row, wide).width() + 2;
        // A plain text 120 pixels long needs 130, with 8 of margin and 2 for grid lines. In a
        // wrapping column it needs 72 + 10 = 82.
        needed = std::max(needed, int(std::ceil(measure->second.horizontalAdvance(text) * share)) + margins);
    }
    return needed;
}

int GridView::leastWidth(int col) const {
    // Room for three Hangul syllables in the font of the first data row. The 10 pixels match the
    // margins widthNeeded() adds to a plain text cell.
    return QFontMetrics(cellFont(col, 1)).horizontalAdvance(u"가나다"_s) + 10;
}

// For data cells alone: a header row or column 0 has no model index, so there would be no cell
// rectangle to measure against.
FittedText GridView::fittedText(int col, int row) const {
    const QModelIndex index = model_->index(row - 1, col - 1);
    return fittedText(col, row, textArea(col, row, visualRect(index)));
}

// Draws captions, row headers and the corner alike, as a raised tile with light upper and left
// edges and dark lower and right ones.
void GridView::paintHeaderCell(QPainter* painter, const QRect& rect, int col, int row, const QString& text,
                               bool highlighted) const {
    painter->save();
    const QColor back = highlighted ? QColor::fromRgb(selectionBack) : QColor::fromRgb(model_->backColor(col, row));
    painter->fillRect(rect, back);
    painter->setPen(QColor(Qt::white));
    painter->drawLine(rect.topLeft(), QPoint(rect.right() - 1, rect.top()));
    painter->drawLine(rect.topLeft(), QPoint(rect.left(), rect.bottom() - 1));
    painter->setPen(QColor::fromRgb(headerShadow));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    // The edges are drawn before this clip is set, so a caption too large for its cell cannot run
    // over them.
    painter->setClipRect(rect.adjusted(1, 1, -1, -1));
    painter->setPen(QColor::fromRgb(model_->foreColor(col, row)));
    const FittedText fitted = fittedCaption(col, row, rect, text);
    const int align = static_cast<int>(AlignmentFor(model_->hAlign(col, row), model_->vAlign(col, row)));
    painter->setFont(fitted.font);
    // These margins must equal the ones in fittedCaption(), which chose the font for exactly this
    // area.
    painter->drawText(rect.adjusted(2, 1, -3, -2), align | fitted.lineFlags, fitted.text);
    painter->restore();
}

// Captions break at spaces and line feeds, and anywhere when a word is wider than its column (Hangul has no break
// between syllables); a caption that still does not fit is drawn smaller, down to 60 % and never under the
// smallest readable text.
FittedText GridView::fittedCaption(int col, int row, const QRect& rect, const QString& text) const {
    const QRect area = rect.adjusted(2, 1, -3, -2);
    FittedText fitted{text, cellFont(col, row)};
    const double points = fitted.font.pointSizeF();
    const double floorPoints = std::min(points, std::max(points * 0.6, smallestPoints()));
    for (double scale = 1.0;; scale -= 0.05) {
        fitted.font.setPointSizeF(std::max(points * scale, floorPoints));
        const QFontMetrics metrics(fitted.font);
        // Starts again from the whole caption, since the previous size may have put a line feed
        // into it that this size does not need.
        fitted.text = text;
        fitted.lineFlags = Qt::TextWordWrap;
        QRect needed = metrics.boundingRect(area, fitted.lineFlags, text);
        if (needed.width() > area.width() && !text.contains(u' ') && !text.contains(u'\n')) {
            // One word too wide for its column breaks in the middle ("작업" over "인원"), not after all it can hold.
            fitted.text = text.left((text.size() + 1) / 2) + u'\n' + text.mid((text.size() + 1) / 2);
            needed = metrics.boundingRect(area, fitted.lineFlags, fitted.text);
        }
        // Reached by captions with one long word among several, and by halves that are still too
        // wide.
        if (needed.width() > area.width()) {
            fitted.lineFlags = Qt::TextWrapAnywhere;
            needed = metrics.boundingRect(area, fitted.lineFlags, fitted.text);
        }
        fitted.fits = needed.width() <= area.width() && needed.height() <= area.height() + 2;
        // At the floor the caption is returned even if it does not fit; fits then says so. A 10 pt
        // caption stops at 6 pt, or at the smallest readable size if that is larger.
        if (fitted.fits || points * scale <= floorPoints) return fitted;
    }
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // While an editor is open the delegate's event filter reports its keys, so reporting them here
    // as well would announce a key twice.
    if (!isEditing()) emit keyDown(VirtualKeyCode(event->key(), event->modifiers()), event->modifiers());
    const QModelIndex index = currentIndex();
    if (event->key() == Qt::Key_Space && index.isValid() && !isEditing()) {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        if (model_->cellType(col, row) == CellType::CheckBox && !model_->isLocked(col, row)) {
            // The same toggle a tap makes in GridDelegate::editorEvent(). The value is stored
            // before the signal, so a handler reads the new state, and the early return keeps
            // Space from QTableView's own key handling.
            const QString next = IsChecked(model_->text(col, row)) ? u"0"_s : u"1"_s;
            model_->setData(index, next, Qt::EditRole);
            emit buttonClicked(col, row, next == u"1"_s ? 1 : 0);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    // The second test matters when no corner button was found: corner_ is null then and must not
    // be painted.
    if (watched == corner_ && corner_) {
        if (event->type() == QEvent::Paint) {
            paintCorner(corner_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            emit cellClicked(0, GridModel::kFirstHeaderRow);
            return true;
        }
        // Press, release and double click are all kept from the button, whose own click would
        // select the whole table.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
    }
    return QTableView::eventFilter(watched, event);
}

// Header rows of column 0 are drawn here because they lie in the corner, outside both headers.
// With two rows of 40 pixels merged into one cell, the anchor is drawn 80 high and the second row
// only moves the position on.
void GridView::paintCorner(QWidget* corner) {
    QPainter painter(corner);
    painter.fillRect(corner->rect(), QColor::fromRgb(model_->headerBack));
    const int headerRows = model_->headerRows();
    int top = 0;
    for (int i = 0; i < headerRows; ++i) {
        const int row = GridModel::kFirstHeaderRow + i;
        const int height = headerRowHeight(i);
        const Span* span = model_->spanAt(0, row);
        if (span && span->row != row) {
            top += height;
            continue;
        }
        int total = height;
        if (span) {
            // The second limit cuts a span that reaches past the last header row.
            for (int k = 1; k < span->rows && i + k < headerRows; ++k) total += headerRowHeight(i + k);
        }
        paintHeaderCell(&painter, QRect(0, top, corner->width(), total), 0, row, model_->text(0, row), false);
        top += height;
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // GridHeader::paintSection() highlights the current row's header, so both the old and the new
    // one must be redrawn.
    verticalHeader()->viewport()->update();
    viewport()->update();  // the chosen row's frame spans the row
}

void GridView::chooseRow(int section) {
    // Keeps the column the operator was in and looks to the right for a visible one, stopping at
    // the last column. Without a current cell the search starts at the first.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < model_->columnCount() - 1 && isColumnHidden(column)) ++column;
    const QModelIndex index = model_->index(section, column);
    if (index.isValid()) setCurrentIndex(index);
}

// Focus alone chooses no row (the item view would take the first): an order is chosen by a touch only.
void GridView::focusInEvent(QFocusEvent* event) {
    const bool chosen = currentIndex().isValid();
    QTableView::focusInEvent(event);
    // The base class picks its cell during the call above, so it can only be taken back
    // afterwards. A cell chosen before the focus came is kept.
    if (!chosen && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
}

// A row is chosen by a tap that starts and ends on it. The press alone changes nothing, so that a finger put
// down to scroll, or slid to another row, leaves the chosen row as it was.
void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    touchIndex_ = indexAt(event->position().toPoint());
    touchStart_ = event->position().toPoint();
    touchMoved_ = false;
    // The scroller keeps the double-click event from the view while a finger is down: a second tap soon after on
    // the same cell is the double tap.
    doubleTap_ = touchIndex_.isValid() && touchIndex_ == lastTap_ &&
                 event->timestamp() - lastTapTime_ <= quint64(QApplication::doubleClickInterval());
    // The base handler makes the pressed cell current, and the code below puts the earlier one
    // back. The index is persistent because a handler run by the press may insert or remove rows.
    const QPersistentModelIndex chosen = currentIndex();
    QTableView::mousePressEvent(event);  // the delegate sees the press (a button cell shows it pressed)
    if (currentIndex() == chosen) return;
    if (chosen.isValid())
        selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::NoUpdate);
    else
        selectionModel()->clearCurrentIndex();
}

// Once set, the mark stays until the next press, so a finger that wanders off and returns to its
// cell makes no tap. manhattanLength() adds the two directions: 6 across and 5 down count as 11.
void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // A moving finger scrolls (the scroller has the moves); it never drags a selection.
    if ((event->position().toPoint() - touchStart_).manhattanLength() > QApplication::startDragDistance())
        touchMoved_ = true;
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || isEditing()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex released = indexAt(event->position().toPoint());
    // Needs a press on a valid cell, no scroll or long move since, and a release on that same
    // cell.
    const bool tap = !touchMoved_ && touchIndex_.isValid() && released == touchIndex_;
    touchIndex_ = QPersistentModelIndex();
    // The base handler does not see this release, so a scroll that ends over a check box or button
    // neither clicks nor toggles it.
    if (!tap) return;
    // Comes before the base handler so that the handlers of the click find the tapped cell already
    // current.
    setCurrentIndex(released);
    // A click handler may rebind the grid or remove the row. The persistent index turns invalid
    // then, and each later step tests it again.
    const QPersistentModelIndex index = released;
    QTableView::mouseReleaseEvent(event);  // the cell's click, check box or button
    if (index.isValid()) showWholeText(index);
    if (!doubleTap_ || !index.isValid()) {
        // Remembers this tap so that the next press can see whether it makes a pair with it.
        lastTap_ = index;
        lastTapTime_ = event->timestamp();
        return;
    }
    // Forgets the pair, so a third quick tap starts a new count and does not become a second
    // double tap.
    lastTap_ = QPersistentModelIndex();
    emit cellDoubleClicked(index.column() + 1, index.row() + 1);
    // The handler of the signal above may have opened an editor or removed the row, hence both
    // tests.
    if (index.isValid() && !isEditing()) edit(index, QAbstractItemView::DoubleClicked, event);
}

// A name cut short in its cell is read whole in a tip beside it, one tap away.
void GridView::showWholeText(const QModelIndex& index) {
    // A number replaced by the overflow mark also counts as not whole, so a tap shows its digits.
    if (fittedText(index.column() + 1, index.row() + 1).whole) return;
    const QRect cell = visualRect(index);
    // Passing the cell's rectangle closes the tip when the pointer leaves the cell; otherwise it
    // stays for up to 10 seconds.
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), model_->text(index.column() + 1, index.row() + 1),
                       viewport(), cell, 10000);
}

// The second press of a double tap, when it reaches the view as such.
void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || isEditing()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // Handed on as an ordinary press, so the touched cell and its position are recorded the usual
    // way and the release that follows completes the double tap.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers());
    press.setTimestamp(event->timestamp());
    mousePressEvent(&press);
    // Decided again without the time limit, because Qt has already judged the two presses to be
    // close enough. They must still hit the same cell.
    doubleTap_ = touchIndex_.isValid() && touchIndex_ == lastTap_;
}

void GridView::updateGeometries() {
    // Comes first, so the viewport already has its new width when the grid divides it among the
    // columns.
    QTableView::updateGeometries();
    // A scroll bar that came or went changed the width the columns share.
    grid_->shareWidthAgainIfChanged();
}

void GridView::paintEvent(QPaintEvent* event) {
    // The cells are painted first, so the row's frame lies over them.
    QTableView::paintEvent(event);
    paintChosenRow();
}

// A frame around the whole chosen row, thick enough to be seen from a step away; the cells keep their colours,
// which tell the row's state.
void GridView::paintChosenRow() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const int top = rowViewportPosition(current.row());
    // Starts at the scrolled-out left end and runs over all columns, so the frame's side edges
    // move with the row and do not stick to the viewport.
    const QRect row(-horizontalOffset(), top, horizontalHeader()->length(), rowHeight(current.row()));
    const int width = std::max(3, int(std::lround(3 * zoom)));
    QPainter painter(viewport());
    QPen pen(QColor::fromRgb(activeOutline), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen paints to both sides of its line, so the rectangle is drawn inwards by half the width:
    // a 3 pixel pen moves it 1 at the top and left and 2 at the bottom and right, which keeps the
    // frame inside the row.
    painter.drawRect(row.adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
}

void GridView::moveDown() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    // Below the last row there is no valid index, so Enter there leaves the current cell where it
    // is.
    const QModelIndex below = model_->index(index.row() + 1, index.column());
    if (below.isValid()) setCurrentIndex(below);
}

// ---- GridHeader

GridHeader::GridHeader(Qt::Orientation orientation, GridView* view) : QHeaderView(orientation, view), view_(view) {
    // Sections are also resized from code. A resize counts as the operator's drag only while the
    // header is pressed, and it keeps the release from being taken as a click.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        if (pressed_) resized_ = true;
    });
}

// QTableView takes the header's height or the row header's width from here. When either changes,
// GridView::refreshGeometry() must run for the new size to show.
QSize GridHeader::sizeHint() const {
    if (orientation() == Qt::Horizontal) return QSize(length(), view_->headerHeight());
    return QSize(view_->rowHeaderWidth(), length());
}

// Finds the caption under a point and writes the outputs only on success. With two rows of 40
// pixels, y = 50 lies in the second, kFirstHeaderRow + 1, and y = 80 in none.
bool GridHeader::cellAt(const QPoint& pos, int* col, int* row) const {
    if (orientation() != Qt::Horizontal) return false;
    const GridModel* model = view_->gridModel();
    const int logical = logicalIndexAt(pos.x());
    if (logical < 0) return false;
    int top = 0;
    int headerRow = 0;
    for (int i = 0; i < model->headerRows(); ++i) {
        const int height = view_->headerRowHeight(i);
        if (pos.y() >= top && pos.y() < top + height) {
            headerRow = GridModel::kFirstHeaderRow + i;
            break;
        }
        top += height;
    }
    // Zero can mean "none found" because header addresses start at kFirstHeaderRow, far below it.
    if (headerRow == 0) return false;
    int c = logical + 1;
    int r = headerRow;
    // A touch anywhere on a merged caption is reported as its anchor, the one cell that
    // headerCells() draws for it.
    if (const Span* span = model->spanAt(c, r)) {
        c = span->col;
        r = span->row;
    }
    *col = c;
    *row = r;
    return true;
}

QList<HeaderCell> GridHeader::headerCells() const {
    QList<HeaderCell> cells;
    const GridModel* model = view_->gridModel();
    const int headerRows = model->headerRows();
    // Running totals with one entry more than there are rows: heights of 40 and 30 give 0, 40, 70.
    // The height of a merged cell is then the difference of two entries.
    QList<int> tops(headerRows + 1, 0);
    for (int i = 0; i < headerRows; ++i) tops[i + 1] = tops[i] + view_->headerRowHeight(i);
    for (int i = 0; i < headerRows; ++i) {
        const int row = GridModel::kFirstHeaderRow + i;
        for (int c = 1; c <= model->cols(); ++c) {
            int cols = 1;
            int rows = 1;
            if (const Span* span = model->spanAt(c, row)) {
                // Cells covered by a span are skipped; the anchor stands for the whole.
                if (span->col != c || span->row != row) continue;
                cols = span->cols;
                rows = span->rows;
            }
            // The edges are gathered from the visible sections alone. Three merged columns of 50,
            // hidden and 70 pixels give a caption 120 wide, even if the hidden one is the anchor.
            // With all of them hidden, left stays above right and the caption is dropped.
            int left = INT_MAX;
            int right = INT_MIN;
            for (int k = c; k < c + cols && k <= model->cols(); ++k) {
                if (isSectionHidden(k - 1) || sectionSize(k - 1) == 0) continue;
                const int x = sectionViewportPosition(k - 1);
                left = std::min(left, x);
                right = std::max(right, x + sectionSize(k - 1));
            }
            if (left >= right) continue;
            cells.append({c, row, QRect(left, tops[i], right - left, tops[std::min(i + rows, headerRows)] - tops[i])});
        }
    }
    return cells;
}

void GridHeader::paintEvent(QPaintEvent* event) {
    // Row headers go through the base class, which calls paintSection() for each. Column captions
    // are painted here in one pass, since a section covers one column over the full height and
    // cannot hold merged cells.
    if (orientation() == Qt::Vertical) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const GridModel* model = view_->gridModel();
    for (const HeaderCell& cell : headerCells()) {
        if (!cell.rect.intersects(event->rect())) continue;
        view_->paintHeaderCell(&painter, cell.rect, cell.col, cell.row, model->text(cell.col, cell.row), false);
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (orientation() == Qt::Horizontal) return;  // drawn by paintEvent
    const GridModel* model = view_->gridModel();
    const int row = logicalIndex + 1;
    QString text = model->text(0, row);
    // A row header without a text of its own shows the row's number, counted from 1.
    if (text.isEmpty()) text = QString::number(row);
    const QModelIndex current = view_->currentIndex();
    const bool active = current.isValid() && current.row() == logicalIndex;
    view_->paintHeaderCell(painter, rect, 0, row, text, active);
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    pressPos_ = event->position().toPoint();
    // Set before the base handler runs, so that a resize beginning with this press is already seen
    // as the operator's.
    pressed_ = true;
    resized_ = false;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    QHeaderView::mouseReleaseEvent(event);
    // A small slip of the finger still counts: 6 across and 3 down make 9 and pass, 5 and 5 do
    // not.
    const bool click = pressed_ && !resized_ && (event->position().toPoint() - pressPos_).manhattanLength() < 10;
    pressed_ = false;
    if (!click || orientation() != Qt::Horizontal || event->button() != Qt::LeftButton) return;
    int col = 0;
    int row = 0;
    if (!cellAt(event->position().toPoint(), &col, &row)) return;
    // Sent before any sorting, so a handler still sees the rows in their former order.
    emit view_->cellClicked(col, row);
    if (view_->userSort) {
        // Touching the column named by sortColumn turns its direction round; any other column
        // starts ascending.
        const bool ascending = view_->sortColumn == col ? !view_->sortAscending : true;
        view_->grid()->sortByColumn(col, ascending);
    }
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    QHeaderView::mouseDoubleClickEvent(event);
    // Row headers report their double click through sectionDoubleClicked, which GridView's
    // constructor connects. A double click does not set pressed_, so the release after it is no
    // further click.
    if (orientation() != Qt::Horizontal) return;
    int col = 0;
    int row = 0;
    if (cellAt(event->position().toPoint(), &col, &row)) emit view_->cellDoubleClicked(col, row);
}

// ---- GridDelegate

GridDelegate::GridDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const QRect rect = option.rect;
    const QModelIndex current = view_->currentIndex();
    // In mode 2 the whole chosen row takes the selection colour; in other modes the current cell
    // gets a frame at the end of this method.
    const bool rowActive = view_->operationMode == 2 && current.isValid() && current.row() == index.row();

    painter->save();
    painter->fillRect(rect,
                      rowActive ? QColor::fromRgb(view_->selectionBack) : QColor::fromRgb(model->backColor(col, row)));
    painter->setClipRect(rect);
    const QFont font = view_->cellFont(col, row);
    painter->setFont(font);
    const QColor fore = QColor::fromRgb(model->foreColor(col, row));
    painter->setPen(fore);
    const int type = model->cellType(col, row);
    const bool locked = model->isLocked(col, row);
    const int hAlign = model->hAlign(col, row);
    const QString text = model->text(col, row);
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (type == CellType::CheckBox) {
        const QFontMetrics metrics(font);
        // Slightly larger than the text, at least 8 pixels and otherwise 6 less than the cell's
        // height: text 20 high gives 22, and a 40 pixel cell allows up to 34.
        const int side = std::clamp(int(std::lround(metrics.height() * 1.1)), 8, std::max(8, rect.height() - 6));
        int x = rect.left() + 6;
        if (hAlign == 1) x = rect.right() - 6 - side;
        if (hAlign == 2) x = rect.center().x() - side / 2;
        const QRect box(x, rect.center().y() - side / 2, side, side);
        painter->setBrush(locked ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
        painter->setPen(QPen(QColor(0x40, 0x40, 0x60), 2));
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        if (IsChecked(text)) {
            QPen pen(fore, std::max(2.0, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            QPainterPath path;
            path.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            path.lineTo(box.left() + side * 0.42, box.top() + side * 0.74);
            path.lineTo(box.left() + side * 0.80, box.top() + side * 0.28);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
    } else if (type == CellType::Button) {
        // The mouse button is asked as well, because a finger that slides off leaves
        // pressedButton_ set: the view passes on no release that was not a tap. Without the test
        // the button could be redrawn as pressed after the finger is gone.
        const bool down =
            pressedButton_.isValid() && pressedButton_ == index && (QGuiApplication::mouseButtons() & Qt::LeftButton);
        const QRect face = rect.adjusted(3, 3, -3, -3);
        painter->setBrush(down ? QColor(0xC8, 0xD0, 0xF0) : QColor(0xF2, 0xF3, 0xFA));
        painter->setPen(QPen(QColor::fromRgb(view_->headerShadow), 1));
        painter->drawRoundedRect(face, 5, 5);
        painter->setPen(locked ? QColor(0x80, 0x80, 0x80) : fore);
        DrawFittedText(painter, face.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                       model->buttonCaption(col, row), view_->smallestPoints());
    } else {
        if (type == CellType::Combo && !locked) {
            const int arrow = ComboArrowWidth(rect);
            const QRect area(rect.right() - arrow - 2, rect.top(), arrow, rect.height());
            const QPointF c = area.center();
            const double s = arrow * 0.28;
            QPainterPath triangle;
            triangle.moveTo(c.x() - s, c.y() - s / 2);
            triangle.lineTo(c.x() + s, c.y() - s / 2);
            triangle.lineTo(c.x(), c.y() + s / 2 + 1);
            triangle.closeSubpath();
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x40, 0x40, 0x60));
            painter->drawPath(triangle);
            // The triangle was filled without a pen, and text drawn without one would be
            // invisible.
            painter->setPen(fore);
        }
        const QRect area = view_->textArea(col, row, rect);
        const FittedText fitted = view_->fittedText(col, row, area);
        const int flags = static_cast<int>(AlignmentFor(hAlign, model->vAlign(col, row))) | fitted.lineFlags;
        painter->setFont(fitted.font);
        painter->drawText(area, flags, fitted.text);
    }

    if (view_->operationMode != 2 && index == current) {
        QPen pen(QColor::fromRgb(view_->activeOutline), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The 3 pixel line reaches one pixel to either side, so this inset keeps all of it inside
        // the clip.
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const int type = model->cellType(col, row);
    const QFont font = view_->cellFont(col, row);
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(model->backColor(col, row)));
    palette.setColor(QPalette::Text, QColor::fromRgb(model->foreColor(col, row)));

    if (type == CellType::Combo) {
        auto* combo = new QComboBox(parent);
        combo->setFont(font);
        combo->addItems(model->comboList(col, row));
        const QVariant width = model->attr(col, row, Attr::ComboWidth);
        if (width.isValid() && width.toInt() > 0)
            combo->view()->setMinimumWidth(view_->grid()->charsToPixels(width.toInt()));
        // activated comes from the operator's choice and not from setCurrentIndex(), so filling
        // the combo in setEditorData() does not close it. The casts are needed because this method
        // is const and the signals are not.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<GridDelegate*>(this)->commitData(combo);
            emit const_cast<GridDelegate*>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        // Queued so that the list opens after the view has placed the combo and filled in its
        // value.
        if (view_->isVisible()) QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
        return combo;
    }

    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(font);
    edit->setPalette(palette);
    edit->setAlignment(AlignmentFor(model->hAlign(col, row), 2));
    if (type == CellType::Number || type == CellType::Currency) {
        // Currency cells take whole amounts: the decimals setting is read for Number cells alone.
        const int decimals = type == CellType::Number ? model->attr(col, row, Attr::Decimals).toInt() : 0;
        // With two decimals "-1,234.56" and "12." can be typed and "1.234" cannot. Without
        // decimals the point itself is refused.
        const QString pattern = decimals > 0 ? u"^-?[0-9,]*(\\.[0-9]{0,%1})?$"_s.arg(decimals) : u"^-?[0-9,]*$"_s;
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    } else if (type == CellType::Edit) {
        const int maxLength = model->attr(col, row, Attr::MaxLength).toInt();
        // Without a setting toInt() gives 0, which means no limit.
        if (maxLength > 0) edit->setMaxLength(maxLength);
    }
    return edit;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const QString text = model->editText(index.column() + 1, index.row() + 1);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A value missing from the list gives -1, so the combo shows no choice; setModelData()
        // then leaves the cell as it was.
        combo->setCurrentIndex(static_cast<int>(combo->findText(text)));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        edit->selectAll();  // typing replaces the content
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* itemModel, const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() >= 0) itemModel->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    const QString text = edit->text();
    const int type = model->cellType(col, row);
    if (type == CellType::Number || type == CellType::Currency) {
        double number = 0;
        // Text that does not read as a number skips the range check and goes to the model as
        // typed.
        if (GridModel::parseNumber(text, &number)) {
            // The limit holds in both directions: a maximum of 999 refuses 1000 as well as -1000.
            // Without a maximum any number passes.
            const QVariant max = model->attr(col, row, Attr::NumberMax);
            // An entry beyond the column's range is refused; the cell keeps its value.
            if (max.isValid() && std::fabs(number) > max.toDouble()) return;
        }
    }
    itemModel->setData(index, text, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The editor covers the whole cell, so the painted text does not show beside it.
    editor->setGeometry(option.rect);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(object);
        // An open editor has the focus, so its keys do not pass through the view's own report in
        // keyPressEvent(). This runs before the key has any effect on the entry.
        emit view_->keyDown(VirtualKeyCode(key->key(), key->modifiers()), key->modifiers());
        if (editor) {
            switch (key->key()) {
                case Qt::Key_Up:
                case Qt::Key_Down:
                    // The arrow keys do not leave edit mode (a combo list still moves its choice).
                    if (!qobject_cast<QComboBox*>(editor)) return true;
                    break;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // Enter in edit mode takes the entry and moves to the cell below.
                    emit commitData(editor);
                    // The entry must be taken before the editor is closed, as closing disposes of
                    // it. Returning true below keeps the base class from committing the same entry
                    // again.
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                    emit enterPressed();
                    return true;
                default:
                    break;
            }
        }
    }
    // Other keys and events, such as Tab, Escape and loss of focus, get the base class's usual
    // treatment.
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* itemModel, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    const GridModel* model = view_->gridModel();
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const int type = model->cellType(col, row);
    // Returning false leaves the event to the view. Other cell types and locked cells go that way,
    // so a locked button emits no buttonClicked.
    if (type != CellType::CheckBox && type != CellType::Button) return false;
    if (model->isLocked(col, row)) return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;

    if (event->type() == QEvent::MouseButtonPress) {
        // The press still makes the cell the active one.
        if (type == CellType::Button) {
            // Kept until the release, which counts only on the button that took the press.
            pressedButton_ = index;
            view_->viewport()->update(option.rect);
        }
        return false;
    }
    if (type == CellType::CheckBox) {
        const QString next = IsChecked(model->text(col, row)) ? u"0"_s : u"1"_s;
        // Stored before the signal, so a handler that reads the cell finds the state it is told
        // about.
        itemModel->setData(index, next, Qt::EditRole);
        emit view_->buttonClicked(col, row, next == u"1"_s ? 1 : 0);
        return true;
    }
    const bool wasPressed = pressedButton_ == index;
    // Cleared before the signal, since a handler may open a dialog or rebuild the grid while it
    // runs.
    pressedButton_ = QPersistentModelIndex();
    view_->viewport()->update(option.rect);
    // A button has no state, so the last argument is 0 here, where a check box sends 1 or 0.
    if (wasPressed) emit view_->buttonClicked(col, row, 0);
    return true;
}

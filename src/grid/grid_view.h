#pragma once

// Internal parts of GridWidget: the table view, its two headers (column header rows with merged cells, and the
// row header column), the cell painter/editor and the style tweaks (scroll bar thickness, grid line colour).

#include <QFont>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTableView>

class GridModel;
class GridWidget;

class GridStyle : public QProxyStyle {
  public:
    GridStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

    int scrollBarExtent = 40;
    QRgb gridLineColor = 0xC0C0FF;
};

// Windows virtual-key code of a key event (what the original grid reported in KeyDown).
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// How a cell's text is drawn: the text (the display text; the overflow mark of a number too wide for its cell; a
// name in its lines, the last ending in "…" where it had no more room), the font it is drawn in, how its lines
// break, whether it fits the cell's text area in that font and whether it is the whole text.
struct FittedText {
    QString text;
    QFont font;
    bool fits = true;
    bool whole = true;
    int lineFlags = Qt::TextSingleLine;
};

// A caption of the column header rows where it is drawn: the anchor cell of a merged caption and its rectangle in
// the header's viewport.
struct HeaderCell {
    int col = 0;
    int row = 0;
    QRect rect;
};

class GridView : public QTableView {
    Q_OBJECT
  public:
    GridView(GridWidget* grid, GridModel* model);

    GridModel* gridModel() const { return model_; }
    GridWidget* grid() const { return grid_; }

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    bool startEditing();
    // Takes what the open cell editor holds into its cell and closes it, as Enter does but without moving on.
    // False when no editor is open.
    bool commitEditor();
    void refreshGeometry();  // after header rows or heights changed
    void repaintHeaders();
    void installStyle(QStyle* style);

    // Heights of the column header rows in pixels.
    int headerRowHeight(int headerIndex) const;
    int headerHeight() const;
    int rowHeaderWidth() const;

    // The smallest text the grid draws, in points: the terminal's smallest readable text at this screen.
    double smallestPoints() const;
    QFont cellFont(int col, int row) const;
    // Where a data cell's text goes inside the cell's rectangle, and how it is drawn there.
    QRect textArea(int col, int row, const QRect& cellRect) const;
    FittedText fittedText(int col, int row, const QRect& area) const;
    FittedText fittedText(int col, int row) const;  // in the cell's own rectangle
    // The width a column needs for the widest of its texts in the cells' own font: whole on one line, or for a
    // column of names in two lines; 0 for kinds that draw no text of their own.
    int widthNeeded(int col) const;
    // The least width a column of names keeps: a short name on one line.
    int leastWidth(int col) const;
    // Paints one header cell (column header, row header or corner).
    void paintHeaderCell(QPainter* painter, const QRect& rect, int col, int row, const QString& text,
                         bool highlighted) const;
    // How a header caption is drawn in its rectangle: broken into lines, and smaller where it must.
    FittedText fittedCaption(int col, int row, const QRect& rect, const QString& text) const;

    int operationMode = 0;
    QRgb headerShadow = 0x8080FF;
    QRgb selectionBack = 0xAADCF7;
    QRgb selectionText = 0x000000;
    QRgb activeOutline = 0x273FC5;
    bool userSort = false;
    int sortColumn = 0;
    bool sortAscending = true;
    QFont baseFont;  // the grid font as set, before zoom
    double zoom = 1.0;
    double defaultRowPt = 20;

  signals:
    void keyDown(int keyCode, Qt::KeyboardModifiers modifiers);
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void buttonClicked(int col, int row, int buttonDown);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

  private:
    void moveDown();
    void paintCorner(QWidget* corner);
    void chooseRow(int section);
    void paintChosenRow();
    void showWholeText(const QModelIndex& index);
    FittedText fittedName(FittedText fitted, const QRect& area, double floorPoints) const;

    GridWidget* grid_;
    GridModel* model_;
    QWidget* corner_ = nullptr;
    // The touch under way: where the finger went down and whether it has moved away since (a slide or a scroll,
    // which choose nothing).
    QPersistentModelIndex touchIndex_;
    QPoint touchStart_;
    bool touchMoved_ = false;
    bool doubleTap_ = false;  // the touch is the second of a double tap
    QPersistentModelIndex lastTap_;
    quint64 lastTapTime_ = 0;
};

class GridHeader : public QHeaderView {
    Q_OBJECT
  public:
    GridHeader(Qt::Orientation orientation, GridView* view);
    QSize sizeHint() const override;
    // Every caption of the column header rows, where it is drawn.
    QList<HeaderCell> headerCells() const;
    // The header cell (column, header row) at a point of the header, anchor of a merged cell.
    bool cellAt(const QPoint& pos, int* col, int* row) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    GridView* view_;
    QPoint pressPos_;
    bool pressed_ = false;
    bool resized_ = false;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit GridDelegate(GridView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  signals:
    void enterPressed();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  private:
    GridView* view_;
    QPersistentModelIndex pressedButton_;
};

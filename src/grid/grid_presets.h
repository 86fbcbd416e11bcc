#pragma once

#include <QString>

#include "grid/grid_binding.h"

// Horizontal alignment codes of a column; the vertical one of every screen is centre (2) as well.
namespace GridAlign {
constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Centre = 2;
}  // namespace GridAlign

// How a screen sets its grid up. Every screen starts without rows (they come with the binding) and with its first
// header row in the size of the cells; the defaults are what most screens pass: cell editing, bold text,
// one header row, no sorting by a header touch, resizable columns.
struct GridSetup {
    int columns = 0;
    int rowHeight = 40;  // points
    int fontSize = 16;
    bool bold = true;
    int headerRows = 1;
    int operationMode = 0;  // 0 cell editing, 2 whole-row selection
    bool headerSort = false;
    bool userResize = true;
};

// The setups the screens share.
// A full-screen list that has to show many rows at once: the work order list, the running job's material lots.
constexpr GridSetup ListGrid(int columns) {
    return {.columns = columns, .rowHeight = 35, .fontSize = 12};
}
// The list of an entry dialog over the running screen: defects, downtime, inspectors.
constexpr GridSetup DialogGrid(int columns) {
    return {.columns = columns, .rowHeight = 40, .fontSize = 16};
}
// A chooser read from a step away, in large text: the worker search, the product choice of a new work order.
constexpr GridSetup PickerGrid(int columns, int rowHeight) {
    return {.columns = columns, .rowHeight = rowHeight, .fontSize = 18};
}

// One column's description. The defaults are the most common column: a locked text cell, left-aligned,
// captioned in the first header row.
struct GridColumn {
    QString header{};  // the caption as shown; may hold a line feed
    ColumnId id{};     // the name the code addresses the column by; empty: the caption
    int width = 0;     // character widths
    int type = CellType::Edit;
    int maxLength = 0;  // edit: characters; number: the largest value as that many nines
    int decimals = 0;
    bool separator = false;  // number: thousands separator
    int align = GridAlign::Left;
    int valign = GridAlign::Centre;
    bool hidden = false;
    bool locked = true;
    bool popup = false;  // light green: a touch opens a keypad or picker
    bool multiLine = false;
    // A name: wraps to a second line and past that ends in "…", giving its width to the columns that must show
    // whole (numbers, codes, dates).
    bool wraps = false;
    int headerRow = GridAddress::HeaderRow1;

    QString columnId() const { return id.isEmpty() ? header : id.text(); }
};

// A whole count: right-aligned with thousands separators, up to `digits` nines; editable ones are filled on a
// keypad.
inline GridColumn CountColumn(const QString& header, int width, int digits, bool editable, ColumnId id = {}) {
    return {.header = header,
            .id = id,
            .width = width,
            .type = CellType::Number,
            .maxLength = digits,
            .separator = true,
            .align = GridAlign::Right,
            .locked = !editable};
}

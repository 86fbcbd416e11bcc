#include "grid/column_sharing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Rounds the widths down and hands the pixels left over to the first columns, so that they add up.
QList<int> WholePixels(const QList<double>& widths, int available) {
    QList<int> pixels;
    int used = 0;
    for (double width : widths) {
        pixels.append(std::max(0, int(std::floor(width))));
        used += pixels.last();
    }
    for (int i = 0; used < available && !pixels.isEmpty(); i = (i + 1) % int(pixels.size())) {
        ++pixels[i];
        ++used;
    }
    return pixels;
}

double Need(const ColumnShare& column) {
    return std::max(column.needed, column.least);
}

// Every column fits: the shares of those that need more grow to their need, paid by the others from what their
// shares hold beyond theirs, in proportion.
QList<double> WithinShares(const QList<ColumnShare>& columns, const QList<double>& shares) {
    double short_ = 0;
    double spare = 0;
    for (int i = 0; i < columns.size(); ++i) {
        short_ += std::max(0.0, Need(columns[i]) - shares[i]);
        spare += std::max(0.0, shares[i] - Need(columns[i]));
    }
    QList<double> widths;
    for (int i = 0; i < columns.size(); ++i) {
        const double beyond = shares[i] - Need(columns[i]);
        widths.append(beyond < 0 ? Need(columns[i]) : shares[i] - (spare > 0 ? beyond * short_ / spare : 0));
    }
    return widths;
}

// Not every column fits: whole columns first, the names share the rest, and past their least the whole columns
// give way in proportion to their need, never under their design share.
QList<double> WholeFirst(const QList<ColumnShare>& columns, const QList<double>& shares, double available) {
    double whole = 0;
    double wholeShares = 0;
    double least = 0;
    double namesBeyondLeast = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].givesWay) {
            least += columns[i].least;
            namesBeyondLeast += Need(columns[i]) - columns[i].least;
        } else {
            whole += Need(columns[i]);
            wholeShares += shares[i];
        }
    }
    const double forNames = available - whole;
    const double wholeScale = forNames >= least || whole <= 0 ? 1.0 : std::max(available - least, wholeShares) / whole;
    QList<double> widths;
    for (const ColumnShare& c : columns) {
        if (!c.givesWay)
            widths.append(Need(c) * wholeScale);
        else if (forNames <= least || namesBeyondLeast <= 0)
            widths.append(c.least);
        else
            widths.append(c.least + (Need(c) - c.least) * (forNames - least) / namesBeyondLeast);
    }
    return widths;
}

}  // namespace

QList<int> ShareColumnWidths(const QList<ColumnShare>& columns, int available) {
    const double designTotal = std::accumulate(columns.begin(), columns.end(), 0.0,
                                               [](double sum, const ColumnShare& c) { return sum + c.design; });
    QList<double> widths;
    if (available <= 0 || designTotal <= 0) {
        for (const ColumnShare& c : columns) widths.append(std::max(c.design, c.needed));
        return WholePixels(widths, 0);
    }
    QList<double> shares;
    double needs = 0;
    for (const ColumnShare& c : columns) {
        shares.append(c.design * available / designTotal);
        needs += Need(c);
    }
    widths = needs <= available ? WithinShares(columns, shares) : WholeFirst(columns, shares, available);
    const int total = int(std::lround(std::accumulate(widths.begin(), widths.end(), 0.0)));
    return WholePixels(widths, std::max(available, total));
}

#include "measview/CurveRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// A pixel counts as covered once less than this share of what lies under it
// still shows: all the segments beneath could add is under half a unit of
// colour.
constexpr float Open = 1.0f / 1024;

// The share of a pixel (a unit square) on the near side of a straight edge
// that lies `s` beyond its centre, for edges across one direction. Seen
// along the edge's normal, the square spreads over a + b, where a and b are
// the larger and smaller part of the unit direction: the share grows as the
// square of the distance from where the square begins, then straight (while
// the edge crosses two opposite sides), then eases into 1.
struct EdgeShare {
    float e; // where the square begins and ends, (a + b) / 2
    float f; // where the straight part begins and ends, (a - b) / 2
    float k; // 1 / 2ab

    // The direction of the edges or of their normal: either gives the same.
    EdgeShare(double x, double y)
    {
        double a = std::fabs(x), b = std::fabs(y);
        if (a < b)
            std::swap(a, b);
        // An edge along the pixel's sides is taken as turned a little (a
        // 64th of a pixel across one): its share moves by under a 500th, and
        // the sums below stay sound.
        b = std::max(b, 1.0 / 64);
        e = float((a + b) / 2);
        f = float((a - b) / 2);
        k = float(1 / (2 * a * b));
    }
    float operator()(float s) const
    {
        s = std::clamp(s, -e, e);
        const float near = std::max(s + f, 0.0f);
        const float far = std::max(s - f, 0.0f);
        return ((s + e) * (s + e) - near * near - far * far) * k;
    }
    // The share between two parallel edges that lie `lo` and `hi` beyond a
    // line through the pixel, the pixel's centre `t` beyond that line.
    float band(float t, float lo, float hi) const { return (*this)(hi - t) + (*this)(t - lo) - 1; }
};

// Added to a coordinate near the picture, it makes a number of 0 or more,
// which a conversion to a whole number rounds down.
constexpr int Bias = 1 << 24;

// The whole number at or below `value`, which lies near the picture.
int FloorNear(double value)
{
    return int(value + Bias) - Bias;
}

// The 64th of a pixel at or below `value`, which lies near the picture, as
// a count of 64ths.
std::int64_t Floor64th(double value)
{
    return std::int64_t((value + Bias) * 64) - std::int64_t(Bias) * 64;
}

// The pixels of `area` within `reach` of the box from left, top to right,
// bottom, which lies near the picture; an empty rectangle when there are
// none.
QRect PixelsNear(const QRect& area, double left, double top, double right, double bottom, double reach)
{
    const auto near = [](double v, int low, int high) {
        return FloorNear(std::clamp(v, low - 1.0, high + 1.0));
    };
    return QRect(QPoint(std::max(area.left(), near(left - reach, area.left(), area.right())),
                        std::max(area.top(), near(top - reach, area.top(), area.bottom()))),
                 QPoint(std::min(area.right(), near(right + reach, area.left(), area.right())),
                        std::min(area.bottom(), near(bottom + reach, area.top(), area.bottom()))));
}

// A segment's outline, a rectangle with its square ends, as Qt's raster
// engine (which drew these curves before) fills it: one whose ends lie on
// the same 64th of a pixel down, or across, is taken as level, or upright,
// there; any other is slanted, and has its corners put on the 64th of a
// pixel at or above and left of them (snap). A segment of no length is a
// level square of the width.
struct Outline {
    double cx = 0, cy = 0; // the middle
    double dx = 1, dy = 0; // the direction
    // Where the sides lie from the middle along and across the direction
    // (once a slanted outline is snapped, where the two corners of each lie
    // on average).
    double alongLo = 0, alongHi = 0, acrossLo = 0, acrossHi = 0;
    bool slanted = false;
    // A snapped outline's corners from the middle, in turn around it.
    bool snapped = false;
    float cornerX[4] = {}, cornerY[4] = {};

    Outline(double ax, double ay, double bx, double by, double half)
        : cx((ax + bx) / 2), cy((ay + by) / 2), alongLo(-half), alongHi(half), acrossLo(-half), acrossHi(half)
    {
        const double length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        if (!(length > 0))
            return;
        const double ux = (bx - ax) / length, uy = (by - ay) / length;
        // The ends of the outline, square ends included.
        const double px = ax - ux * half, py = ay - uy * half, qx = bx + ux * half, qy = by + uy * half;
        if (Floor64th(py) == Floor64th(qy)) {
            cx = (px + qx) / 2;
            cy = py;
            alongHi = std::fabs(qx - px) / 2;
        } else if (Floor64th(px) == Floor64th(qx)) {
            dx = 0;
            dy = 1;
            cx = px;
            cy = (py + qy) / 2;
            alongHi = std::fabs(qy - py) / 2;
        } else {
            dx = ux;
            dy = uy;
            slanted = true;
            alongHi = length / 2 + half;
        }
        alongLo = -alongHi;
    }

    // The corners of a slanted outline snapped. Each moves by under a 64th
    // of a pixel down and across: under Snap64ths 64ths off its sides.
    static constexpr double Snap64ths = 1.5;
    void snap()
    {
        const double halfLength = alongHi, half = acrossHi;
        alongLo = alongHi = acrossLo = acrossHi = 0;
        // Corners 0 to 3 in turn around the outline: its back and front on
        // one side, then its front and back on the other.
        const int along[4] = {-1, 1, 1, -1}, across[4] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c) {
            const double x =
                double(Floor64th(cx + along[c] * halfLength * dx - across[c] * half * dy)) / 64 - cx;
            const double y =
                double(Floor64th(cy + along[c] * halfLength * dy + across[c] * half * dx)) / 64 - cy;
            cornerX[c] = float(x);
            cornerY[c] = float(y);
            (along[c] < 0 ? alongLo : alongHi) += (x * dx + y * dy) / 2;
            (across[c] < 0 ? acrossLo : acrossHi) += (y * dx - x * dy) / 2;
        }
        snapped = true;
    }
};

// The share of the unit square with its top left corner at x, y (from an
// outline's middle) that the slanted outline covers: the outline cut by each
// side of the square in turn, and the area of what is left.
float SquareShare(const Outline& o, float x, float y)
{
    float xs[2][8], ys[2][8];
    int n = 4;
    for (int c = 0; c < 4; ++c) {
        xs[0][c] = o.cornerX[c] - x;
        ys[0][c] = o.cornerY[c] - y;
    }
    int from = 0;
    // Keeps the part of the polygon `from` where the coordinate `axis`
    // (0: x, 1: y) is at least 0 (`sign` 1) or at most 1 (`sign` -1).
    const auto cut = [&](int axis, float sign) {
        const float* px = xs[from];
        const float* py = ys[from];
        float* qx = xs[1 - from];
        float* qy = ys[1 - from];
        const float bound = sign > 0 ? 0.0f : 1.0f;
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            const int j = i + 1 < n ? i + 1 : 0;
            const float vi = (axis ? py[i] : px[i]) - bound, vj = (axis ? py[j] : px[j]) - bound;
            const bool inI = vi * sign >= 0, inJ = vj * sign >= 0;
            if (inI) {
                qx[kept] = px[i];
                qy[kept] = py[i];
                ++kept;
            }
            if (inI != inJ) {
                const float t = vi / (vi - vj);
                qx[kept] = axis ? px[i] + t * (px[j] - px[i]) : bound;
                qy[kept] = axis ? bound : py[i] + t * (py[j] - py[i]);
                ++kept;
            }
        }
        n = kept;
        from = 1 - from;
    };
    cut(0, 1);
    cut(0, -1);
    cut(1, 1);
    cut(1, -1);
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        twice += xs[from][i] * ys[from][j] - xs[from][j] * ys[from][i];
    }
    return std::fabs(twice) / 2;
}

// Cuts the line from a to b to the rectangle; false when no part of it lies
// inside.
bool ClipLine(double& ax, double& ay, double& bx, double& by, double left, double top, double right,
              double bottom)
{
    const double dx = bx - ax, dy = by - ay;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    double t0 = 0, t1 = 1;
    // Keeps the part where p t <= q.
    const auto keep = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!keep(-dx, ax - left) || !keep(dx, right - ax) || !keep(-dy, ay - top) || !keep(dy, bottom - ay))
        return false;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax += t0 * dx;
    ay += t0 * dy;
    return true;
}

// Bits lo to hi of a word, 0 <= lo <= hi <= 63.
std::uint64_t Bits(int lo, int hi)
{
    return (~std::uint64_t(0) >> (63 - hi)) & (~std::uint64_t(0) << lo);
}

int ColourUnit(float value)
{
    return std::clamp(int(value + 0.5f), 0, 255);
}

} // namespace

CurveRaster::CurveRaster(QImage& picture, const QRect& area) : picture(picture), area(area & picture.rect())
{
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (this->area.isEmpty())
        return;
    words = (this->area.width() + 63) / 64;
    open.assign(std::size_t(words) * std::size_t(this->area.height()), ~std::uint64_t(0));
    tilesPerRow = (this->area.width() + Tile - 1) / Tile;
    tiles.assign(std::size_t(tilesPerRow) * std::size_t((this->area.height() + Tile - 1) / Tile), -1);
}

CurveRaster::Layer& CurveRaster::layerAt(int x, int y)
{
    std::int32_t& tile = tiles[std::size_t(y / Tile) * std::size_t(tilesPerRow) + std::size_t(x / Tile)];
    if (tile < 0) {
        tile = std::int32_t(layers.size());
        layers.resize(layers.size() + Tile * Tile);
    }
    return layers[std::size_t(tile) + std::size_t(y % Tile * Tile + x % Tile)];
}

bool CurveRaster::anyOpen(const QRect& pixels) const
{
    const int lo = pixels.left() - area.left(), hi = pixels.right() - area.left();
    const std::uint64_t* row = &open[std::size_t(pixels.top() - area.top()) * std::size_t(words)];
    if (lo >> 6 == hi >> 6) {
        // Within one word of each row, as a segment mostly is.
        row += lo >> 6;
        std::uint64_t any = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y, row += words)
            any |= *row;
        return (any & Bits(lo & 63, hi & 63)) != 0;
    }
    for (int y = pixels.top(); y <= pixels.bottom(); ++y, row += words)
        for (int w = lo >> 6; w <= hi >> 6; ++w)
            if (row[w] & Bits(std::max(lo - w * 64, 0), std::min(hi - w * 64, 63)))
                return true;
    return false;
}

bool CurveRaster::covered(const QRectF& box, double width) const
{
    const double reach = width / 2 * 1.4143;
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top()) ||
        !std::isfinite(box.bottom()) || !std::isfinite(reach))
        return false;
    const QRect pixels = PixelsNear(area, box.left(), box.top(), box.right(), box.bottom(), reach);
    return pixels.isEmpty() || !anyOpen(pixels);
}

void CurveRaster::under(QPointF a, QPointF b, double width, QRgb color)
{
    if (width != reachWidth) {
        if (area.isEmpty() || !(width > 0) || !std::isfinite(width))
            return;
        // The square ends reach at most half the width times the root of 2
        // beyond the end points. A line that leaves the picture far is cut
        // short a pixel beyond that reach: the end made there and its square
        // end colour nothing inside, and the numbers below stay small. (The
        // picture, not the area: a segment is then the same in every area.)
        reachWidth = width;
        reach = width / 2 * 1.4143;
        const QRect whole = picture.rect();
        reachArea = QRectF(QPointF(whole.left() - reach - 1, whole.top() - reach - 1),
                           QPointF(whole.right() + 2 + reach, whole.bottom() + 2 + reach));
    }
    double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    const double left = reachArea.left(), right = reachArea.right();
    const double top = reachArea.top(), bottom = reachArea.bottom();
    const auto inside = [&](double x, double y) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    if (!(inside(ax, ay) && inside(bx, by)) &&
        (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
         !ClipLine(ax, ay, bx, by, left, top, right, bottom)))
        return;

    // The pixels of the area the segment may reach.
    const QRect pixels =
        PixelsNear(area, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), reach);
    if (pixels.isEmpty() || !anyOpen(pixels))
        return;
    const int x0 = pixels.left(), x1 = pixels.right(), y0 = pixels.top(), y1 = pixels.bottom();

    Outline o(ax, ay, bx, by, width / 2);
    const double cx = o.cx, cy = o.cy, dx = o.dx, dy = o.dy;
    const EdgeShare share(dx, dy);
    const float ux = float(dx), uy = float(dy);
    const float red = float(qRed(color)), green = float(qGreen(color)), blue = float(qBlue(color));

    // Within each row, the pixels whose centres lie in the rectangle grown
    // by the pixel's own reach (farther ones it does not touch): where the
    // distances along and across it stay within their reach.
    const double alongInverse = dx != 0 ? 1 / dx : 0, acrossInverse = dy != 0 ? 1 / dy : 0;
    for (int y = y0; y <= y1; ++y) {
        const double rowY = y + 0.5 - cy;
        // Centres relative to the middle, from that of the pixel before x0
        // (not taken) to that of x1.
        double from = x0 - 0.5 - cx, to = x1 + 0.5 - cx;
        const auto within = [&](double inverse, double offset, double lo, double hi) {
            // offset + x / inverse within (lo, hi) grown by the pixel's
            // reach (and as far as snapping may move a side), as x goes.
            lo -= share.e + Outline::Snap64ths / 64;
            hi += share.e + Outline::Snap64ths / 64;
            if (inverse == 0)
                return offset > lo && offset < hi;
            double a = (lo - offset) * inverse, b = (hi - offset) * inverse;
            if (a > b)
                std::swap(a, b);
            from = std::max(from, a);
            to = std::min(to, b);
            return from <= to;
        };
        if (!within(alongInverse, rowY * dy, o.alongLo, o.alongHi) ||
            !within(-acrossInverse, rowY * dx, o.acrossLo, o.acrossHi))
            continue;
        const int lo = std::max(x0, FloorNear(std::max(from + cx - 0.5, x0 - 1.0)) + 1) - area.left();
        const int hi = std::min(x1, FloorNear(std::min(to + cx - 0.5, x1 + 0.0))) - area.left();
        if (lo > hi)
            continue;
        const float py = float(rowY);
        std::uint64_t* row = &open[std::size_t(y - area.top()) * std::size_t(words)];
        for (int w = lo >> 6; w <= hi >> 6; ++w) {
            for (std::uint64_t bits = row[w] & Bits(std::max(lo - w * 64, 0), std::min(hi - w * 64, 63));
                 bits; bits &= bits - 1) {
                const int i = w * 64 + std::countr_zero(bits);
                if (o.slanted && !o.snapped)
                    o.snap();
                const float px = float(area.left() + i + 0.5 - cx);
                const float along = px * ux + py * uy;
                const float across = py * ux - px * uy;
                // Where one side of the outline (or two opposite ones)
                // crosses the pixel, its share is that of the bands between
                // them; where two sides meet, the corner is cut out of the
                // pixel (a level or upright outline's product is exact).
                const float alongShare = share.band(along, float(o.alongLo), float(o.alongHi));
                const float acrossShare = share.band(across, float(o.acrossLo), float(o.acrossHi));
                const float product = o.slanted && alongShare < 1 && acrossShare < 1
                                          ? SquareShare(o, px - 0.5f, py - 0.5f)
                                          : alongShare * acrossShare;
                // In whole 255ths (rounded down), as the painter lays a share
                // over a pixel.
                const float c = std::floor(std::min(product, 1.0f) * 255) / 255;
                if (!(c > 0))
                    continue;
                Layer& l = layerAt(i, y - area.top());
                const float k = (1 - l.covered) * c;
                l.covered += k;
                l.red += k * red;
                l.green += k * green;
                l.blue += k * blue;
                if (l.covered > 1 - Open)
                    row[w] &= ~(std::uint64_t(1) << (i & 63));
            }
        }
    }
}

void CurveRaster::finish()
{
    if (layers.empty())
        return;
    uchar* const bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        if (tiles[t] < 0)
            continue;
        const int left = int(t % std::size_t(tilesPerRow)) * Tile;
        const int top = int(t / std::size_t(tilesPerRow)) * Tile;
        const Layer* layer = &layers[std::size_t(tiles[t])];
        for (int y = top; y < top + Tile && y < area.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + (area.top() + y) * bytesPerLine) + area.left();
            for (int x = left; x < left + Tile && x < area.width(); ++x) {
                const Layer& l = layer[(y - top) * Tile + (x - left)];
                if (!(l.covered > 0))
                    continue;
                const float rest = std::max(1 - l.covered, 0.0f);
                const QRgb under = line[x];
                line[x] = qRgba(ColourUnit(l.red + rest * float(qRed(under))),
                                ColourUnit(l.green + rest * float(qGreen(under))),
                                ColourUnit(l.blue + rest * float(qBlue(under))),
                                ColourUnit(255 * l.covered + rest * float(qAlpha(under))));
            }
        }
    }
}

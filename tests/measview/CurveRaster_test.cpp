// Thick smoothed segments drawn straight into a picture's pixels, last
// first, against a painter that draws the same segments first to last with
// a square-ended smoothed pen: in every direction, of no length, piled on
// one another, crossing the picture's edges or far beyond them, within an
// area of the picture, and with ends that are no numbers.
#include "measview/CurveRaster.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

struct Segment {
    QPointF a, b;
    QRgb color = qRgb(0, 0, 255);
    double width = 2;
};

constexpr int Width = 64;
constexpr int Height = 48;

QImage Blank(QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(Width, Height, format);
    picture.fill(format == QImage::Format_RGB32 ? QColor(Qt::white) : QColor(Qt::transparent));
    return picture;
}

// The segments as a painter draws them, one after another.
QImage Painted(const std::vector<Segment>& segments, QImage picture)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Segment& s : segments) {
        QPen pen{QColor(s.color)};
        pen.setWidthF(s.width);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(QLineF(s.a, s.b));
    }
    return picture;
}

QImage Rastered(const std::vector<Segment>& segments, QImage picture)
{
    CurveRaster raster(picture);
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        raster.under(s->a, s->b, s->width, s->color);
    raster.finish();
    return picture;
}

struct Difference {
    int drawn = 0;   // pixels either picture changed
    int worst = 0;   // largest difference of a colour or alpha unit
    double mean = 0; // over the pixels drawn
};

// Compares the pixels as stored (premultiplied where they are): a pixel
// almost clear would otherwise magnify a unit of difference.
Difference Compare(const QImage& a, const QImage& b, const QImage& background)
{
    Difference d;
    long long sum = 0;
    const auto at = [](const QImage& image, int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = at(a, x, y), q = at(b, x, y), under = at(background, x, y);
            if (p == under && q == under)
                continue;
            ++d.drawn;
            const int unit = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.worst = std::max(d.worst, unit);
            sum += unit;
        }
    d.mean = d.drawn ? double(sum) / d.drawn : 0;
    return d;
}

// Points of a smooth curve (as a graph's curve is drawn) from x0 to x1.
std::vector<Segment> Curve(double x0, double x1, double y0, QRgb color)
{
    std::vector<Segment> out;
    const int n = 40;
    QPointF last(x0, y0);
    for (int k = 1; k <= n; ++k) {
        const double x = x0 + (x1 - x0) * k / n;
        const QPointF next(x, y0 + 30 * (1 - std::exp((x - x1) / 6)));
        out.push_back({last, next, color});
        last = next;
    }
    return out;
}

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 160, 0), Blue = qRgb(0, 0, 255);

struct Case {
    const char* name;
    std::vector<Segment> segments;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases = {
        {"horizontal",
         {{{5.3, 10.5}, {50.7, 10.5}}, {{5, 20}, {50, 20}, Red}, {{50.2, 30.3}, {4.6, 30.3}, Green}}},
        {"vertical",
         {{{10.5, 3}, {10.5, 35}}, {{30, 5.2}, {30, 33.8}, Red}, {{45.7, 40}, {45.7, 2.1}, Green}}},
        {"diagonal", {{{3, 3}, {55, 36}}, {{55.5, 3.2}, {3.1, 36.7}, Red}, {{20, 40}, {40, 20}, Green}}},
        {"shallow and steep",
         {{{2, 30}, {57, 25.5}}, {{40.2, 2}, {44.9, 37}, Red}, {{8, 40}, {9.1, 6}, Green}}},
        {"of no length", {{{20.3, 20.6}, {20.3, 20.6}}, {{40, 10}, {40, 10}, Red}, {{7.5, 7.5}, {7.5, 7.5}}}},
        {"short, as a curve's", Curve(4, 58, 8, Blue)},
        {"crossing, the later on top",
         {{{4, 24}, {60, 24}, Red},
          {{32, 2}, {32, 46}, Blue},
          {{6, 6}, {58, 42}, Green},
          {{4, 25}, {60, 23}, Red}}},
        {"wider and narrower pens",
         {{{4, 12}, {60, 16}, Red, 5}, {{4, 30}, {60, 26}, Blue, 1.5}, {{20, 4}, {22, 44}, Green, 3.5}}},
    };
    // The same segment a dozen times over, as a dozen equal measurements
    // draw it: its smoothed edges fill up as the painter's do. (A pixel the
    // outline barely touches may round to a 255th in one and to nothing in
    // the other, and each segment over it adds that.)
    Case piled{"piled up", {}};
    for (int k = 0; k < 12; ++k)
        piled.segments.push_back({{6.3, 9.1}, {57.8, 38.6}, k % 2 ? Red : Blue});
    cases.push_back(piled);
    // Two curves of many short segments, the second over the first.
    Case curves{"two curves", Curve(2, 60, 6, Blue)};
    for (const Segment& s : Curve(3, 61, 8.5, Red))
        curves.segments.push_back(s);
    cases.push_back(curves);
    return cases;
}

} // namespace

TEST(CurveRaster, DrawsAsThePainterDrawsTheSameSegmentsOneAfterAnother)
{
    EnsureApp();
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const Case& c : Cases()) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (format == QImage::Format_RGB32 ? ", on white" : ", on clear"));
            const QImage background = Blank(format);
            const QImage painted = Painted(c.segments, background);
            const QImage rastered = Rastered(c.segments, background);
            ASSERT_EQ(rastered.format(), format);
            const Difference d = Compare(rastered, painted, background);
            EXPECT_GT(d.drawn, 20);
            // A segment half a pixel off, or one drawn under where it should
            // lie over, is a hundred units off along its length.
            EXPECT_LE(d.worst, 16);
            EXPECT_LT(d.mean, 1.0);
        }
}

TEST(CurveRaster, SegmentsThatLeaveThePictureAreDrawnUpToItsEdges)
{
    EnsureApp();
    const double far = 1e9;
    const std::vector<Case> cases = {
        {"crossing the edges",
         {{{-10, 5}, {30, 20}}, {{50, -3}, {70, 45}, Red}, {{-3, 47}, {67, 46.5}, Green}}},
        {"along the edges", {{{0, 0.4}, {63.6, 0.4}}, {{63.5, 0}, {63.5, 48}, Red}, {{0, 47.7}, {64, 47.7}}}},
        {"from far away",
         {{{-1e7, 20}, {1e7, 22}}, {{30, -far}, {31, far}, Red}, {{-far, -far}, {far, far}, Green}}},
        {"near outside", {{{-0.5, -3}, {-0.5, 50}}, {{64.4, 60}, {64.4, -9}, Red}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage background = Blank();
        const Difference d =
            Compare(Rastered(c.segments, background), Painted(c.segments, background), background);
        EXPECT_GT(d.drawn, 0);
        EXPECT_LE(d.worst, 16);
        EXPECT_LT(d.mean, 1.5);
    }
    // Beyond the reach of its pen from every edge, a segment colours nothing.
    const QImage background = Blank();
    EXPECT_EQ(
        Rastered({{{-30, -30}, {-2, -2}}, {{66, 10}, {90, 40}}, {{10, 50}, {50, 50}, Red, 2}}, background),
        background);
}

TEST(CurveRaster, EndsThatAreNoNumbersOrNoWidthDrawNothing)
{
    EnsureApp();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Segment kept{{5, 5}, {50, 40}};
    const std::vector<Segment> nothing = {
        {{nan, 5}, {30, 30}},         {{5, 5}, {30, nan}},          {{-inf, 20}, {inf, 20}},
        {{10, 10}, {inf, 30}},        {{5, 40}, {60, 5}, Red, 0},   {{5, 40}, {60, 5}, Red, -2},
        {{5, 40}, {60, 5}, Red, nan}, {{5, 40}, {60, 5}, Red, inf},
    };
    const QImage background = Blank();
    const QImage alone = Rastered({kept}, background);
    for (const Segment& s : nothing) {
        SCOPED_TRACE(testing::Message() << s.a.x() << "," << s.a.y() << " to " << s.b.x() << "," << s.b.y()
                                        << " width " << s.width);
        EXPECT_EQ(Rastered({s}, background), background);
        // Given before and after a segment that is drawn, it leaves that alone.
        EXPECT_EQ(Rastered({s, kept, s}, background), alone);
    }
}

TEST(CurveRaster, AnAreaKeepsToItsPixelsAndAreasSideBySideMakeTheWhole)
{
    EnsureApp();
    std::vector<Segment> segments = Curve(2, 60, 6, Blue);
    for (const Segment& s : Curve(3, 61, 10, Red))
        segments.push_back(s);
    segments.push_back({{40, 2}, {20, 46}, Green});
    const QImage background = Blank();
    const QImage whole = Rastered(segments, background);

    const auto inArea = [&](QImage picture, const QRect& area) {
        CurveRaster raster(picture, area);
        for (auto s = segments.rbegin(); s != segments.rend(); ++s)
            raster.under(s->a, s->b, s->width, s->color);
        raster.finish();
        return picture;
    };
    // Bands of columns as the graph's threads draw them, the cut falling
    // within a word of pixels and on its edge.
    for (const int cut : {1, 29, 32, 63}) {
        SCOPED_TRACE(cut);
        const QImage left = inArea(background, QRect(0, 0, cut, Height));
        const QImage both = inArea(left, QRect(cut, 0, Width - cut, Height));
        EXPECT_EQ(both, whole);
    }
    // An area in the middle (and one reaching past the picture) colours its
    // own pixels as the whole picture does, and no other.
    for (const QRect& area : {QRect(13, 9, 30, 20), QRect(40, 30, 100, 100)}) {
        const QImage part = inArea(background, area);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                ASSERT_EQ(part.pixel(x, y), area.contains(x, y) ? whole.pixel(x, y) : background.pixel(x, y))
                    << x << "," << y;
    }
}

TEST(CurveRaster, APictureOfOtherPixelsIsMadePremultipliedArgb)
{
    EnsureApp();
    QImage picture(Width, Height, QImage::Format_RGB888);
    picture.fill(Qt::white);
    const std::vector<Segment> segments = Curve(4, 58, 8, Blue);
    {
        CurveRaster raster(picture);
        for (auto s = segments.rbegin(); s != segments.rend(); ++s)
            raster.under(s->a, s->b, s->width, s->color);
        raster.finish();
    }
    ASSERT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage background = Blank();
    const Difference d =
        Compare(picture.convertToFormat(QImage::Format_RGB32), Painted(segments, background), background);
    EXPECT_GT(d.drawn, 100);
    EXPECT_LE(d.worst, 16);
}

TEST(CurveRaster, ABoxIsCoveredWhenNoSegmentWithinItCouldChangeAPixel)
{
    EnsureApp();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const QImage background = Blank();
    // A wide level band over rows 18 to 29 of the left half (the area), its
    // square ends beyond the area's sides.
    const QRect area(0, 0, 32, Height);
    const auto drawn = [&](const std::vector<Segment>& beneath) {
        QImage picture = background;
        CurveRaster raster(picture, area);
        raster.under({-10, 24}, {50, 24}, 12, Red);
        for (const Segment& s : beneath)
            raster.under(s.a, s.b, s.width, s.color);
        raster.finish();
        return picture;
    };
    QImage picture = background;
    CurveRaster raster(picture, area);
    raster.under({-10, 24}, {50, 24}, 12, Red);
    struct Box {
        QRectF box;
        bool covered;
    };
    for (const auto& [box, covered] : {
             Box{QRectF(4, 21, 20, 6), true},     // within the band, its pen's reach too
             Box{QRectF(4, 19, 20, 6), false},    // its pen reaches the row above the band
             Box{QRectF(20, 22, 20, 4), true},    // partly beyond the area
             Box{QRectF(40, 0, 20, 40), true},    // wholly beyond the area
             Box{QRectF(-40, -40, 10, 10), true}, // beyond the picture
             Box{QRectF(4, 2, 20, 6), false},     // over the picture's own pixels
             Box{QRectF(nan, 22, 20, 4), false},  // no number: nothing is promised
         }) {
        SCOPED_TRACE(testing::Message()
                     << box.x() << "," << box.y() << " " << box.width() << "x" << box.height());
        EXPECT_EQ(raster.covered(box, 2), covered);
        // What a covered box promises: segments within it change nothing.
        if (covered && std::isfinite(box.x())) {
            const Segment within{box.topLeft(), box.bottomRight(), Blue};
            EXPECT_EQ(drawn({within}), drawn({}));
        }
    }
}

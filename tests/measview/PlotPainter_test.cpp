// A picture box's plot, its curves drawn straight into its pixels (in bands
// of the picture side by side when they are many), is the picture one
// painter draws curve after curve; and a model whose segments are made as
// it is painted is painted as one that holds them.
#include "PlotTestCurves.h"
#include "measview/PlotPainter.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::vector<MeasRecord> OverlappingCurves(int count)
{
    std::vector<MeasRecord> records;
    for (int c = 0; c < count; ++c)
        records.push_back(ModuleCurve(5 + (c % 7) * 0.2, 300 + (c % 11) * 3));
    return records;
}

// The curves of `records` in colours by turns.
std::vector<PlotCurve> ByTurns(const std::vector<MeasRecord>& records)
{
    const quint32 colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    std::vector<PlotCurve> curves;
    for (std::size_t c = 0; c < records.size(); ++c) {
        PlotCurve curve;
        curve.record = &records[c];
        curve.ivColor = colours[c % 4];
        curve.pvColor = colours[(c + 1) % 4];
        curves.push_back(curve);
    }
    return curves;
}

// A picture box of `size` showing the plot of `curves` (the P-V view or
// not), and the picture one painter paints of the same plot over the same
// background.
std::pair<QImage, QImage> ShownAndPainted(const std::vector<PlotCurve>& curves, bool pvView, QSize size)
{
    PlotParams params;
    params.pvView = pvView;
    QLabel picture;
    picture.resize(size);
    const PlotModel model = BuildPlot(curves, params, PictureSurface(&picture));
    EXPECT_TRUE(model.framed);
    ShowPlot(&picture, model);
    const QImage shown = picture.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QSize inner = picture.contentsRect().size();
    QPixmap one(inner);
    one.fill(picture.palette().color(picture.backgroundRole()));
    {
        QPainter painter(&one);
        painter.setFont(picture.font());
        PaintPlot(painter, model, QRectF(QPointF(0, 0), QSizeF(inner)));
    }
    return {shown, one.toImage().convertToFormat(QImage::Format_ARGB32)};
}

// Hands each pair of pixels at one place of two pictures of one size to
// `look`, with the largest difference of their colour units.
template <typename Look> void EachPixelPair(const QImage& first, const QImage& second, Look look)
{
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x) {
            const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
            look(a, b,
                 std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b))}));
        }
}

} // namespace

TEST(PlotPainter, AFewCurvesShownAsOnePainterPaintsThem)
{
    EnsureApp();
    // Three curves of a small graph, each view: the smoothed edges of the
    // curves drawn into the pixels stay within a few units of the painter's;
    // a curve a pixel off or out of its order would be a hundred units off
    // along its length.
    const std::vector<MeasRecord> records = {ModuleCurve(8.9, 410), ModuleCurve(7.2, 380),
                                             ModuleCurve(5, 300)};
    const std::vector<PlotCurve> curves = ByTurns(records);
    for (const bool pv : {false, true}) {
        SCOPED_TRACE(pv ? "P-V view" : "I-V view");
        const auto [shown, painted] = ShownAndPainted(curves, pv, QSize(200, 150));
        ASSERT_EQ(shown.size(), painted.size());
        const auto grey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); };
        int curvePixels = 0, frameApart = 0, worst = 0;
        long long sum = 0;
        EachPixelPair(shown, painted, [&](QRgb a, QRgb b, int d) {
            // The frame (greys alone) is the painter's in both.
            if (!grey(a) || !grey(b))
                ++curvePixels;
            else
                frameApart += a != b;
            worst = std::max(worst, d);
            sum += d;
        });
        EXPECT_EQ(frameApart, 0);
        EXPECT_GT(curvePixels, pv ? 2500 : 1500);
        EXPECT_LE(worst, 8);
        EXPECT_LT(double(sum) / curvePixels, 1.0);
    }
}

TEST(PlotPainter, ManyCurvesInBandsMakeThePictureOfOnePainter)
{
    EnsureApp();
    // Overlapping curves in colours by turns, so that any curve drawn out of
    // its order shows where it crosses its neighbours.
    const std::vector<MeasRecord> records = OverlappingCurves(120);
    const auto [layered, single] = ShownAndPainted(ByTurns(records), true, QSize(360, 340));

    ASSERT_EQ(layered.size(), single.size());
    const QRgb background = single.pixel(0, 0);
    int drawn = 0;
    int worst = 0;
    int apart = 0; // pixels more than 3 units apart
    EachPixelPair(layered, single, [&](QRgb, QRgb b, int d) {
        if (b != background)
            ++drawn;
        worst = std::max(worst, d);
        apart += d > 3 ? 1 : 0;
    });
    EXPECT_GT(drawn, 5000);
    // Along the smoothed edges of the lines the colours round a few units
    // apart; a curve drawn out of its order would put another colour on top
    // where it crosses its neighbours, hundreds of pixels.
    EXPECT_LE(worst, 24);
    EXPECT_LT(apart, drawn / 100);
}

TEST(PlotPainter, SegmentsMadeWhenPaintedPaintThePictureOfTheSegmentsHeld)
{
    EnsureApp();
    // Many curves in colours by turns, some not drawn, one with a point
    // that is no number in the middle of the list.
    std::vector<MeasRecord> records = OverlappingCurves(300);
    records[150].IvPoints[40][MeasRecord::Amp] = QStringLiteral("x");
    std::vector<PlotCurve> curves = ByTurns(records);
    for (std::size_t c = 3; c < curves.size(); c += 17)
        curves[c].draw = false;
    for (const bool pv : {false, true})
        for (const bool stop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "P-V " << pv << ", stop at the bad curve " << stop);
            PlotParams params;
            params.pvView = pv;
            params.stopAtBadCurve = stop;
            QLabel held, made;
            held.resize(560, 400);
            made.resize(560, 400);
            const PlotModel withSegments = BuildPlot(curves, params, PictureSurface(&held));
            params.segmentsWhenPainted = true;
            const PlotModel withoutSegments = BuildPlot(curves, params, PictureSurface(&made));
            ASSERT_TRUE(withoutSegments.framed);
            EXPECT_LT(withoutSegments.items.size(), 100u);
            EXPECT_EQ(withoutSegments.badCurve, withSegments.badCurve);
            ASSERT_EQ(CurveCount(withoutSegments), CurveCount(withSegments));
            EXPECT_EQ(SegmentCount(withoutSegments, 0, CurveCount(withoutSegments)),
                      SegmentCount(withSegments, 0, CurveCount(withSegments)));

            // On screen, on layers.
            ShowPlot(&held, withSegments);
            ShowPlot(&made, withoutSegments);
            EXPECT_EQ(made.pixmap().toImage(), held.pixmap().toImage());
            // Onto a page, scaled, by one painter.
            QImage one(400, 300, QImage::Format_ARGB32_Premultiplied), two = one;
            one.fill(Qt::white);
            two.fill(Qt::white);
            {
                QPainter a(&one), b(&two);
                PaintPlot(a, withSegments, QRectF(10, 10, 380, 280), 1.5);
                PaintPlot(b, withoutSegments, QRectF(10, 10, 380, 280), 1.5);
            }
            EXPECT_EQ(two, one);
        }
}

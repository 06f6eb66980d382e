// A picture box's plot with many curves, drawn side by side in bands of
// the picture, is the picture one painter draws curve after curve; and a
// model whose segments are made as it is painted is painted as one that
// holds them.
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

} // namespace

TEST(PlotPainter, ManyCurvesInBandsMakeThePictureOfOnePainter)
{
    EnsureApp();
    // Overlapping curves in colours by turns, so that any curve drawn out of
    // its order shows where it crosses its neighbours.
    const std::vector<MeasRecord> records = OverlappingCurves(120);
    const std::vector<PlotCurve> curves = ByTurns(records);
    PlotParams params;
    params.pvView = true;
    QLabel picture;
    picture.resize(360, 340);
    const PlotModel model = BuildPlot(curves, params, PictureSurface(&picture));
    ASSERT_TRUE(model.framed);

    ShowPlot(&picture, model);
    const QImage layered = picture.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);

    const QSize size = picture.contentsRect().size();
    QPixmap one(size);
    one.fill(picture.palette().color(picture.backgroundRole()));
    {
        QPainter painter(&one);
        painter.setFont(picture.font());
        PaintPlot(painter, model, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QImage single = one.toImage().convertToFormat(QImage::Format_ARGB32);

    ASSERT_EQ(layered.size(), single.size());
    const QRgb background = single.pixel(0, 0);
    int drawn = 0;
    int worst = 0;
    int apart = 0; // pixels more than 3 units apart
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x) {
            const QRgb a = layered.pixel(x, y);
            const QRgb b = single.pixel(x, y);
            if (b != background)
                ++drawn;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            apart += d > 3 ? 1 : 0;
        }
    EXPECT_GT(drawn, 5000);
    // Where a band's clip cuts the smoothed edges of lines, the colours
    // round a few units apart; a curve drawn out of its order would put
    // another colour on top where it crosses its neighbours, hundreds of
    // pixels.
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

#include "measview/PlotPainter.h"

#include "measview/CurveRaster.h"
#include "measview/Parallel.h"
#include "platform/FlexGrid.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

bool IsCurve(const PlotItem& it)
{
    return it.kind == PlotItem::IvSegment || it.kind == PlotItem::PvSegment;
}

// The model's user scale stretched over the target rectangle.
struct Mapping {
    double left, top, sx, sy;
    Mapping(const PlotModel& model, const QRectF& target)
        : left(target.left()), top(target.top()), sx(target.width() / model.scaleWidth),
          sy(target.height() / model.scaleHeight)
    {
    }
    QPointF operator()(QPointF p) const { return QPointF(left + p.x() * sx, top + p.y() * sy); }
    QLineF operator()(const PlotItem& it) const { return QLineF((*this)(it.from), (*this)(it.to)); }
};

// A run of lines in one pen.
void DrawLines(QPainter& painter, const std::vector<QLineF>& lines, quint32 color, double width, bool curve)
{
    if (lines.empty())
        return;
    // The frame stays crisp on the pixel grid; the curves are smoothed.
    // A curve's segments end square: the squares close the joins as round
    // ends would, but a square-ended line is filled directly, where a round
    // end is first outlined and flattened, at every point of every curve.
    painter.setRenderHint(QPainter::Antialiasing, curve);
    QPen pen(ColorFromValue(color));
    pen.setWidthF(width);
    pen.setCapStyle(curve ? Qt::SquareCap : Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLines(lines.data(), int(lines.size()));
}

// Everything but the curves, in the model's order (it comes before them):
// each text at its baseline, lines of one pen that follow each other in
// one call.
void PaintFrame(QPainter& painter, const PlotModel& model, const Mapping& map, double penScale, double ascent)
{
    const std::vector<PlotItem>& items = model.items;
    std::vector<QLineF> lines;
    for (std::size_t k = 0; k < items.size();) {
        const PlotItem& it = items[k];
        if (IsCurve(it)) {
            ++k;
            continue;
        }
        if (it.isText()) {
            if (!it.text.isEmpty()) {
                painter.setPen(ColorFromValue(it.color));
                painter.drawText(map(it.from) + QPointF(0, ascent), it.text);
            }
            ++k;
            continue;
        }
        lines.clear();
        std::size_t end = k;
        for (; end < items.size() && !items[end].isText() && !IsCurve(items[end]) && items[end].color == it.color &&
               items[end].penWidth == it.penWidth;
             ++end)
            lines.push_back(map(items[end]));
        DrawLines(painter, lines, it.color, it.penWidth * penScale, false);
        k = end;
    }
}

// One curve: its I-V segments, then its P-V segments (the P-V view makes
// them one of each by turns), each kind as one run in its pen. Every line
// is filled on its own, so a curve drawn in runs of its own looks as the
// curves drawn in one run. `lines`: room kept for the next curve.
void PaintCurve(QPainter& painter, const PlotItem* segments, std::size_t count, const Mapping& map,
                double penScale, std::vector<QLineF>& lines)
{
    for (const PlotItem::Kind kind : {PlotItem::IvSegment, PlotItem::PvSegment}) {
        lines.clear();
        const PlotItem* first = nullptr;
        for (std::size_t k = 0; k < count; ++k)
            if (segments[k].kind == kind) {
                if (!first)
                    first = &segments[k];
                lines.push_back(map(segments[k]));
            }
        if (first)
            DrawLines(painter, lines, first->color, first->penWidth * penScale, true);
    }
}

void PaintCurves(QPainter& painter, const PlotModel& model, const Mapping& map, double penScale)
{
    std::vector<QLineF> lines;
    ForEachCurve(model, 0, CurveCount(model), [&](const PlotItem* segments, std::size_t count) {
        PaintCurve(painter, segments, count, map, penScale, lines);
    });
}

// Segments of a run looked at together: where a curve lies under those
// drawn over it, so many are passed over at once.
constexpr int SegmentsAtOnce = 8;

// The curves of `model` drawn straight into the pixels of `picture` within
// `area` (unscaled), as PaintCurves draws them: the last drawn first
// (CurveRaster), so of each curve its P-V segments from the last, then its
// I-V segments from the last.
void RasterCurves(QImage& picture, const QRect& area, const PlotModel& model, const Mapping& map)
{
    CurveRaster raster(picture, area);
    quint32 value = 0;
    QRgb rgb = ColorFromValue(value).rgb();
    const auto colour = [&](quint32 v) {
        if (v != value) {
            value = v;
            rgb = ColorFromValue(v).rgb();
        }
        return rgb;
    };
    ForEachCurve(
        model, 0, CurveCount(model),
        [&](const PlotItem* segments, std::size_t count) {
            for (const PlotItem::Kind kind : {PlotItem::PvSegment, PlotItem::IvSegment})
                for (std::size_t end = count; end > 0;) {
                    // The next few segments of the run back from `end`, and
                    // the box of their end points.
                    std::size_t begin = end;
                    int n = 0, width = 0;
                    double left = 0, right = -1, top = 0, bottom = -1;
                    for (; begin > 0 && n < SegmentsAtOnce; --begin) {
                        const PlotItem& it = segments[begin - 1];
                        if (it.kind != kind)
                            continue;
                        const QPointF a = map(it.from), b = map(it.to);
                        if (n++ == 0) {
                            left = right = a.x();
                            top = bottom = a.y();
                        }
                        left = std::min({left, a.x(), b.x()});
                        right = std::max({right, a.x(), b.x()});
                        top = std::min({top, a.y(), b.y()});
                        bottom = std::max({bottom, a.y(), b.y()});
                        width = std::max(width, it.penWidth);
                    }
                    if (n > 0 && !raster.covered(QRectF(QPointF(left, top), QPointF(right, bottom)), width))
                        for (std::size_t k = end; k > begin; --k) {
                            const PlotItem& it = segments[k - 1];
                            if (it.kind == kind)
                                raster.under(map(it.from), map(it.to), it.penWidth, colour(it.color));
                        }
                    end = begin;
                }
        },
        CurveOrder::LastFirst);
    raster.finish();
}

// Lines of curves per band below which one thread draws them all.
constexpr int LinesPerBand = 2000;

// The curves of `model` drawn into `picture` (unscaled). With many lines,
// the picture is split into bands of columns, each drawn by a thread of its
// own: each pixel is worked out by one thread alone, as one thread alone
// would, so the bands make the picture one thread makes.
void PaintCurvesInBands(QImage& picture, const PlotModel& model, const Mapping& map)
{
    const std::size_t lines = SegmentCount(model, 0, CurveCount(model));
    const int width = picture.width();
    const int bands = int(std::min<std::size_t>(std::size_t(width), lines / LinesPerBand));
    if (bands <= 1 || ParallelSliceCount(width, width / bands) <= 1) {
        RasterCurves(picture, picture.rect(), model, map);
        return;
    }
    // The picture's own pixels, seen through an image of each thread: each
    // band's thread writes its columns alone.
    uchar* const bits = picture.bits();
    ParallelSlices(width, width / bands, [&](int left, int right) {
        QImage columns(bits, width, picture.height(), picture.bytesPerLine(), picture.format());
        RasterCurves(columns, QRect(left, 0, right - left, picture.height()), model, map);
    });
}

} // namespace

void PaintPlot(QPainter& painter, const PlotModel& model, const QRectF& target, double penScale)
{
    if (!model.framed || model.scaleWidth <= 0 || model.scaleHeight <= 0 || target.isEmpty())
        return;
    painter.save();
    const QFontMetricsF fm(painter.font(), painter.device());
    const Mapping map(model, target);
    PaintFrame(painter, model, map, penScale, fm.ascent());
    PaintCurves(painter, model, map, penScale);
    painter.restore();
}

PlotSurface FontSurface(const QFont& font, const QSizeF& size, QPaintDevice* device)
{
    PlotSurface s;
    s.size = size;
    const QFontMetricsF fm(font, device);
    s.textSize = [fm](const QString& t) { return QSizeF(fm.horizontalAdvance(t), fm.height()); };
    return s;
}

PlotSurface PictureSurface(const QWidget* picture)
{
    if (!picture)
        return {};
    return FontSurface(picture->font(), picture->contentsRect().size());
}

void ClearPicture(QLabel* picture)
{
    if (picture)
        picture->clear();
}

void ShowPlot(QLabel* picture, const PlotModel& model)
{
    if (!picture)
        return;
    picture->clear();
    const QSize size = picture->contentsRect().size();
    if (!model.framed || size.isEmpty())
        return;
    // An image of the format of the screen's pictures where the curves can
    // be drawn straight into it (32-bit pixels), its bits open to the
    // threads that draw them.
    QImage::Format format = QPixmap(1, 1).toImage().format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        format = QImage::Format_ARGB32_Premultiplied;
    QImage image(size, format);
    image.fill(picture->palette().color(picture->backgroundRole()));
    if (model.scaleWidth > 0 && model.scaleHeight > 0) {
        const Mapping map(model, QRectF(QPointF(0, 0), QSizeF(size)));
        {
            QPainter painter(&image);
            painter.setFont(picture->font());
            const QFontMetricsF fm(painter.font(), painter.device());
            PaintFrame(painter, model, map, 1.0, fm.ascent());
        }
        PaintCurvesInBands(image, model, map);
    }
    picture->setPixmap(QPixmap::fromImage(std::move(image)));
}

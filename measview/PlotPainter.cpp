#include "measview/PlotPainter.h"

#include "measview/Parallel.h"
#include "platform/FlexGrid.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <limits>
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

// Columns of the picture a curve's lines are drawn into: a line wholly to
// the left or right of them (its pen's width and smoothed edge included)
// is left out, as it colours none of them. All columns: nothing is left
// out.
struct Band {
    double left = -std::numeric_limits<double>::infinity();
    double right = std::numeric_limits<double>::infinity();
    bool misses(const QLineF& line, double width) const
    {
        const double reach = width + 2;
        return std::max(line.x1(), line.x2()) + reach < left || std::min(line.x1(), line.x2()) - reach > right;
    }
};

// One curve: its I-V segments, then its P-V segments (the P-V view makes
// them one of each by turns), each kind as one run in its pen. Every line
// is filled on its own, so a curve drawn in runs of its own looks as the
// curves drawn in one run. `lines`: room kept for the next curve.
void PaintCurve(QPainter& painter, const PlotItem* segments, std::size_t count, const Mapping& map,
                double penScale, const Band& band, std::vector<QLineF>& lines)
{
    for (const PlotItem::Kind kind : {PlotItem::IvSegment, PlotItem::PvSegment}) {
        lines.clear();
        const PlotItem* first = nullptr;
        for (std::size_t k = 0; k < count; ++k)
            if (segments[k].kind == kind) {
                if (!first)
                    first = &segments[k];
                const QLineF line = map(segments[k]);
                if (!band.misses(line, segments[k].penWidth * penScale))
                    lines.push_back(line);
            }
        if (first)
            DrawLines(painter, lines, first->color, first->penWidth * penScale, true);
    }
}

void PaintCurves(QPainter& painter, const PlotModel& model, const Mapping& map, double penScale,
                 const Band& band = Band())
{
    std::vector<QLineF> lines;
    ForEachCurve(model, 0, CurveCount(model),
                 [&](const PlotItem* segments, std::size_t count) {
                     PaintCurve(painter, segments, count, map, penScale, band, lines);
                 });
}

// Lines of curves per band below which one thread draws them all.
constexpr int LinesPerBand = 2000;

// The curves of `model` drawn onto `picture` (unscaled). With many lines,
// the picture is split into bands of columns (the points of a curve are
// spread along the voltage), each drawn by a thread of its own: every curve
// in turn that reaches the band, clipped to it. Each pixel is so coloured
// by the curves in their order as one painter colours it, but for a unit
// of colour or so along the edges of the bands, where the lines are cut.
void PaintCurvesInBands(QImage& picture, const PlotModel& model, const Mapping& map)
{
    const std::size_t lines = SegmentCount(model, 0, CurveCount(model));
    const int width = picture.width();
    const int bands = int(std::min<std::size_t>(std::size_t(width), lines / LinesPerBand));
    if (bands <= 1 || ParallelSliceCount(width, width / bands) <= 1) {
        QPainter painter(&picture);
        PaintCurves(painter, model, map, 1.0);
        return;
    }
    // The picture's own pixels, seen by a painter of each thread: each
    // band's painter writes its columns alone.
    uchar* const bits = picture.bits();
    ParallelSlices(width, width / bands, [&](int left, int right) {
        QImage columns(bits, width, picture.height(), picture.bytesPerLine(), picture.format());
        QPainter painter(&columns);
        painter.setClipRect(QRect(left, 0, right - left, picture.height()));
        PaintCurves(painter, model, map, 1.0, Band{double(left), double(right)});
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
    // An image of the format of the screen's pictures, its bits open to
    // the threads that draw the curves.
    QImage image(size, QPixmap(1, 1).toImage().format());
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

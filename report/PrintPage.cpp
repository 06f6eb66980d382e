#include "report/PrintPage.h"

#include "measview/PlotPainter.h"
#include "platform/FlexGrid.h"
#include "platform/PrintJob.h"
#include "report/ReportLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

PageItem& PageModel::add(PageItem item)
{
    items.push_back(std::move(item));
    return items.back();
}

PageItem* PageModel::item(const QString& name)
{
    for (PageItem& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

const PageItem* PageModel::item(const QString& name) const
{
    return const_cast<PageModel*>(this)->item(name);
}

QString PageModel::text(const QString& name) const
{
    const PageItem* it = item(name);
    return it ? it->text : QString();
}

bool PageModel::shown(const QString& name) const
{
    const PageItem* it = item(name);
    return it && it->visible;
}

QSize SheetTwips(QPageLayout::Orientation orientation)
{
    const QSize portrait(11906, 16838); // 210 by 297 mm
    return orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

namespace {

QFont FontOf(const PageFont& f)
{
    QFont font = ProgramFont(f.family, f.points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// A picture of one pixel at 1440 dots per inch: fonts measured on it give
// their sizes in twips.
QPaintDevice* TwipsDevice()
{
    static QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        const int dpm = int(1440 / 0.0254 + 0.5);
        d.setDotsPerMeterX(dpm);
        d.setDotsPerMeterY(dpm);
        return d;
    }();
    return &device;
}

QString PlainLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// A text item's inner margin on each side, and where a frame's title starts
// and how much it adds around its text.
constexpr int kTextMargin = 30;
constexpr int kTitleIndent = 90;
constexpr int kTitlePadding = 60;
// What a text that grows leaves free towards the next text on its line,
// beyond both texts' margins: with them, more than a blank of the small
// print.
constexpr int kTextGap = 30;

// The widest line of `text` in `font` on `device`, in twips.
double TextWidthTwips(const QString& text, const QFont& font, QPaintDevice* device, double sx)
{
    const QFontMetricsF fm(font, device);
    double w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w / sx;
}

bool Draws(const PageItem& it)
{
    return it.visible && (it.kind != PageItem::Text || !it.text.isEmpty());
}

// The span across that a drawn item takes on its line: a text that fits
// its box (and so never grows) takes only the span of its text and its
// margins; anything else takes its whole box.
std::pair<int, int> SpanTaken(const PageItem& it, QPaintDevice* device, double sx)
{
    const int left = it.twips.left();
    const int right = left + it.twips.width();
    if (it.kind != PageItem::Text || it.border || it.wrap || it.backColor)
        return {left, right};
    const int width =
        int(std::ceil(TextWidthTwips(PlainLines(it.text), FontOf(it.font), device, sx))) + 2 * kTextMargin;
    if (width >= it.twips.width())
        return {left, right};
    if (it.align & Qt::AlignLeft)
        return {left, left + width};
    if (it.align & Qt::AlignRight)
        return {right - width, right};
    const int centre = left + it.twips.width() / 2;
    return {centre - width / 2, centre + (width + 1) / 2};
}

// The room a text may grow into across: from the innermost frame around it
// (else the page's frame) to what the nearest drawn items on its line take,
// less a blank's width, so that two texts never read as one.
std::pair<int, int> RoomAcross(const PageModel& page, const PageItem& item, QPaintDevice* device, double sx)
{
    const QRect r = item.twips;
    QRect around = page.frame.isValid() ? page.frame : QRect(QPoint(0, 0), SheetTwips(page.orientation));
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Frame && it.visible && it.twips.contains(r) && around.contains(it.twips))
            around = it.twips.adjusted(kTextMargin, 0, -kTextMargin, 0);
    int left = std::min(around.left(), r.left());
    int right = std::max(around.left() + around.width(), r.left() + r.width());
    for (const PageItem& it : page.items) {
        const QRect& o = it.twips;
        if (&it == &item || !Draws(it) || o.contains(r) || o.top() >= r.top() + r.height() ||
            r.top() >= o.top() + o.height())
            continue;
        if (o.left() + o.width() <= r.left())
            left = std::max(left, std::min(r.left(), SpanTaken(it, device, sx).second + kTextGap));
        else if (o.left() >= r.left() + r.width())
            right = std::min(right, std::max(r.left() + r.width(), SpanTaken(it, device, sx).first - kTextGap));
    }
    return {left, right};
}

// What a cell of a table needs across: a text its widest line and a margin
// on each side; a box (a colour swatch) all of its designed width.
int NeededWidth(const PageItem& it, QPaintDevice* device, double sx)
{
    if (it.kind != PageItem::Text)
        return it.twips.width();
    if (it.text.isEmpty())
        return 2 * kTextMargin;
    return int(std::ceil(TextWidthTwips(PlainLines(it.text), FontOf(it.font), device, sx))) + 2 * kTextMargin;
}

// A column of a table: bordered cells (texts and boxes) of one left edge
// and width, each standing right under the one before.
struct Column {
    std::vector<std::size_t> cells;
    int left = 0;
    int width = 0;
    int top = 0;
    int bottom = 0;
};

bool IsCell(const PageItem& it)
{
    return (it.kind == PageItem::Text || it.kind == PageItem::Box) && it.visible && it.border && !it.wrap &&
           it.twips.height() > 0;
}

// The columns of the page's tables, found among its bordered cells.
std::vector<Column> ColumnsOf(const PageModel& page)
{
    std::map<std::pair<int, int>, std::vector<std::size_t>> byPlace;
    for (std::size_t i = 0; i < page.items.size(); ++i)
        if (IsCell(page.items[i]))
            byPlace[{page.items[i].twips.left(), page.items[i].twips.width()}].push_back(i);
    std::vector<Column> columns;
    for (auto& [place, cells] : byPlace) {
        std::sort(cells.begin(), cells.end(),
                  [&](std::size_t a, std::size_t b) { return page.items[a].twips.top() < page.items[b].twips.top(); });
        for (std::size_t i : cells) {
            const QRect& r = page.items[i].twips;
            if (columns.empty() || columns.back().left != place.first || columns.back().width != place.second ||
                columns.back().bottom != r.top())
                columns.push_back({{}, place.first, place.second, r.top(), r.top()});
            columns.back().cells.push_back(i);
            columns.back().bottom = r.top() + r.height();
        }
    }
    return columns;
}

// Tables share their width among their columns as their texts need it: a
// column too narrow for its widest text (its heading, most often) takes
// what the columns nearest to it have to spare, the columns between
// moving aside, while the table's outer edges stay where they were
// designed; a cell standing over the table on its column edges (a heading
// over several columns) keeps to them. Only what no column can spare is
// left to the font. Returns every item's box after that.
std::vector<QRect> TableBoxes(const PageModel& page, QPaintDevice* device, double sx)
{
    std::vector<QRect> boxes;
    boxes.reserve(page.items.size());
    for (const PageItem& it : page.items)
        boxes.push_back(it.twips);

    std::vector<Column> columns = ColumnsOf(page);
    // A table: columns of one height side by side, each starting where the
    // one before ends.
    std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) {
        return std::tie(a.top, a.bottom, a.left) < std::tie(b.top, b.bottom, b.left);
    });
    for (std::size_t first = 0; first < columns.size();) {
        std::size_t end = first + 1;
        while (end < columns.size() && columns[end].top == columns[first].top &&
               columns[end].bottom == columns[first].bottom &&
               columns[end].left == columns[end - 1].left + columns[end - 1].width)
            ++end;
        const std::size_t n = end - first;
        if (n < 2) {
            first = end;
            continue;
        }
        std::vector<int> need(n), width(n);
        for (std::size_t c = 0; c < n; ++c) {
            const Column& col = columns[first + c];
            width[c] = col.width;
            for (std::size_t i : col.cells)
                need[c] = std::max(need[c], NeededWidth(page.items[i], device, sx));
        }
        for (std::size_t d = 0; d < n; ++d) {
            int missing = need[d] - width[d];
            for (std::size_t k = 1; missing > 0 && k < n; ++k) {
                // The nearest columns first, the one to the right before
                // the one to the left.
                for (const std::ptrdiff_t c : {std::ptrdiff_t(d + k), std::ptrdiff_t(d) - std::ptrdiff_t(k)}) {
                    if (c < 0 || c >= std::ptrdiff_t(n) || missing <= 0)
                        continue;
                    const int take = std::min(missing, std::max(0, width[std::size_t(c)] - need[std::size_t(c)]));
                    width[std::size_t(c)] -= take;
                    width[d] += take;
                    missing -= take;
                }
            }
        }
        // The edges between the columns, as designed and as they now stand.
        std::map<int, int> edgeMoved;
        int left = columns[first].left;
        for (std::size_t c = 0; c < n; ++c) {
            const Column& col = columns[first + c];
            for (std::size_t i : col.cells)
                boxes[i] = QRect(left, boxes[i].top(), width[c], boxes[i].height());
            if (c > 0 && left != col.left)
                edgeMoved[col.left] = left;
            left += width[c];
        }
        if (!edgeMoved.empty()) {
            const int tableLeft = columns[first].left;
            const int tableRight = left;
            const int tableTop = columns[first].top;
            for (std::size_t i = 0; i < page.items.size(); ++i) {
                const PageItem& it = page.items[i];
                const QRect& r = it.twips;
                const int bottom = r.top() + r.height();
                if (!IsCell(it) || bottom > tableTop || bottom < tableTop - kTextMargin || r.left() < tableLeft ||
                    r.left() + r.width() > tableRight)
                    continue;
                int l = r.left();
                int rt = r.left() + r.width();
                if (const auto at = edgeMoved.find(l); at != edgeMoved.end())
                    l = at->second;
                if (const auto at = edgeMoved.find(rt); at != edgeMoved.end())
                    rt = at->second;
                boxes[i] = QRect(l, r.top(), std::max(1, rt - l), r.height());
            }
        }
        first = end;
    }
    return boxes;
}

FittedText FitOneText(const PageModel& page, const PageItem& item, QPaintDevice* device, double sx)
{
    FittedText fit{item.twips, FontOf(item.font)};
    if (item.text.isEmpty() || item.wrap || (item.kind != PageItem::Text && item.kind != PageItem::Frame))
        return fit;
    const QString text = PlainLines(item.text);
    // Room for the text itself inside the box.
    const double around = item.kind == PageItem::Frame ? 2 * kTitleIndent + kTitlePadding : 2 * kTextMargin;
    double needed = TextWidthTwips(text, fit.font, device, sx) + around - item.twips.width();
    if (needed <= 0)
        return fit;

    if (item.kind == PageItem::Text && !item.border) {
        const auto [left, right] = RoomAcross(page, item, device, sx);
        QRect& r = fit.twips;
        const int missing = int(std::ceil(needed));
        const ReportLayout::Growth grow = ReportLayout::GrowAcross(
            missing, std::max(0, r.left() - left), std::max(0, right - (r.left() + r.width())), item.align);
        r.adjust(-grow.left, 0, grow.right, 0);
        needed -= grow.left + grow.right;
    }
    // Shrink the font until the text fits what the box could not give.
    const double room = fit.twips.width() - around;
    for (int step = 0; needed > 0 && step < 20; ++step) {
        const double width = TextWidthTwips(text, fit.font, device, sx);
        const double scale = std::clamp(room / std::max(width, 1.0), 0.1, 0.97);
        fit.font.setPointSizeF(std::max(1.0, fit.font.pointSizeF() * scale));
        needed = TextWidthTwips(text, fit.font, device, sx) - room;
    }
    return fit;
}

} // namespace

std::vector<FittedText> FitPage(const PageModel& page, QPaintDevice* device, double sx)
{
    // The tables first, then each text in the room its box now has.
    PageModel settled = page;
    const std::vector<QRect> boxes = TableBoxes(page, device, sx);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        settled.items[i].twips = boxes[i];
    std::vector<FittedText> fits;
    fits.reserve(settled.items.size());
    for (const PageItem& it : settled.items)
        fits.push_back(FitOneText(settled, it, device, sx));
    return fits;
}

PlotSurface TwipsSurface(const PageFont& font, QSizeF sizeTwips)
{
    return FontSurface(FontOf(font), sizeTwips, TwipsDevice());
}

void PaintPage(QPainter& painter, const PageModel& page)
{
    QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / 1440.0;
    const double sy = device->logicalDpiY() / 1440.0;
    const QSize sheet = SheetTwips(page.orientation);
    const QRect frame = page.frame.isValid() ? page.frame : QRect(QPoint(0, 0), sheet);
    const QPointF offset((sheet.width() - frame.width()) / 2.0 - frame.left(),
                         (sheet.height() - frame.height()) / 2.0 - frame.top());
    auto map = [&](const QRect& t) {
        return QRectF((t.left() + offset.x()) * sx, (t.top() + offset.y()) * sy, t.width() * sx,
                      t.height() * sy);
    };
    // Lines are 15 twips (three quarters of a point) wide, at least one pixel.
    const double hairline = std::max(1.0, 15 * sx);

    const std::vector<FittedText> fits = FitPage(page, device, sx);
    painter.save();
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        const PageItem& it = page.items[i];
        if (!it.visible)
            continue;
        const FittedText& fit = fits[i];
        const QRectF r = map(fit.twips);
        painter.setFont(fit.font);
        QPen pen(ColorFromValue(it.foreColor));
        pen.setWidthF(hairline);
        switch (it.kind) {
        case PageItem::Frame: {
            const QFontMetricsF fm(painter.font(), device);
            const double titleHalf = fm.height() / 2;
            // A frame is opaque: it covers what an earlier one drew there.
            painter.fillRect(r.adjusted(0, titleHalf, 0, 0), Qt::white);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(0, titleHalf, 0, 0));
            if (!it.text.isEmpty()) {
                const QRectF title(r.left() + kTitleIndent * sx, r.top(),
                                   fm.horizontalAdvance(it.text) + kTitlePadding * sx, fm.height());
                painter.fillRect(title, Qt::white);
                painter.drawText(title, Qt::AlignCenter, it.text);
            }
            break;
        }
        case PageItem::Image:
            if (!it.image.isNull())
                painter.drawImage(r, it.image);
            break;
        case PageItem::Plot:
            if (it.backColor)
                painter.fillRect(r, ColorFromValue(*it.backColor));
            if (page.plot)
                PaintPlot(painter, *page.plot, r, hairline);
            if (it.border) {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        case PageItem::Box:
        case PageItem::Text:
            if (it.backColor)
                painter.fillRect(r, ColorFromValue(*it.backColor));
            if (it.border) {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            if (it.kind == PageItem::Text && !it.text.isEmpty()) {
                painter.setPen(pen);
                const QRectF inner = r.adjusted(kTextMargin * sx, 0, -kTextMargin * sx, 0);
                painter.save();
                painter.setClipRect(r);
                painter.drawText(inner, int(it.align) | (it.wrap ? Qt::TextWordWrap : 0),
                                 PlainLines(it.text));
                painter.restore();
            }
            break;
        }
    }
    painter.restore();
}

void PrintPage(const PageModel& page)
{
    PrintJob::PrintSheet(page.jobName, page.orientation,
                         [&](QPainter& painter) { PaintPage(painter, page); });
}

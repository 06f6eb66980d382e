#include "platform/FlexGrid.h"

#include "platform/AppError.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleOptionSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Units, colours, fonts

namespace {

constexpr double kTwipsPerInch = 1440.0;

double dpiX(const QWidget* w)
{
    if (w && w->screen())
        return w->screen()->logicalDotsPerInchX();
    if (auto* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchX();
    return 96.0;
}

double dpiY(const QWidget* w)
{
    if (w && w->screen())
        return w->screen()->logicalDotsPerInchY();
    if (auto* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchY();
    return 96.0;
}

Qt::Alignment toQt(int a)
{
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    switch (a) {
    case FlexGrid::flexAlignLeftTop:
        v = Qt::AlignTop;
        break;
    case FlexGrid::flexAlignLeftBottom:
        v = Qt::AlignBottom;
        break;
    case FlexGrid::flexAlignCenterTop:
        h = Qt::AlignHCenter;
        v = Qt::AlignTop;
        break;
    case FlexGrid::flexAlignCenterCenter:
        h = Qt::AlignHCenter;
        break;
    case FlexGrid::flexAlignCenterBottom:
        h = Qt::AlignHCenter;
        v = Qt::AlignBottom;
        break;
    case FlexGrid::flexAlignRightTop:
        h = Qt::AlignRight;
        v = Qt::AlignTop;
        break;
    case FlexGrid::flexAlignRightCenter:
        h = Qt::AlignRight;
        break;
    case FlexGrid::flexAlignRightBottom:
        h = Qt::AlignRight;
        v = Qt::AlignBottom;
        break;
    default:
        break;
    }
    return h | v;
}

int fromQt(Qt::Alignment a)
{
    int h = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
    int v = (a & Qt::AlignTop) ? 0 : (a & Qt::AlignBottom) ? 2 : 1;
    return h * 3 + v;
}

} // namespace

int TwipsToPixelsX(double twips, const QWidget* w)
{
    return int(std::lround(twips * dpiX(w) / kTwipsPerInch));
}

int TwipsToPixelsY(double twips, const QWidget* w)
{
    return int(std::lround(twips * dpiY(w) / kTwipsPerInch));
}

double PixelsToTwipsX(double pixels, const QWidget* w)
{
    return pixels * kTwipsPerInch / dpiX(w);
}

double PixelsToTwipsY(double pixels, const QWidget* w)
{
    return pixels * kTwipsPerInch / dpiY(w);
}

QColor ColorFromValue(quint32 value)
{
    if (value & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 0x05:
            return pal.color(QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Text);
        case 0x0D:
            return pal.color(QPalette::Highlight);
        case 0x0E:
            return pal.color(QPalette::HighlightedText);
        case 0x0F:
            return pal.color(QPalette::Button);
        case 0x10:
            return pal.color(QPalette::Dark);
        case 0x12:
            return pal.color(QPalette::ButtonText);
        case 0x14:
            return pal.color(QPalette::Light);
        default:
            return pal.color(QPalette::Window);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 ColorValue(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QFont ProgramFont(const QString& family, double pointSize)
{
    static const struct {
        const char16_t* windows;
        const char* here;
    } map[] = {
        {u"MS Gothic", "IPAGothic"},        {u"ＭＳ ゴシック", "IPAGothic"}, {u"MS PGothic", "IPAPGothic"},
        {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"MS UI Gothic", "IPAPGothic"}, {u"MS Mincho", "IPAMincho"},
        {u"ＭＳ 明朝", "IPAMincho"},
    };
    QString name = family;
    for (const auto& m : map) {
        if (family.compare(QString::fromUtf16(m.windows), Qt::CaseInsensitive) == 0) {
            name = QString::fromLatin1(m.here);
            break;
        }
    }
    QFont f(name);
    f.setPointSizeF(pointSize);
    return f;
}

// ---------------------------------------------------------------------------
// The grid's cells

void CheckOwnThread(const QObject* object, const char* where)
{
#if defined(HX_GUI_THREAD_CHECKS)
    if (object && QThread::currentThread() != object->thread())
        qFatal("%s ran on another thread than its widget's (the GUI thread)", where);
#else
    Q_UNUSED(object);
    Q_UNUSED(where);
#endif
}

// Every method of the grid and of its model starts so.
#define GRID_THREAD() CheckOwnThread(this, Q_FUNC_INFO)

namespace {

enum : std::uint8_t {
    HasBack = 1,
    HasFore = 2,
    OwnText = 4, // a row source's cell that was written
};

struct Cell {
    QString text;
    quint32 back = 0;
    quint32 fore = 0;
    std::int8_t align = -1; // none of its own: the column's (the header's: centred)
    std::uint8_t has = 0;
};

const QString NoText;

} // namespace

// The cells of a grid as the view sees them: model row r is grid row r + 1
// (grid row 0 is the horizontal header), model column 0 the tick boxes when
// the grid has them. A change is told to the view cell by cell, or, within a
// batch of the grid (`quiet`), once for all at its end.
class FlexGridModel final : public QAbstractTableModel {
  public:
    explicit FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), grid(grid) {}

    FlexGrid* const grid;
    int rows = 1; // grid rows, the header included
    int cols = 1;
    std::vector<Cell> cells = std::vector<Cell>(1); // row by row
    std::vector<std::uint8_t> ticks = std::vector<std::uint8_t>(1, 0); // index = grid row
    std::vector<QVariant> rowData = std::vector<QVariant>(1);          // index = grid row
    std::vector<int> colAlign = std::vector<int>(1, FlexGrid::flexAlignGeneral);
    bool quiet = false;
    bool headerChanged = false; // since the view was told of it

    int tick() const { return grid->tickCol; }
    Cell& at(int row, int col) { return cells[std::size_t(row) * std::size_t(cols) + std::size_t(col)]; }
    const Cell& at(int row, int col) const { return const_cast<FlexGridModel*>(this)->at(row, col); }

    // ---- texts, a row source's among them

    FlexGrid::RowTexts source;
    int sourceFirst = 1;
    int sourceLast = 0;
    // The rows of the source read lately (a paint reads each row's cells one
    // by one).
    mutable QHash<int, QStringList> sourced;

    bool isSourced(int row) const { return row >= sourceFirst && row <= sourceLast; }

    const QString& text(int row, int col) const
    {
        const Cell& c = at(row, col);
        if ((c.has & OwnText) || !isSourced(row))
            return c.text;
        auto it = sourced.constFind(row);
        if (it == sourced.constEnd()) {
            if (sourced.size() >= 512)
                sourced.clear();
            it = sourced.insert(row, source(row));
        }
        return col < it->size() ? it->at(col) : NoText;
    }

    // Whether the text changed.
    bool putText(int row, int col, const QString& t)
    {
        Cell& c = at(row, col);
        if (isSourced(row) && !(c.has & OwnText)) {
            if (text(row, col) == t)
                return false;
            c.has |= OwnText;
        } else if (c.text == t) {
            return false;
        }
        c.text = t;
        return true;
    }

    // The texts of the source's rows `first` to `last` held by their cells.
    void holdSourced(int first, int last)
    {
        for (int r = std::max(first, sourceFirst); r <= std::min(last, sourceLast); ++r)
            for (int c = 0; c < cols; ++c)
                if (!(at(r, c).has & OwnText)) {
                    at(r, c).text = text(r, c);
                    at(r, c).has |= OwnText;
                }
    }

    void dropSource()
    {
        source = nullptr;
        sourceFirst = 1;
        sourceLast = 0;
        sourced.clear();
    }

    void setSource(int first, int last, FlexGrid::RowTexts texts)
    {
        // Rows of the source before that it no longer covers keep what they
        // showed.
        if (source) {
            holdSourced(sourceFirst, first - 1);
            holdSourced(last + 1, sourceLast);
        }
        dropSource();
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < cols; ++c) {
                at(r, c).text = QString();
                at(r, c).has &= std::uint8_t(~OwnText);
            }
        if (!texts || first > last)
            return;
        source = std::move(texts);
        sourceFirst = first;
        sourceLast = last;
    }

    // ---- colours and alignments

    // Whether they changed.
    bool putColor(int row, int col, std::uint8_t which, quint32 value)
    {
        Cell& c = at(row, col);
        quint32& held = which == HasBack ? c.back : c.fore;
        if ((c.has & which) && held == value)
            return false;
        held = value;
        c.has |= which;
        return true;
    }

    static QVariant brush(const Cell& c, std::uint8_t which)
    {
        if (!(c.has & which))
            return QVariant();
        return QBrush(ColorFromValue(which == HasBack ? c.back : c.fore));
    }

    // What a cell shows when it has its text and both colours and no
    // alignment of its own (most cells of a long list): true, with them.
    bool plainLook(const QModelIndex& index, const QString*& shown, QColor& back, QColor& fore) const
    {
        const int col = index.column() - tick();
        if (col < 0 || !index.isValid())
            return false;
        const int row = index.row() + 1;
        const Cell& c = at(row, col);
        if ((c.has & (HasBack | HasFore)) != (HasBack | HasFore) || c.align >= 0)
            return false;
        shown = &text(row, col);
        back = ColorFromValue(c.back);
        fore = ColorFromValue(c.fore);
        return true;
    }

    // ---- what the view is told

    void changed(int row, int firstCol, int lastCol)
    {
        if (quiet) {
            headerChanged = headerChanged || row == 0;
            return;
        }
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, firstCol + tick(), lastCol + tick());
        else
            emit dataChanged(index(row - 1, firstCol + tick()), index(row - 1, lastCol + tick()));
    }

    void tickChanged(int row)
    {
        if (!quiet)
            emit dataChanged(index(row - 1, 0), index(row - 1, 0), {Qt::CheckStateRole});
    }

    // Every cell changed; the header too where it did (the header lays its
    // texts out again when told).
    void allChanged()
    {
        const int columns = cols + tick();
        if (rows > 1)
            emit dataChanged(index(0, 0), index(rows - 2, columns - 1));
        if (std::exchange(headerChanged, false))
            emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }

    // ---- shape

    void resizeRows(int newRows)
    {
        if (newRows == rows)
            return;
        sourced.clear();
        const bool growing = newRows > rows;
        growing ? beginInsertRows(QModelIndex(), rows - 1, newRows - 2)
                : beginRemoveRows(QModelIndex(), newRows - 1, rows - 2);
        cells.resize(std::size_t(newRows) * std::size_t(cols));
        ticks.resize(std::size_t(newRows), 0);
        rowData.resize(std::size_t(newRows));
        rows = newRows;
        sourceLast = std::min(sourceLast, rows - 1);
        if (sourceLast < sourceFirst)
            dropSource();
        growing ? endInsertRows() : endRemoveRows();
    }

    void resizeCols(int newCols)
    {
        if (newCols == cols)
            return;
        sourced.clear();
        const bool growing = newCols > cols;
        growing ? beginInsertColumns(QModelIndex(), cols + tick(), newCols + tick() - 1)
                : beginRemoveColumns(QModelIndex(), newCols + tick(), cols + tick() - 1);
        std::vector<Cell> reshaped(std::size_t(rows) * std::size_t(newCols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < std::min(cols, newCols); ++c)
                reshaped[std::size_t(r) * std::size_t(newCols) + std::size_t(c)] = std::move(at(r, c));
        cells.swap(reshaped);
        cols = newCols;
        colAlign.resize(std::size_t(cols), FlexGrid::flexAlignGeneral);
        growing ? endInsertColumns() : endRemoveColumns();
    }

    void setTickColumn(bool on)
    {
        on ? beginInsertColumns(QModelIndex(), 0, 0) : beginRemoveColumns(QModelIndex(), 0, 0);
        grid->tickCol = on ? 1 : 0;
        std::fill(ticks.begin(), ticks.end(), 0);
        on ? endInsertColumns() : endRemoveColumns();
    }

    void clearAll()
    {
        headerChanged = true;
        dropSource();
        for (Cell& c : cells)
            c = Cell();
        std::fill(ticks.begin(), ticks.end(), 0);
        std::fill(rowData.begin(), rowData.end(), QVariant());
        if (!quiet)
            allChanged();
    }

    // Data rows in the order `order` gives (entry i: the row that becomes
    // row i + 1), with their ticks and row data.
    void reorder(const std::vector<int>& order)
    {
        holdSourced(sourceFirst, sourceLast);
        dropSource();
        std::vector<Cell> sorted(cells.size());
        std::vector<std::uint8_t> sortedTicks(ticks.size(), 0);
        std::vector<QVariant> sortedData(rowData.size());
        for (int c = 0; c < cols; ++c)
            sorted[std::size_t(c)] = std::move(at(0, c));
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int from = order[i];
            for (int c = 0; c < cols; ++c)
                sorted[(i + 1) * std::size_t(cols) + std::size_t(c)] = std::move(at(from, c));
            sortedTicks[i + 1] = ticks[std::size_t(from)];
            sortedData[i + 1] = std::move(rowData[std::size_t(from)]);
        }
        cells.swap(sorted);
        ticks.swap(sortedTicks);
        rowData.swap(sortedData);
        if (!quiet)
            allChanged();
    }

    // ---- the model's interface

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols + tick(); }

    // What the view is given of a cell for `role`; `align` when it has no
    // alignment of its own.
    static QVariant roleOf(const Cell& c, const QString& text, int role, QVariant align)
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text;
        case Qt::BackgroundRole:
            return brush(c, HasBack);
        case Qt::ForegroundRole:
            return brush(c, HasFore);
        case Qt::TextAlignmentRole:
            return c.align >= 0 ? QVariant(int(toQt(c.align))) : align;
        default:
            return QVariant();
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        GRID_THREAD();
        const int row = index.row() + 1;
        const int col = index.column() - tick();
        if (!index.isValid() || col < 0)
            return index.isValid() && role == Qt::CheckStateRole
                       ? QVariant(int(ticks[std::size_t(row)] ? Qt::Checked : Qt::Unchecked))
                       : QVariant();
        return roleOf(at(row, col), text(row, col), role, QVariant());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        GRID_THREAD();
        const int col = section - tick();
        const QVariant centred = int(Qt::AlignCenter);
        if (orientation != Qt::Horizontal || col < 0 || col >= cols)
            return role == Qt::TextAlignmentRole ? centred : QVariant();
        return roleOf(at(0, col), at(0, col).text, role, centred);
    }

    // The view sets only the tick boxes (a click on one).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        GRID_THREAD();
        if (!index.isValid() || index.column() >= tick() || role != Qt::CheckStateRole)
            return false;
        grid->userTicked(index.row() + 1, value.toInt() == Qt::Checked);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return index.column() < tick() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
    }
};

namespace {

// A list's scroll bar that keeps the pictures of the states it was drawn in.
// The style paints a bar with gradients, which the raster engine hands to
// other threads row by row on tall bars: a bar costs more to paint than the
// visible cells, and a list repaints its bars whole whenever it is shown
// again (a result view switched), nearly always in a state drawn before.
// A bar under the pointer or pressed is drawn by the style as it stands.
class SteadyScrollBar : public QScrollBar {
  public:
    explicit SteadyScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (pressed || underMouse()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_All;
        opt.activeSubControls = QStyle::SC_None;
        const State state{style(),
                          opt.rect.size(),
                          devicePixelRatio(),
                          int(opt.state),
                          int(opt.direction),
                          opt.palette.cacheKey(),
                          int(opt.orientation),
                          opt.minimum,
                          opt.maximum,
                          opt.sliderPosition,
                          opt.pageStep,
                          opt.singleStep,
                          opt.upsideDown};
        auto hit = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first == state; });
        if (hit == drawn.end()) {
            QPixmap picture(opt.rect.size() * state.ratio);
            picture.setDevicePixelRatio(state.ratio);
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                QStyleOptionSlider at = opt;
                at.rect.moveTopLeft(QPoint(0, 0));
                style()->drawComplexControl(QStyle::CC_ScrollBar, &at, &p, this);
            }
            if (drawn.size() >= KeptStates)
                drawn.erase(drawn.begin());
            drawn.emplace_back(state, std::move(picture));
            hit = drawn.end() - 1;
        }
        QPainter p(this);
        p.drawPixmap(opt.rect.topLeft(), hit->second);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        pressed = true;
        QScrollBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QScrollBar::mouseReleaseEvent(event);
        pressed = (event->buttons() & Qt::LeftButton) != 0;
    }

  private:
    struct State {
        const QStyle* style;
        QSize size;
        qreal ratio;
        int state, direction;
        qint64 palette;
        int orientation, minimum, maximum, position, pageStep, singleStep;
        bool upsideDown;
        bool operator==(const State&) const = default;
    };
    static constexpr std::size_t KeptStates = 4;
    std::vector<std::pair<State, QPixmap>> drawn;
    bool pressed = false;
};

// The list's area under its cells when it is filled with a solid colour,
// which shows under a cell without a background of its own.
const QWidget* UnderCells(const QWidget* list)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(list);
    const QWidget* under = area ? area->viewport() : nullptr;
    if (!under || !under->autoFillBackground())
        return nullptr;
    const QBrush& fill = under->palette().brush(under->backgroundRole());
    return fill.style() == Qt::SolidPattern && fill.isOpaque() ? under : nullptr;
}

} // namespace

// Applies the column alignment to cells that have none of their own, and
// draws plain text cells itself.
class FlexGridDelegate : public QStyledItemDelegate {
  public:
    explicit FlexGridDelegate(FlexGrid* g) : QStyledItemDelegate(g), grid(g) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // A cell with its text and colours is read directly: the model's way
        // costs a variant per role and a palette of its own per cell.
        const QString* text = nullptr;
        QColor back, fore;
        if (grid->cells->plainLook(index, text, back, fore)) {
            opt.index = index;
            opt.features |= QStyleOptionViewItem::HasDisplay;
            opt.text = *text;
            opt.backgroundBrush = QBrush(back);
            opt.styleObject = nullptr;
            alignByColumn(&opt, index);
            if (paintPlain(painter, opt, style, &fore))
                return;
            opt = option;
        }
        initStyleOption(&opt, index);
        if (!paintPlain(painter, opt, style) && !paintTickBox(painter, opt, style))
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::TextAlignmentRole).isValid())
            alignByColumn(option, index);
    }

  private:
    FlexGrid* grid;

    void alignByColumn(QStyleOptionViewItem* option, const QModelIndex& index) const
    {
        const int c = index.column() - grid->tickCol;
        if (c >= 0 && c < int(grid->cells->colAlign.size()))
            option->displayAlignment = toQt(grid->cells->colAlign[std::size_t(c)]);
    }

    // The laid-out texts drawn lately, in the font they were laid out in.
    mutable QHash<QString, QStaticText> texts;
    mutable QFont textsFont;

    // What a tick box cell looks like: the same state drawn by the same
    // style at the same size looks the same.
    struct TickLook {
        const QStyle* style;
        QSize size;
        qreal ratio;
        int checkState, state, direction, features, alignment, decorationAlignment;
        qint64 palette;
        QRgb background;
        bool operator==(const TickLook&) const = default;
    };
    static constexpr std::size_t KeptTickLooks = 8;
    mutable std::vector<std::pair<TickLook, QPixmap>> tickLooks;

    // A cell of a tick box alone (no text, icon, focus or selection) on a
    // solid background, drawn from a picture of the style's drawing of its
    // look: the style draws a box with its gradients and frame for every
    // row at every paint. Any other cell is left to the style (false).
    bool paintTickBox(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const
    {
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator) ||
            opt.features & (QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration) ||
            !opt.text.isEmpty() ||
            opt.state & (QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Editing) ||
            opt.rect.isEmpty() || !painter->device())
            return false;
        // The cell's own background, or the list's, which shows under a
        // cell without one.
        const QBrush& own = opt.backgroundBrush;
        QColor background;
        if (own.style() == Qt::SolidPattern && own.isOpaque())
            background = own.color();
        else if (const QWidget* under = UnderCells(opt.widget); own.style() == Qt::NoBrush && under)
            background = under->palette().brush(under->backgroundRole()).color();
        else
            return false;
        const TickLook look{style,
                            opt.rect.size(),
                            painter->device()->devicePixelRatioF(),
                            int(opt.checkState),
                            int(opt.state),
                            int(opt.direction),
                            int(opt.features),
                            int(opt.displayAlignment),
                            int(opt.decorationAlignment),
                            opt.palette.cacheKey(),
                            background.rgba()};
        auto hit = std::find_if(tickLooks.begin(), tickLooks.end(), [&](const auto& t) { return t.first == look; });
        if (hit == tickLooks.end()) {
            QPixmap picture(opt.rect.size() * look.ratio);
            picture.setDevicePixelRatio(look.ratio);
            picture.fill(background);
            {
                QPainter p(&picture);
                QStyleOptionViewItem at = opt;
                at.rect.moveTopLeft(QPoint(0, 0));
                style->drawControl(QStyle::CE_ItemViewItem, &at, &p, opt.widget);
            }
            if (tickLooks.size() >= KeptTickLooks)
                tickLooks.erase(tickLooks.begin());
            tickLooks.emplace_back(look, std::move(picture));
            hit = tickLooks.end() - 1;
        }
        painter->drawPixmap(opt.rect.topLeft(), hit->second);
        return true;
    }

    // A cell of one line of plain text that fits, with no tick, icon, focus
    // or selection, drawn as the style draws it: its background, then its
    // text in the cell less the style's margins, aligned. A list repaints
    // hundreds of such cells at every change, and the style lays each text
    // out afresh two or three times per paint; here a text is laid out once
    // and drawn from then on as laid out. Any other cell is left to the
    // style (false).
    // `textColor`: the colour of the text when not the palette's.
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style,
                    const QColor* textColor = nullptr) const
    {
        if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::WrapText) ||
            opt.state & (QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Editing) ||
            opt.direction != Qt::LeftToRight || opt.textElideMode != Qt::ElideRight)
            return false;
        const QString& text = opt.text;
        for (const QChar ch : text)
            if (ch.unicode() < 0x20 || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                return false;
        const QStaticText* laid = nullptr;
        if (!text.isEmpty()) {
            laid = &laidOut(text, opt.font);
            if (laid->size().width() > opt.rect.width())
                return false;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        if (laid && laid->size().width() > textRect.width())
            return false;

        // A solid background and a text inside the cell need neither a clip
        // nor a saved painter: only the pen and font are set, and put back.
        const bool inside = opt.backgroundBrush.style() <= Qt::SolidPattern &&
                            (!laid || laid->size().height() <= opt.rect.height());
        const QPen pen = painter->pen();
        const QFont font = painter->font();
        if (!inside) {
            painter->save();
            painter->setClipRect(opt.rect);
        }
        if (opt.backgroundBrush.style() != Qt::NoBrush) {
            if (!inside)
                painter->setBrushOrigin(opt.rect.topLeft());
            painter->fillRect(opt.rect, opt.backgroundBrush);
        }
        if (laid) {
            const QSizeF size = laid->size();
            const Qt::Alignment align = opt.displayAlignment;
            double x = textRect.left();
            if (align & Qt::AlignRight)
                x += textRect.width() - size.width();
            else if (align & Qt::AlignHCenter)
                x += (textRect.width() - size.width()) / 2;
            const int y = QStyle::alignedRect(Qt::LeftToRight, align & Qt::AlignVertical_Mask,
                                              size.toSize(), textRect)
                              .top();
            const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                               : opt.state & QStyle::State_Active  ? QPalette::Normal
                                                                                   : QPalette::Inactive;
            painter->setPen(textColor ? *textColor : opt.palette.color(group, QPalette::Text));
            painter->setFont(opt.font);
            painter->drawStaticText(QPointF(x, y), *laid);
        }
        if (!inside) {
            painter->restore();
        } else {
            painter->setPen(pen);
            painter->setFont(font);
        }
        return true;
    }

    const QStaticText& laidOut(const QString& text, const QFont& font) const
    {
        if (font != textsFont || texts.size() > 8192) {
            texts.clear();
            textsFont = font;
        }
        auto it = texts.find(text);
        if (it == texts.end()) {
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), font);
            it = texts.insert(text, laid);
        }
        return *it;
    }
};
FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), cells(new FlexGridModel(this))
{
    setModel(cells);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal));
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(4);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    setItemDelegate(new FlexGridDelegate(this));
    setGridFont(QStringLiteral("MS Gothic"), 9);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { syncCurrent(); });
    // The scroll bars are part of the list: the wheel does not scroll them
    // either.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) { clicked(); });
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::Rows() const
{
    GRID_THREAD();
    return cells->rows;
}

void FlexGrid::setRows(int rows)
{
    GRID_THREAD();
    // The view's current cell may move as rows go: the grid's stays.
    internalChange = true;
    cells->resizeRows(std::max(1, rows));
    internalChange = false;
    if (curRow >= cells->rows)
        curRow = cells->rows - 1;
    placeCurrent();
}

int FlexGrid::Cols() const
{
    GRID_THREAD();
    return cells->cols;
}

void FlexGrid::setCols(int cols)
{
    GRID_THREAD();
    internalChange = true;
    cells->resizeCols(std::max(1, cols));
    internalChange = false;
    if (curCol >= cells->cols)
        curCol = cells->cols - 1;
    placeCurrent();
}

void FlexGrid::checkRow(int row, const char* caller) const
{
    CheckOwnThread(this, caller);
    if (row < 0 || row >= cells->rows)
        throw AppError(30009, QStringLiteral("Invalid Row value"));
}

void FlexGrid::checkCol(int col, const char* caller) const
{
    CheckOwnThread(this, caller);
    if (col < 0 || col >= cells->cols)
        throw AppError(30010, QStringLiteral("Invalid Col value"));
}

void FlexGrid::setRow(int row)
{
    checkRow(row);
    curRow = row;
    placeCurrent();
}

void FlexGrid::setCol(int col)
{
    checkCol(col);
    curCol = col;
    placeCurrent();
}

void FlexGrid::placeCurrent()
{
    // The view's own current cell is the grid's current data cell, and none
    // while the header row is current. Were it left on a data cell then, a
    // click on that cell would change nothing the view reports, and the
    // grid would go on naming the header as the current row.
    const QModelIndex want =
        curRow >= 1 && curRow < cells->rows ? cells->index(curRow - 1, qtCol(curCol)) : QModelIndex();
    if (selectionModel()->currentIndex() == want)
        return;
    // Moving the current cell from code neither selects nor scrolls.
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    internalChange = true;
    selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
    internalChange = false;
    setAutoScroll(scroll);
}

void FlexGrid::clicked()
{
    // A list's click chooses its current row: never the header.
    if (curRow >= 1)
        emit Click();
}

int FlexGrid::TopRow() const
{
    GRID_THREAD();
    const_cast<FlexGrid*>(this)->updateGeometries();
    return verticalScrollBar()->value() + 1;
}

void FlexGrid::setTopRow(int row)
{
    if (row < 1)
        row = 1;
    checkRow(row);
    updateGeometries();
    verticalScrollBar()->setValue(row - 1);
}

void FlexGrid::syncCurrent()
{
    if (internalChange)
        return;
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return;
    curRow = idx.row() + 1;
    if (idx.column() >= tickCol)
        curCol = idx.column() - tickCol;
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return cells->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkRow(row);
    checkCol(col);
    if (cells->putText(row, col, text))
        cells->changed(row, col, col);
}

void FlexGrid::setRowSource(int firstRow, int lastRow, RowTexts texts)
{
    checkRow(firstRow);
    checkRow(lastRow);
    if (firstRow < 1)
        throw AppError(30009, QStringLiteral("Invalid Row value"));
    cells->setSource(firstRow, lastRow, std::move(texts));
    if (!cells->quiet && firstRow <= lastRow)
        emit cells->dataChanged(cells->index(firstRow - 1, 0), cells->index(lastRow - 1, cells->columnCount() - 1));
}

quint32 FlexGrid::cellBackColor(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const Cell& c = cells->at(row, col);
    return c.has & HasBack ? ColorValue(ColorFromValue(c.back)) : 0;
}

void FlexGrid::setCellBackColor(int row, int col, quint32 color)
{
    checkRow(row);
    checkCol(col);
    if (cells->putColor(row, col, HasBack, color))
        cells->changed(row, col, col);
}

quint32 FlexGrid::cellForeColor(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const Cell& c = cells->at(row, col);
    return c.has & HasFore ? ColorValue(ColorFromValue(c.fore)) : 0;
}

void FlexGrid::setCellForeColor(int row, int col, quint32 color)
{
    checkRow(row);
    checkCol(col);
    if (cells->putColor(row, col, HasFore, color))
        cells->changed(row, col, col);
}

void FlexGrid::setRowColors(int row, quint32 back, quint32 fore)
{
    const std::pair<quint32, quint32> colors{back, fore};
    setRowCells(row, {}, &colors);
}

void FlexGrid::setRowCells(int row, const QStringList& texts, const std::pair<quint32, quint32>* colors)
{
    checkRow(row);
    const int cols = colors ? Cols() : std::min(Cols(), int(texts.size()));
    bool changed = false;
    for (int c = 0; c < cols; ++c) {
        if (c < texts.size())
            changed = cells->putText(row, c, texts[c]) || changed;
        if (colors) {
            changed = cells->putColor(row, c, HasBack, colors->first) || changed;
            changed = cells->putColor(row, c, HasFore, colors->second) || changed;
        }
    }
    if (changed)
        cells->changed(row, 0, cols - 1);
}

int FlexGrid::cellAlignment(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const int own = cells->at(row, col).align;
    if (own < 0)
        return row == 0 ? int(flexAlignCenterCenter) : ColAlignment(col);
    return own;
}

void FlexGrid::setCellAlignment(int row, int col, int alignment)
{
    checkRow(row);
    checkCol(col);
    // Kept as the view shows it (the general alignment is left, centred).
    const auto own = std::int8_t(fromQt(toQt(alignment)));
    Cell& c = cells->at(row, col);
    if (c.align == own)
        return;
    c.align = own;
    cells->changed(row, col, col);
}

int FlexGrid::ColAlignment(int col) const
{
    checkCol(col);
    return cells->colAlign[std::size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    checkCol(col);
    cells->colAlign[std::size_t(col)] = alignment;
    viewport()->update();
}

int FlexGrid::ColWidth(int col) const
{
    checkCol(col);
    return int(std::lround(PixelsToTwipsX(columnWidth(qtCol(col)), this)));
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    setColumnWidth(qtCol(col), TwipsToPixelsX(twips, this));
}

void FlexGrid::setFormatString(const QString& format, const std::vector<double>& minTwips)
{
    GRID_THREAD();
    const QStringList segments = format.split(u'|');
    setCols(int(segments.size()));
    const QFontMetrics fm(font());
    const int padding = fm.horizontalAdvance(u' ');
    for (int c = 0; c < segments.size(); ++c) {
        QString seg = segments[c];
        int align = flexAlignLeftCenter;
        if (seg.startsWith(u'^')) {
            align = flexAlignCenterCenter;
            seg.remove(0, 1);
        } else if (seg.startsWith(u'<')) {
            seg.remove(0, 1);
        } else if (seg.startsWith(u'>')) {
            align = flexAlignRightCenter;
            seg.remove(0, 1);
        }
        cells->colAlign[std::size_t(c)] = align;
        setTextMatrix(0, c, seg);
        int width = fm.horizontalAdvance(seg) + 2 * padding;
        if (std::size_t(c) < minTwips.size() && std::lround(PixelsToTwipsX(width, this)) < minTwips[std::size_t(c)])
            width = TwipsToPixelsX(std::ceil(minTwips[std::size_t(c)]), this);
        setColumnWidth(qtCol(c), width);
    }
    viewport()->update();
}

void FlexGrid::setGridFont(const QString& family, double pointSize)
{
    GRID_THREAD();
    const QFont named = ProgramFont(family, pointSize);
    QFont f = named;
    // At list sizes IPAGothic's decimal point falls a pixel below its
    // digits, so that "362.3" reads as "362,3". VL Gothic, of the same
    // widths, keeps the point on the digits' line: the lists draw with it
    // where it is installed. Rows stay as high as the named font makes them.
    if (named.family() == QLatin1String("IPAGothic"))
        f.setFamilies({QStringLiteral("VL Gothic"), QStringLiteral("IPAGothic")});
    setFont(f);
    const QFontMetrics fm(named);
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    horizontalHeader()->setFont(font());
}

void FlexGrid::Clear()
{
    GRID_THREAD();
    cells->clearAll();
}

void FlexGrid::Sort(const std::function<int(int, int)>& compare)
{
    GRID_THREAD();
    const int n = Rows() - 1;
    if (n < 2)
        return;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    cells->reorder(order);
}

QRect FlexGrid::CellRect(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const_cast<FlexGrid*>(this)->updateGeometries();
    const int qc = qtCol(col);
    if (row == 0) {
        const QHeaderView* h = horizontalHeader();
        QRect r(h->sectionViewportPosition(qc), 0, h->sectionSize(qc), h->height());
        return r.translated(h->viewport()->mapTo(this, QPoint(0, 0)));
    }
    QRect r = visualRect(cells->index(row - 1, qc));
    return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

void FlexGrid::setTickable(bool on)
{
    GRID_THREAD();
    if (on == Tickable())
        return;
    internalChange = true;
    cells->setTickColumn(on);
    internalChange = false;
    if (on) {
        setColumnWidth(0, TwipsToPixelsX(330, this));
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    }
    placeCurrent();
}

QVariant FlexGrid::RowData(int row) const
{
    checkRow(row);
    return cells->rowData[std::size_t(row)];
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    checkRow(row);
    cells->rowData[std::size_t(row)] = value;
}

std::uint8_t FlexGrid::Tick(int row) const
{
    checkRow(row);
    return cells->ticks[std::size_t(row)];
}

void FlexGrid::setTick(int row, bool ticked)
{
    checkRow(row);
    if (tickCol)
        userTicked(row, ticked);
}

void FlexGrid::userTicked(int row, bool ticked)
{
    if (row < 1 || row >= cells->rows || cells->ticks[std::size_t(row)] == std::uint8_t(ticked))
        return;
    cells->ticks[std::size_t(row)] = ticked;
    cells->tickChanged(row);
    emit TickChanged(row, ticked);
}

void FlexGrid::setTicks(int firstRow, const std::vector<std::uint8_t>& flags)
{
    GRID_THREAD();
    if (!tickCol)
        return;
    const GridBatch batch(this);
    for (int row = std::max(firstRow, 1), i = row - firstRow; row < Rows() && i < int(flags.size()); ++row, ++i)
        cells->ticks[std::size_t(row)] = flags[std::size_t(i)] ? 1 : 0;
}

void FlexGrid::beginBatch()
{
    GRID_THREAD();
    if (batchDepth++ > 0)
        return;
    batchDrawing = updatesEnabled();
    setUpdatesEnabled(false);
    cells->quiet = true;
}

void FlexGrid::endBatch()
{
    GRID_THREAD();
    if (batchDepth <= 0 || --batchDepth > 0)
        return;
    // The view hears of every cell and header at once.
    cells->quiet = false;
    cells->allChanged();
    if (batchDrawing) {
        setUpdatesEnabled(true);
        // Rows added or removed are laid out now, before the list is drawn:
        // left to the view's timer, they would have it drawn twice.
        executeDelayedItemsLayout();
        viewport()->update();
    }
}

void FlexGrid::trackMouse(QPoint viewportPos)
{
    const QModelIndex idx = indexAt(viewportPos);
    mouseRow = idx.isValid() ? idx.row() + 1 : -1;
    mouseCol = idx.isValid() ? idx.column() - tickCol : -1;
}

void FlexGrid::wheelEvent(QWheelEvent* event)
{
    // The lists do not scroll by the wheel on their own (see app/GridWheel.h).
    event->ignore();
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()))
        return true;
    return QTableView::eventFilter(watched, event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    trackMouse(event->position().toPoint());
    QTableView::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        clicked();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    trackMouse(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    trackMouse(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
    emit MouseMove(event->buttons(), viewport()->mapTo(this, event->position().toPoint()));
}

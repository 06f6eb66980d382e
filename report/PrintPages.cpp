/*
 * Builds the three printed pages, the report page, the curves page and the installed-equipment
 * page, as PageModel item lists in twips. Most of their data comes from a PrintInputs snapshot
 * that CurrentPrintInputs takes. A PageBuilder carries an origin, and frame() returns a nested
 * builder whose origin is the frame's corner, so each frame's contents are given relative to it.
 * The report and curves pages share AddRowsAndPlot, which adds the model list, the plot item with
 * its PlotModel, and the headed row table with its swatches; the curves page shifts the same table
 * by an offset. Items carry their window controls' names, indexed through Arr, so they can be
 * found again by name.
 */
#include "report/PrintPages.h"

#include "common/AppGlobals.h"
#include "customers/CustomerGlobals.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/MeasViewGlobals.h"
#include "report/CurveColors.h"
#include "report/ReportContents.h"
#include "report/ReportEntry.h"
#include "report/ReportGlobals.h"
#include "report/ReportLogo.h"

namespace {

QString Ui(int key)
{
    return Global::UiText.value(key);
}

// Joins a control name and its index with an underscore: Arr("LblData", 3) gives "LblData_3", the
// name FitPage and PageModel::item see.
QString Arr(const char* name, int index)
{
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

// Colours follow the 0x00BBGGRR layout: all three channels full for white.
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Equal blue, green and red, so a light grey behind the table's heading cells.
constexpr std::uint32_t kHeadingBack = 0xE0E0E0;

const PageFont kText{QStringLiteral("MS Gothic"), 9};
const PageFont kSmall{QStringLiteral("MS Gothic"), 6.75};
// The print date and the page label.
constexpr int kWideLabel = 3000;

// The title font: 18 points, bold and italic.
const PageFont kTitle{QStringLiteral("MS Gothic"), 18, true, true};

// The designed pages: the report and installed-equipment pages' window,
// and the part of the curves page's window that is printed.
const QRect kPortraitFrame(0, 0, 11295, 15780);
// The curves page keeps its window's coordinates, so its frame starts away from the origin; only
// this rectangle is centred on the sheet when painted.
const QRect kCurvesFrame(2160, 480, 11340, 10080);

// Builds a page at an origin: a frame's contents count from its corner.
struct PageBuilder {
    // Held by reference: every item goes straight into this page, so the builder must not outlive
    // it.
    PageModel& page;
    // Added to every position handed to the methods below.
    QPoint origin;

    // Places a text item at (l, t) counted from the builder's origin, with the normal font unless
    // told otherwise, and returns the stored item so callers can set wrap or visible on it.
    PageItem& text(const QString& name, int l, int t, int w, int h, const QString& s = QString(),
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const PageFont& font = kText)
    {
        PageItem it;
        it.kind = PageItem::Text;
        it.name = name;
        it.twips = QRect(origin.x() + l, origin.y() + t, w, h);
        it.text = s;
        it.align = align;
        it.font = font;
        return page.add(std::move(it));
    }
    // A table cell: small centred text, bordered and filled with `back`, so FitPage takes cells
    // standing in columns as one table.
    PageItem& cell(const QString& name, int l, int t, int w, int h, const QString& s, std::uint32_t back)
    {
        PageItem& it = text(name, l, t, w, h, s, Qt::AlignCenter, kSmall);
        it.border = true;
        it.backColor = back;
        return it;
    }
    // A bordered rectangle with no fill (transparent) unless the caller sets backColor on the
    // returned item.
    PageItem& box(const QString& name, int l, int t, int w, int h)
    {
        PageItem it;
        it.kind = PageItem::Box;
        it.name = name;
        it.twips = QRect(origin.x() + l, origin.y() + t, w, h);
        it.border = true;
        return page.add(std::move(it));
    }
    // Nested frames add up: FraRepoExt at (6090, 150) inside FraArray at (60, 900) puts its memo
    // text's (270, 210) at 60 + 6090 + 270 = 6420 across and 900 + 150 + 210 = 1260 down.
    PageBuilder frame(const QString& name, int l, int t, int w, int h, const QString& title,
                      const PageFont& font = kText)
    {
        PageItem it;
        it.kind = PageItem::Frame;
        it.name = name;
        it.twips = QRect(origin.x() + l, origin.y() + t, w, h);
        it.text = title;
        it.font = font;
        page.add(std::move(it));
        return {page, origin + QPoint(l, t)};
    }
    void image(const QString& name, int l, int t, QSizeF size, const QImage& picture)
    {
        PageItem it;
        it.kind = PageItem::Image;
        it.name = name;
        // Adding 0.5 before truncating rounds the positive size to the nearest twip, and max(1, …)
        // keeps even an empty picture's rectangle from collapsing.
        it.twips = QRect(origin.x() + l, origin.y() + t, std::max(1, int(size.width() + 0.5)),
                         std::max(1, int(size.height() + 0.5)));
        it.image = picture;
        // A null picture still gets its item, hidden, so the name exists on every page.
        it.visible = !picture.isNull();
        page.add(std::move(it));
    }
};

// The title, the logo at the right edge and the print date.
void AddTop(PageBuilder& b, const PrintInputs& in, int pageWidth, int titleTop, int dateLeft, int dateTop,
            int dateKey)
{
    // The logo fills its box at most and stands 150 twips in from the
    // page's right edge.
    const QSizeF logo = LogoSizeTwips(in.logo);
    // On the 11295-twip report page a 1500-twip-wide logo starts at 11295 − 1500 − 150 = 9645.
    b.image(QStringLiteral("Image1_0"), int(pageWidth - logo.width() - 150), 30, logo, in.logo);
    // The title spans 11265 twips from the page's left edge and is centred in that width.
    b.text(QStringLiteral("LblReportTitle"), 0, titleTop, 11265, 360, Ui(504), Qt::AlignCenter, kTitle);
    // Right-aligned at its designed right edge, with room to the left for
    // a long caption.
    b.text(QStringLiteral("LblPrintDate"), dateLeft + 1620 - kWideLabel, dateTop, kWideLabel, 180,
           PrintDateText(dateKey, in.date, in.locale), Qt::AlignRight | Qt::AlignVCenter);
}

// The columns of the row table, in the order of Report::Column: control
// name, left and width on the report page, index of the heading in LblTitle.
struct RowColumn {
    const char* name;
    int left;
    int width;
    // Both the LblTitle index and PrintHeading's key, which is why the fill factor column takes 16
    // and no column takes 12.
    int title;
};
// The columns abut: 510 + 705 = 1215, 1215 + 705 = 1920, and so on to 10395 + 825 = 11220, while
// the PV and IV swatch columns fill 120 to 510 before them.
constexpr RowColumn kColumns[Report::ColumnCount] = {
    {"LblDate", 510, 705, 0},         {"LblTime", 1215, 705, 1},  {"LblCode", 1920, 840, 2},
    {"LblPoint", 2760, 1125, 3},      {"LblPm", 3885, 630, 4},    {"LblVoc", 4515, 630, 5},
    {"LblIsc", 5145, 630, 6},         {"LblFF", 5775, 510, 16},   {"LblCellT", 6285, 630, 7},
    {"LblOutT", 6915, 630, 8},        {"LblE", 7545, 630, 9},     {"LblDust", 8175, 330, 10},
    {"LblDeg", 8505, 645, 11},        {"LblCapa", 9150, 645, 13}, {"LblDataMeas", 9795, 600, 14},
    {"LblDataJudge", 10395, 825, 15},
};

// The print pages' column headings (LblTitle 0 to 16, no 12).
QString PrintHeading(int title)
{
    // Each run of titles maps onto a run of consecutive keys: 0–2 to 405–407, 3–6 to 363–366, 7–9
    // to 368–370, 10–11 to 373–374, 13–15 to 377–379, and 16 to 507; 12 and any other value give
    // an empty heading.
    switch (title) {
    case 0:
    case 1:
    case 2:
        return Ui(405 + title);
    case 3:
    case 4:
    case 5:
    case 6:
        return Ui(360 + title);
    case 7:
    case 8:
    case 9:
        return Ui(361 + title);
    case 10:
    case 11:
        return Ui(363 + title);
    case 13:
    case 14:
    case 15:
        return Ui(364 + title);
    case 16:
        return Ui(507);
    default:
        return QString();
    }
}

// The row table, the model list and the plot, shared by the report page and
// the curves page: `dx` and `dy` move the table from its place on the report
// page.
void AddRowsAndPlot(PageBuilder& b, const PrintInputs& in, int dx, int dy, QRect plotRect, QRect modelsRect)
{
    // Only the first PageRows ticked records are shown; fewer leave the remaining table rows
    // blank.
    const std::vector<ReportRow> rows =
        ReportRowsShown(in.view, in.measFileCount, in.ticks, 0, Report::PageRows, in.judgementOn);

    // The model list counts only the records printed in this table.
    b.text(QStringLiteral("LblMeasMachine"), modelsRect.left(), modelsRect.top(), modelsRect.width(),
           modelsRect.height(), ModelListOf(rows, in.view));

    // The plot, with the name of the view inside it.
    PageItem plot;
    plot.kind = PageItem::Plot;
    plot.name = QStringLiteral("PicWave");
    plot.twips = plotRect;
    plot.font = kSmall;
    plot.border = true;
    plot.backColor = kWhite;
    // add takes its item by value, so the local item stays usable below for its font and
    // rectangle.
    b.page.add(plot);
    ReportPlotOptions options;
    options.pvView = in.pvView;
    options.frameReading = PointReading::Value;
    options.firstRow = 0;
    // The plot draws the same rows 0 to PageRows − 1 that the table lists, so swatches and curves
    // match.
    options.lastRow = Report::PageRows - 1;
    // Measuring the plot's texts in the item's own font on a twips surface sizes them as they will
    // print; the model is kept on the page for the Plot item.
    b.page.plot = ReportPlotModel(in.view, in.measFileCount, in.ticks, options,
                                  TwipsSurface(plot.font, QSizeF(plotRect.size())));
    // Added after the plot item, so it is painted on top of it, 60 twips in from the plot's
    // corner.
    b.text(QStringLiteral("LblMeasType"), plotRect.left() + 60, plotRect.top() + 60, 1980, 180,
           ReportViewName(in.resultView));

    // Headings.
    b.cell(QStringLiteral("LblJudgeView"), 9150 + dx, 11250 + dy, 2055, 195, Ui(127), kWhite);
    // The PV heading, like the PV swatches, is shown only in the PV view.
    b.cell(QStringLiteral("LblLineTitle_1"), 120 + dx, 11460 + dy, 195, 195, QStringLiteral("PV"),
           kHeadingBack)
        .visible = in.pvView;
    b.cell(QStringLiteral("LblLineTitle_0"), 315 + dx, 11460 + dy, 195, 195, QStringLiteral("IV"),
           kHeadingBack);
    // One heading per column, named by its title index, so LblTitle_12 never exists on these
    // pages.
    for (const RowColumn& c : kColumns)
        b.cell(Arr("LblTitle", c.title), c.left + dx, 11460 + dy, c.width, 195, PrintHeading(c.title),
               kHeadingBack);

    // Twenty rows; the swatches of a printed row take its curve colours.
    for (int r = 0; r < Report::PageRows; ++r) {
        // The rows start one cell below the headings (11460 + 195 = 11655); on the report page row
        // 19 spans 15360 to 15555, above the page label at 15570.
        const int top = 11655 + 195 * r + dy;
        // Rows past those shown get a null row: empty white cells and white swatches.
        const ReportRow* row = std::size_t(r) < rows.size() ? &rows[std::size_t(r)] : nullptr;
        PageItem& pv = b.box(Arr("PicPV", r), 120 + dx, top, 195, 195);
        pv.visible = in.pvView;
        pv.backColor = row ? CurveColorOf(CurveColor::PV, row->row) : kWhite;
        b.box(Arr("PicIV", r), 315 + dx, top, 195, 195).backColor =
            row ? CurveColorOf(CurveColor::IV, row->row) : kWhite;
        // k walks kColumns and row->cells together, both in Report::Column order.
        for (int k = 0; k < Report::ColumnCount; ++k) {
            const RowColumn& c = kColumns[k];
            b.cell(Arr(c.name, r), c.left + dx, top, c.width, 195,
                   row ? row->cells[std::size_t(k)] : QString(), kWhite);
        }
    }
    // Without the judgement display the judgement heading goes and its
    // column headings stay empty.
    if (!rows.empty() && !in.judgementOn) {
        // Both names were added above, so item() finds them here.
        b.page.item(QStringLiteral("LblJudgeView"))->visible = false;
        for (int t : {13, 14, 15})
            b.page.item(Arr("LblTitle", t))->text.clear();
    }
}

} // namespace

// ---------------------------------------------------------------------------

PrintInputs CurrentPrintInputs()
{
    // Fills the snapshot from the globals, the main window's controls, the logo, today's date and
    // the system locale; customer and equipment data are still read later through ReportHeaderOf
    // and ReportEquipmentOf.
    PrintInputs in;
    in.view = Global::MeasViewRecords;
    in.measFileCount = Global::MeasFileCount;
    in.ticks = Global::DisplayTick;
    in.judgementOn = ReportJudgementOn();
    in.pvView = ReportPvView();
    in.resultView = ReportResultView();
    in.historyIndex = ReportHistoryIndex();
    in.pmTotal = Global::ReportPmTotal;
    in.vocMean = Global::ReportVocMean;
    in.iscTotal = Global::ReportIscTotal;
    in.logo = ReportLogoPicture();
    in.date = QDate::currentDate();
    in.locale = QLocale::system();
    return in;
}

// Skips quoted literal text and returns the first character that is neither a letter nor a space:
// "dd.MM.yyyy" gives '.', "yyyy-MM-dd" gives '-'; a format of letters and spaces only falls back
// to '/'.
QChar DateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return u'/';
}

// The order is always year, month, day, padded to 4, 2 and 2 digits, whatever the locale's order;
// only the separator comes from the locale.
QString PrintDateText(int key, const QDate& date, const QLocale& locale)
{
    const QChar sep = DateSeparator(locale);
    return Ui(key) + u':' + QString::number(date.year()).rightJustified(4, u'0') + sep +
           QString::number(date.month()).rightJustified(2, u'0') + sep +
           QString::number(date.day()).rightJustified(2, u'0');
}

// `detailed` marks the report page as the first of two, matching EquipmentPageLabel's 2/2.
QString ReportPageLabel(bool detailed)
{
    return Ui(375) + (detailed ? QStringLiteral(":1/2") : QStringLiteral(":1/1"));
}

QString EquipmentPageLabel()
{
    return Ui(412) + QStringLiteral(":2/2");
}

// Items are added, and so painted, in order: the top, the customer frame, the stamps, the photos,
// the history frame, the memo box, then the table and plot, and the page label last.
PageModel PrintReportPage(const PrintInputs& in, const QString& pageLabel)
{
    PageModel page;
    page.jobName = QStringLiteral("Heliodex report ") + pageLabel;
    page.orientation = QPageLayout::Portrait;
    page.frame = kPortraitFrame;
    PageBuilder b{page, QPoint(0, 0)};
    AddTop(b, in, 11295, 540, 9510, 780, 340);

    const ReportHeader h = ReportHeaderOf(in.historyIndex);
    // The customer.
    PageBuilder data = b.frame(QStringLiteral("FraData"), 180, 1140, 5775, 2805, Ui(341));
    // Fields 6 and 7 share one line at 1950; the step from 1515 to 1950 leaves room for field 5's
    // 405-tall box (1515 + 405 = 1920).
    constexpr int tops[10] = {240, 495, 750, 1005, 1260, 1515, 1950, 1950, 2205, 2460};
    for (int i = 0; i < 10; ++i) {
        // Field 7 is the second field on the shared line, with its heading at 3000 and its value
        // at 3930.
        const bool second = i == 7;
        const int headLeft = second ? 3000 : 120;
        const int left = second ? 3930 : 1050;
        // Every value ends at 5685 inside the 5775-wide frame: 1050 + 4635 and 3930 + 1755; field
        // 6 ends at 1050 + 1920 = 2970, before field 7's heading.
        const int width = i == 6 ? 1920 : second ? 1755 : 4635;
        data.text(Arr("LblRepoMess", i), headLeft, tops[i], 900, 225, Ui(342 + i),
                  Qt::AlignLeft | Qt::AlignVCenter, kSmall);
        PageItem& v =
            data.text(Arr("LblData", i), left, tops[i], width, i == 5 ? 405 : 225, h.customer[std::size_t(i)],
                      i == 5 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
        // Field 5 is the address in ReportHeaderOf's order; it wraps, top-aligned in its taller
        // box.
        v.wrap = i == 5;
    }

    // The stamp boxes.
    for (int s = 0; s < 2; ++s) {
        // Two stamp boxes side by side: 6420 to 8565 and 8610 to 10755, each under its caption.
        const int left = s == 0 ? 6420 : 8610;
        b.text(Arr("LblStamp", s), left, 1020, 2145, 195, Ui(380 + s), Qt::AlignCenter);
        b.box(Arr("Label1", s), left, 1200, 2145, 855);
    }

    // The site photos, each fitted into its box (an unreadable one leaves
    // its box empty; the report window has said so).
    constexpr QPoint photoAt[4] = {{6000, 2100}, {8610, 2100}, {6000, 4020}, {8610, 4020}};
    const QSizeF photoBox(2560, 1920);
    // Each photo's frame box is added before its image, so the picture is painted over it from the
    // same corner.
    for (int k = 0; k < 4; ++k) {
        b.box(Arr("ImgPicFrame", k), photoAt[k].x(), photoAt[k].y(), 2560, 1920);
        const ReportPhoto photo = LoadReportPhoto(h.photoPaths[std::size_t(k)], photoBox, 96, 96);
        // An unreadable photo gets the whole box as its size and, being null, a hidden image item.
        b.image(Arr("ImgPic", k), photoAt[k].x(), photoAt[k].y(),
                photo.image.isNull() ? photoBox : photo.sizeTwips, photo.image);
    }

    // The construction history and the report's totals, as the report
    // window shows them.
    PageBuilder job = b.frame(QStringLiteral("FraJob"), 180, 3960, 5775, 2625, Ui(352));
    // The totals are formatted for the first measurement's version; an empty total prints blank.
    const ReportTotalTexts totals =
        ReportTotalLabels(in.pmTotal, in.vocMean, in.iscTotal, FirstMeasurementVersion(in.view));
    const struct {
        int index;
        int left;
        int top;
        int width;
        int height;
        QString text;
    } fields[6] = {{10, 1260, 240, 4425, 225, h.measDate},  {11, 1260, 510, 4425, 225, h.historyName},
                   {12, 1920, 840, 1575, 225, totals.pm},   {13, 1920, 1095, 1575, 225, totals.voc},
                   {14, 1920, 1350, 1575, 225, totals.isc}, {15, 1260, 1680, 4425, 855, h.memo}};
    for (const auto& f : fields) {
        // Rows 12 to 14 are the totals: their headings widen to 1770 (ending at 1890, before the
        // values at 1920) and their values are right-aligned.
        const bool total = f.index >= 12 && f.index <= 14;
        // Keys continue the customer frame's run: index 10 takes key 353, just after this frame's
        // title key 352.
        job.text(Arr("LblRepoMess", f.index), 120, f.top, total ? 1770 : 1110, 225, Ui(343 + f.index),
                 Qt::AlignLeft | Qt::AlignVCenter, kSmall);
        PageItem& v = job.text(Arr("LblData", f.index), f.left, f.top, f.width, f.height, f.text,
                               f.index == 15 ? Qt::AlignLeft | Qt::AlignTop
                               : total       ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
        // Only the memo (index 15) wraps, top-aligned in its 855-tall box.
        v.wrap = f.index == 15;
    }

    // The memo box.
    b.box(QStringLiteral("MemoBox"), 6000, 6000, 5175, 555);
    b.text(QStringLiteral("LblMemo"), 6090, 6060, 2000, 180, Ui(382));

    // On the report page the plot spans 6600 to 11235 down, just above the judgement heading at
    // 11250.
    AddRowsAndPlot(b, in, 0, 0, QRect(180, 6600, 10995, 4635), QRect(150, 840, 5835, 225));
    // The label's right edge stays at 10110 + 1080 = 11190, and it may run 3000 twips to the left.
    b.text(QStringLiteral("LblPage"), 10110 + 1080 - kWideLabel, 15570, kWideLabel, 180, pageLabel,
           Qt::AlignRight | Qt::AlignVCenter);
    return page;
}

// A landscape page that reuses the report window's table and plot, moved into the curves window,
// with its own title, date and logo places.
PageModel PrintWavePage(const PrintInputs& in)
{
    PageModel page;
    page.jobName = QStringLiteral("Heliodex curves");
    page.orientation = QPageLayout::Landscape;
    page.frame = kCurvesFrame;
    PageBuilder b{page, QPoint(0, 0)};
    // The logo stands at the right edge of the designed window (13500
    // twips wide), above the plot.
    const QSizeF logo = LogoSizeTwips(in.logo);
    // The logo's right edge is at 13500 − 150 = 13350.
    b.image(QStringLiteral("Image1_0"), int(13500 - logo.width() - 150), 510, logo, in.logo);
    b.text(QStringLiteral("LblReportTitle"), 2190, 1020, 11265, 360, Ui(504), Qt::AlignCenter, kTitle);
    // The date's right edge is at 11700 + 1620 = 13320.
    b.text(QStringLiteral("LblPrintDate"), 11700 + 1620 - kWideLabel, 1260, kWideLabel, 180,
           PrintDateText(340, in.date, in.locale), Qt::AlignRight | Qt::AlignVCenter);
    // Moved by (2220, −5040), the headings start at 11460 − 5040 = 6420 and the last row ends at
    // 10515, inside the frame's bottom at 10560; the columns end at 11220 + 2220 = 13440, before
    // 13500.
    AddRowsAndPlot(b, in, 2220, -5040, QRect(2370, 1560, 11055, 4635), QRect(2340, 1320, 5835, 225));
    return page;
}

// Reads the equipment straight from the global array configuration, not from `in`; only the logo,
// date and locale come from the snapshot.
PageModel PrintEquipmentPage(const PrintInputs& in, const QString& pageLabel)
{
    PageModel page;
    page.jobName = QStringLiteral("Heliodex report ") + pageLabel;
    page.orientation = QPageLayout::Portrait;
    page.frame = kPortraitFrame;
    PageBuilder b{page, QPoint(0, 0)};
    AddTop(b, in, 11295, 510, 9510, 690, 390);

    const ReportEquipment e = ReportEquipmentOf(Global::ArrayConfiguration);
    PageBuilder array = b.frame(QStringLiteral("FraArray"), 60, 900, 11145, 14655, Ui(391));
    array.text(Arr("LblRepoMess", 0), 210, 600, 2490, 180, Ui(392));
    array.text(QStringLiteral("LblCalcPmMax"), 2760, 570, 1755, 255, e.totalPm);
    // A frame nested in FraArray, so its memo counts from FraArray's corner plus (6090, 150).
    PageBuilder ext = array.frame(QStringLiteral("FraRepoExt"), 6090, 150, 4935, 1215, Ui(393));
    PageItem& memo = ext.text(QStringLiteral("LblExtData"), 270, 210, 4575, 945, e.extMemo,
                              Qt::AlignLeft | Qt::AlignTop, kSmall);
    memo.wrap = true;

    // The power conditioner rows do not step evenly (2625, 2655, 2640, 2640), so their tops are
    // listed rather than computed from r.
    constexpr int powTops[5] = {3630, 6255, 8910, 11550, 14190};
    for (int g = 0; g < Customer::GroupCount; ++g) {
        const ReportGroupTexts& gr = e.groups[std::size_t(g)];
        // Groups 0 to 4 fill the left column; from group 5 on they stand in the right column at
        // 5580, r giving the row in either column.
        const int left = g < 5 ? 60 : 5580;
        const int r = g % 5;
        // Group g's headings are LblRepoMess_(10g + 1) to (10g + 10): group 2's heading 8 is
        // LblRepoMess_28, and no group reaches the array's own LblRepoMess_0.
        auto head = [&](int k) { return Arr("LblRepoMess", 10 * g + k); };
        auto small = [](PageBuilder& f, const QString& name, int l, int t, int w, int h, const QString& s,
                        Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) -> PageItem& {
            return f.text(name, l, t, w, h, s, a, kSmall);
        };

        PageBuilder mod =
            array.frame(Arr("FraGroup", g), left, 1410 + 2640 * r, 5475, 1575,
                        QStringLiteral("%1 ").arg(g + 1, 2, 10, QLatin1Char('0')) + Ui(394), kSmall);
        small(mod, head(1), 90, 150, 1575, 180, Ui(395));
        small(mod, Arr("LblModuleMaker", g), 1680, 120, 1575, 195, gr.maker);
        small(mod, Arr("LblStringPm", g), 3300, 150, 1440, 180, Ui(420));
        small(mod, Arr("LblStringTotalPm", g), 4740, 120, 645, 195, gr.ratedPm,
              Qt::AlignRight | Qt::AlignVCenter);
        // A zero-height bordered box, painted as a rule under the group's first line.
        PageItem& line = mod.box(Arr("LineGroup", g), 150, 360, 5190, 0);
        line.border = true;
        // The two counts' columns are wider than designed, so that their
        // headings ("Series", "Parallel") print at the size of the others;
        // the model's column, whose names may also run to the left, gives
        // the room. Each heading stands over its column.
        const struct {
            int head;
            int left;
            int width;
            const char* name;
        } cols[6] = {{2, 990, 1140, "LblModuleCode"},  {3, 2160, 510, "LblModuleCnt"},
                     {4, 2700, 630, "LblModuleCntH"}, {5, 3360, 585, "LblModulePm"},
                     {6, 3990, 585, "LblModuleVoc"},  {7, 4620, 585, "LblModuleIsc"}};
        const int headKeys[6] = {396, 397, 300, 398, 399, 400};
        for (int c = 0; c < 6; ++c)
            small(mod, head(cols[c].head), cols[c].left, 390, cols[c].width, 180, Ui(headKeys[c]),
                  Qt::AlignCenter);
        // Value items are numbered 5g + s across groups, so group 1's row 2 model is
        // LblModuleCode_7; rows stand 180 twips apart from 570.
        for (int s = 0; s < Customer::RowsPerGroup; ++s) {
            const ReportStringRowTexts& row = gr.rows[std::size_t(s)];
            const QString values[6] = {row.model, row.series, row.parallel, row.pm, row.voc, row.isc};
            const int k = 5 * g + s;
            // The model column is left-aligned and the five numbers right-aligned.
            for (int c = 0; c < 6; ++c)
                small(mod, Arr(cols[c].name, k), cols[c].left, 570 + 180 * s, cols[c].width, 195, values[c],
                      c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        }

        PageBuilder cor =
            array.frame(Arr("FraPmCorrect", g), left, 2910 + 2640 * r, 5475, 855, Ui(421), kSmall);
        small(cor, Arr("LblPmTempCorrectTitle", g), 810, 150, 2040, 180, Ui(422));
        small(cor, Arr("LblPmTemp", g), 2940, 150, 1185, 195, gr.pmTempCoef);
        // Values stand 7 twips higher than their titles because their boxes are 15 taller: title
        // centre 345 + 90 = 435, value centre 338 + 97.5 = 435.5.
        const struct {
            const char* title;
            const char* value;
            int key;
            int left;
            int top;
            int valueTop;
            QString text;
        } coef[4] = {// A line of its own for each row, as far apart as the lines above.
                     {"LblAlphaTitle", "LblAlpha", 683, 390, 345, 338, gr.alpha},
                     {"LblBetaTitle", "LblBeta", 684, 390, 540, 533, gr.beta},
                     {"LblRsTitle", "LblRs", 685, 2910, 345, 338, gr.rs},
                     {"LblKTitle", "LblK", 686, 2910, 540, 533, gr.k}};
        for (const auto& c : coef) {
            small(cor, Arr(c.title, g), c.left, c.top, 1230, 180, Ui(c.key));
            // Each value starts 1290 twips right of its title, 60 past the title's 1230-twip box.
            small(cor, Arr(c.value, g), c.left + 1290, c.valueTop, 1185, 195, c.text);
        }

        // The group number's heading has a box its text fits in ("Group
        // No.", "系統番号"), so that it prints at the size of the others
        // whatever number stands beside it; the maker and the model and
        // their headings move to the right for it.
        PageBuilder pow = array.frame(Arr("FraPowCon", g), left, powTops[r], 5475, 435, Ui(401), kSmall);
        small(pow, head(8), 60, 180, 690, 195, Ui(402));
        // The number is centred in the 330 twips between its heading (ending at 750) and the
        // maker's heading at 1110.
        small(pow, Arr("LblPowConNo", g), 750, 180, 330, 195, gr.powConNo, Qt::AlignCenter);
        small(pow, head(9), 1110, 180, 630, 195, Ui(403));
        small(pow, Arr("LblPowConMaker", g), 1740, 180, 1320, 195, gr.powConMaker);
        small(pow, head(10), 3090, 180, 480, 195, Ui(404));
        small(pow, Arr("LblPowConSerial", g), 3570, 180, 1815, 195, gr.powConModel);
    }

    // The right edge stays at 10080 + 1080 = 11160.
    b.text(QStringLiteral("LblPage"), 10080 + 1080 - kWideLabel, 15570, kWideLabel, 180, pageLabel,
           Qt::AlignRight | Qt::AlignVCenter);
    return page;
}

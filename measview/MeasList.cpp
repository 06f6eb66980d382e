/*
 * Makes the measurement list's cell texts, writes and colours its rows, and lays the list out
 * afresh. MeasListCells turns one record into the 18 texts of a row, starting from
 * ForwardListCells, then shows Voc and Isc as stored or cut according to the writer, and blanks
 * the judgement columns when asked. ShowMeasListRows gives the grid a row source that calls
 * MeasListCells only when a row is painted. WriteMeasListRow pushes ready cells into a row, and
 * the Paint functions colour rows by their tick flags. MeasListIni clears the grid and sets its
 * font, format and headers. ChkJudgeOff_Click then has the history listed again, so the rows pick
 * up the switch.
 */
#include "measview/MeasList.h"

#include "common/Controls.h"
#include "common/Global.h"
#include "instrument/ForwardTab.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "platform/FlexGrid.h"
#include "platform/NumText.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Entry c is the UI text key of column c's header; MeasListIni and ChkJudgeOff_Click index it by
// column.
constexpr int HeaderKeys[18] = {93,  94,  95,  123, 124, 96,  97,  98,  99,
                                108, 101, 102, 103, 110, 111, 113, 117, 118};
constexpr int ListColumns = 18;
constexpr int VocColumn = 7;
constexpr int IscColumn = 8;
constexpr int IrradianceColumn = 12;
constexpr int JudgeColumn = 15; // 15 to 17
// Voc and Isc keep their first seven characters: "0.6234567" shows as "0.62345".
constexpr int CutLength = 7;

const QString NoValue = QStringLiteral("--");

// Column widths in blanks of the list font, centred.
const QString ListFormat = QStringLiteral(
    "^         |^         |^      |^    |^    |^                 |^          |^       |^       |^     |"
    "^        |^        |^        |^    |^        |^        |^        |^            ");

QString Ui(int key)
{
    return Global::UiText.value(key);
}

FlexGrid* Grid()
{
    return MainControl<FlexGrid>(QStringLiteral("MfgMeasList"));
}

void SetBackColor(QWidget* w, quint32 color)
{
    // Without auto-fill the palette's Window colour is not painted; both roles are set, so the
    // colour shows whichever role the widget paints with.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ColorFromValue(color));
    p.setColor(QPalette::Button, ColorFromValue(color));
    w->setPalette(p);
}

// The total row's label goes where the group's two digits go; a column of
// their blanks is too narrow for it in some languages, so the column grows
// to hold it whole, with the margins every cell keeps: the least width of
// each column in twips (0: the format's).
std::vector<double> LeastColumnWidths(FlexGrid* grid)
{
    constexpr int LabelColumn = 3;
    const QFontMetrics fm(grid->font());
    const int frame = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // A blank and a focus frame on each side of the text.
    const int margins = 2 * fm.horizontalAdvance(u' ') + 2 * frame;
    std::vector<double> least(ListColumns, 0.0);
    // Only column 3 gets a least width; the 0 of every other column keeps the format's width.
    least[LabelColumn] = PixelsToTwipsX(fm.horizontalAdvance(Ui(UiTotalRowLabel)) + margins, grid);
    return least;
}

} // namespace

QList<int> MeasListHeaderKeys()
{
    return QList<int>(std::begin(HeaderKeys), std::end(HeaderKeys));
}

QStringList MeasListCells(const MeasRecord& rec, bool totalRow, MeasRowWriter writer, bool judgementHidden)
{
    // A measurement row follows the rules of the instrument-data list, with
    // Voc and Isc cut to seven characters where they carry decimals.
    QStringList cells = ForwardListCells(rec);
    if (totalRow)
        cells[3] = Ui(UiTotalRowLabel);
    const QString& voc = rec.F[MeasRecord::Voc];
    const QString& isc = rec.F[MeasRecord::Isc];
    // For example, the view switch writing a row whose Voc and Isc both read "--" keeps them,
    // while the load cuts them on every row but the total.
    const bool asStored = writer == MeasRowWriter::Totals || (writer == MeasRowWriter::Load && totalRow) ||
                          (writer == MeasRowWriter::ViewSwitch && voc == NoValue && isc == NoValue);
    if (asStored) {
        cells[VocColumn] = voc;
        cells[IscColumn] = isc;
    } else {
        // Voc is cut only for a record of version 8 or more (a version of "7" keeps it whole); Isc
        // is always cut.
        if (NumText::Val(rec.F[MeasRecord::Version]) >= 8)
            cells[VocColumn].truncate(CutLength);
        cells[IscColumn].truncate(CutLength);
    }
    if (judgementHidden)
        for (int c = JudgeColumn; c < ListColumns; ++c)
            cells[c].clear();
    return cells;
}

void ShowMeasListRows(FlexGrid* grid, const std::vector<MeasRecord>& records, int count, MeasRowWriter writer,
                      bool judgementHidden)
{
    // Entry 0 of records is the total and rows 0 and 1 are the header and total rows, so with 801
    // records and 12 grid rows, count becomes 10.
    count = std::clamp(count, 0, std::min(int(records.size()) - 1, grid->Rows() - 2));
    if (count < 1)
        return;
    // The records are captured by reference, so they must outlive the row source; grid row 2 reads
    // record 1.
    grid->setRowSource(2, count + 1, [&records, writer, judgementHidden](int row) {
        const auto r = std::size_t(row) - 1;
        return r < records.size() ? MeasListCells(records[r], false, writer, judgementHidden) : QStringList();
    });
}

void WriteMeasListRow(FlexGrid* grid, int row, const QStringList& cells, bool irradiance, const quint32* color)
{
    if (irradiance) {
        // Back colour and black text; with no colour given, the row keeps its colours.
        const std::pair<quint32, quint32> colors{color ? *color : 0, 0x000000};
        // Cells past the 18 columns are dropped.
        grid->setRowCells(row, cells.size() > ListColumns ? cells.mid(0, ListColumns) : cells,
                          color ? &colors : nullptr);
        return;
    }
    for (int c = 0; c < ListColumns && c < cells.size(); ++c)
        if (c != IrradianceColumn)
            grid->setTextMatrix(row, c, cells[c]);
    if (color)
        PaintMeasListRow(grid, row, *color);
}

void PaintMeasListRow(FlexGrid* grid, int row, quint32 color)
{
    grid->setRowColors(row, color, 0x000000);
}

void PaintMeasListRows(FlexGrid* grid, int count, const std::vector<std::uint8_t>& ticks)
{
    // Tick entry 0 is the total, so measurement r + 1 is painted on list row r + 2.
    count = std::clamp(count, 0, int(ticks.size()) - 1);
    for (int r = 0; r < count; ++r)
        PaintMeasListRow(grid, r + 2, ticks[std::size_t(r) + 1] ? MeasTickedColor : MeasUntickedColor);
}

bool JudgementHidden()
{
    const auto* box = MainControl<QCheckBox>(QStringLiteral("ChkJudgeOff"));
    // A partly checked box hides the judgement too.
    return box && box->checkState() != Qt::Unchecked;
}

void MeasListIni()
{
    FlexGrid* grid = Grid();
    Guarded(QStringLiteral("MeasListIni"), [&] {
        if (!grid)
            return;
        // The rows go, their tick cells without a tick event, before the
        // header is cleared (clearing first would make every row's tick
        // cell anew only for it to go).
        grid->setRedraw(false);
        grid->setRows(1);
        grid->Clear();
        grid->setGridFont(QStringLiteral("MS Gothic"), 9);
        grid->setFormatString(ListFormat, LeastColumnWidths(grid));
        for (int c = 0; c < ListColumns; ++c) {
            grid->setTextMatrix(0, c, Ui(HeaderKeys[c]));
            grid->setCellAlignment(0, c, FlexGrid::flexAlignCenterCenter);
        }
        grid->setRow(0);
        grid->setCol(1);
        grid->setRedraw(true);
        grid->viewport()->update();
        if (auto* all = MainControl<QPushButton>(QStringLiteral("CmdDspAll")))
            all->hide();
        if (auto* pic = MainControl<QLabel>(QStringLiteral("Pic_2")))
            pic->clear();
    });
    // A failure inside Guarded after redrawing was turned off would leave the list frozen; this
    // turns drawing back on.
    if (grid && !grid->Redraw())
        grid->setRedraw(true);
}

void ChkJudgeOff_Click()
{
    auto* box = MainControl<QCheckBox>(QStringLiteral("ChkJudgeOff"));
    const bool hidden = JudgementHidden();
    if (box)
        SetBackColor(box, hidden ? JudgeHiddenColor : JudgeShownColor);
    // Before MeasListIni lays out the columns, there are no judgement headers to write.
    if (FlexGrid* grid = Grid(); grid && grid->Cols() >= ListColumns)
        for (int c = JudgeColumn; c < ListColumns; ++c)
            grid->setTextMatrix(0, c, hidden ? QString() : Ui(HeaderKeys[c]));
    // Listing the history again rebuilds the rows with the judgement cells shown or emptied.
    ListHistoryAgain();
}

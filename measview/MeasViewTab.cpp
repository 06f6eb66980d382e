#include "measview/MeasViewTab.h"

#include "common/Controls.h"
#include "common/FileHelpers.h"
#include "common/FrmMessWindow.h"
#include "common/Global.h"
#include "common/Language.h"
#include "customers/CustomerGlobals.h"
#include "customers/UserData.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasList.h"
#include "measview/MeasTabSupport.h"
#include "measview/MeasViewGlobals.h"
#include "measview/TickMemory.h"
#include "measview/Totals.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"
#include "platform/PathText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace {

FlexGrid* Grid()
{
    return MeasGrid();
}

// The four global views, lent for the life of the object.
struct GlobalViewsLent {
    HistoryViews lent;
    GlobalViewsLent() { swapAll(); }
    ~GlobalViewsLent() { swapAll(); }
    GlobalViewsLent(const GlobalViewsLent&) = delete;
    GlobalViewsLent& operator=(const GlobalViewsLent&) = delete;
    void swapAll()
    {
        lent.shown.swap(Global::MeasViewRecords);
        lent.raw.swap(Global::MeasRawRecords);
        lent.pmCorr.swap(Global::MeasPmCorrRecords);
        lent.stc.swap(Global::MeasStcRecords);
        std::swap(lent.pending, Global::MeasCorrectionsPending);
    }
};

void ResetTicks(int count)
{
    Global::DisplayTick.assign(std::size_t(count) + 1, 0);
    Global::DisplayTickMemory.assign(std::size_t(count) + 1, false);
}

// Nothing loaded: no paths, no count, no ticks, no folder to write totals to,
// nothing to refuse the STC view for.
void ForgetLoadedHistory()
{
    Global::StcCoefMissing = false;
    Global::ModuleCompFlags = {};
    Global::MeasFilePaths.assign(std::size_t(Global::MaxHistoryMeasFiles) + 1, QString());
    Global::MeasFileCount = 0;
    Global::MeasFileStamps.clear();
    Global::MeasFilesRenamed = false;
    Global::MeasHistoryFolder.clear();
    Global::TickMemorySeen.reset();
    Global::CurMeasRow = -1;
    ResetTicks(0);
}

void ClearMeasGraph()
{
    if (auto* pic = MainControl<QLabel>(QStringLiteral("Pic_2")))
        pic->clear();
    CmdDataView_Click(1);
}

// Rows 1 to count + 1: the total row's `totalRow` texts, then the
// measurements of the shown view, the total row pale green and the rows
// `ticks` ticks in their ticked colour, in one batch drawn once.
void FillMeasList(FlexGrid* grid, int count, const std::vector<std::uint8_t>& ticks, const QStringList& totalRow,
                  bool judgementHidden)
{
    const GridBatch batch(grid);
    grid->setRows(count + 2);
    WriteMeasListRow(grid, 1, totalRow);
    ShowMeasListRows(grid, Global::MeasViewRecords, count, MeasRowWriter::Load, judgementHidden);
    for (int i = 1; i <= count && std::size_t(i) < ticks.size(); ++i)
        if (ticks[std::size_t(i)] == 1)
            PaintMeasListRow(grid, i + 1, MeasTickedColor);
    grid->setRow(1);
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setCellBackColor(1, c, MeasTotalRowColor);
}

// The ticks `ticks` onto the flags and the list filled with them
// (FillMeasList, which wrote the ticked rows in their colour). The list's
// tick cells take the flags in one batch, without a tick event per row: its
// handler would only write back the same flags and colour the row as the
// fill did.
void RestoreTicks(FlexGrid* grid, const std::vector<std::uint8_t>& ticks, int count)
{
    ResetTicks(count);
    for (int i = 0; i <= count && i < int(ticks.size()); ++i) {
        Global::DisplayTick[std::size_t(i)] = ticks[std::size_t(i)];
        Global::DisplayTickMemory[std::size_t(i)] = ticks[std::size_t(i)] == 1;
    }

    const FlagScope restoring(Global::TickRestoring);
    {
        const GridBatch batch(grid);
        grid->setTicks(1, Global::DisplayTick);
    }
    if (auto* all = MainControl<QPushButton>(QStringLiteral("CmdDspAll")))
        all->show();
}

// The total rows of the shown and the Pm-corrected view over the ticked
// measurements `ticks`: the Pm-corrected one when its view is next shown,
// as nothing reads it before.
void TotalsOfTickedViews(const std::vector<std::uint8_t>& ticks)
{
    TotalOfTicked(Global::MeasViewRecords, Global::MeasFileCount, ticks, TotalView::Shown);
    Global::PmCorrectedTotal.want(ticks);
}

// The totals of `total` into the history's files in `folder`, with the
// tick memory `tickMemory`, over the tick memory `disk` read before: the
// ticks first, their names noting which files the totals are summed from
// (each with its stamp of `stamps`, as its content summed was read; totals
// over a file that could not be read are noted as summed from nothing),
// then MeasData.csv, so that whatever step a save stops at, the totals
// stored are known for what they are the sums of
// (StoredTotalsBelongToTicks). MeasData.csv is read before anything is
// written. Each file is replaced only where its bytes change: the totals
// are worked out again at every choice, tick and view switch, and a file
// that already holds them has nothing to make durable. Failures name their
// file and number, as every save does. Returns the tick memory as written.
TickMemoryOnDisk SaveTotals(const QString& folder, const MeasRecord& total, const TickMemoryImage& tickMemory,
                            const FileStamps& stamps, const TickMemoryOnDisk& disk)
{
    const QString measData = folder + u'/' + MeasDataName;
    const QByteArray bytes = ReadFileOrThrow(measData);
    const QByteArray withTotals = MeasDataWithTotals(bytes, total);
    TotalsSources totals;
    totals.stored = TotalsFingerprint(bytes);
    if (!StoresNoTotals(withTotals))
        totals.written = SummedFromTicks(TotalsFingerprint(withTotals), tickMemory, stamps);
    const TickMemoryOnDisk written = WriteTickMemory(folder, tickMemory, disk, totals);
    if (withTotals != bytes)
        WriteFileOrThrow(measData, withTotals);
    return written;
}

void ShowTotalRow(FlexGrid* grid, const MeasRecord& total)
{
    if (!grid || grid->Rows() <= 1)
        return;
    grid->setRedraw(false);
    WriteMeasListRow(grid, 1, MeasListCells(total, true, MeasRowWriter::Totals, JudgementHidden()));
    grid->setRedraw(true);
    grid->viewport()->update();
}

// The totals just worked out into the history's files and the list's total
// row.
void StoreAndShowTotals(FlexGrid* grid, const TickMemoryOnDisk& disk)
{
    const QString folder = Global::MeasHistoryFolder;
    if (folder.isEmpty())
        return;
    // A save that fails leaves the ticks on disk as they were seen.
    Global::TickMemorySeen = {
        SaveTotals(folder, Global::MeasViewRecords[0], LoadedTickMemory(), Global::MeasFileStamps, disk),
        LoadedTicksByName()};
    ShowTotalRow(grid, Global::MeasViewRecords[0]);
}

// The ticks of the tick memory on disk taken (TakeTicksOnDisk), then the
// totals of the ticked rows worked out: also when the tick memory cannot
// be read, whose error is thrown after.
TickMemoryOnDisk TotalsOfTicksOnDisk(FlexGrid* grid)
{
    TickMemoryOnDisk disk;
    try {
        disk = TakeTicksOnDisk(grid);
    } catch (...) {
        TotalsOfTickedViews(Global::DisplayTick);
        throw;
    }
    TotalsOfTickedViews(Global::DisplayTick);
    return disk;
}

// The totals of the ticked rows worked out, stored and shown; a failure
// reported under the name of the procedure that does it.
void TotalsOfTickedShown(FlexGrid* grid)
{
    Guarded(QStringLiteral("DataViewTotalCalc"), [&] {
        if (Global::MeasViewRecords.empty())
            return;
        StoreAndShowTotals(grid, TotalsOfTicksOnDisk(grid));
    });
    if (grid && !grid->Redraw())
        grid->setRedraw(true);
}

} // namespace

TickMemoryOnDisk TakeTicksOnDisk(FlexGrid* grid, int handled)
{
    const QString folder = Global::MeasHistoryFolder;
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(folder);
    if (disk.unreadable)
        throw *disk.unreadable;
    if (folder.isEmpty() || (Global::TickMemorySeen && disk.sameFilesAs(Global::TickMemorySeen->files)))
        return disk;
    // Placed on the files the folder holds now, then taken by name onto the
    // rows: the rows may be of files renamed or gone since the load.
    PlacedTicks placed;
    if (const std::optional<NamedTicks> named = NamedTicksOf(folder, disk, placed)) {
        const NamedTicks& onDisk = *named;
        // A tick another writer changed since this window saw the disk is
        // taken; the others are this window's (also one it could not save).
        const std::optional<NamedTicks> seen =
            Global::TickMemorySeen ? std::optional(Global::TickMemorySeen->ticks) : std::nullopt;
        const auto changedOnDisk = [&](bool nowOnDisk, bool seenOnDisk) {
            return !seen || nowOnDisk != seenOnDisk;
        };
        const QStringList rows = LoadedMeasFiles();
        const int last = std::min<int>({int(rows.size()), int(Global::DisplayTick.size()) - 1,
                                        int(Global::DisplayTickMemory.size()) - 1});
        for (int r = 0; r <= last; ++r) {
            if (r == handled)
                continue;
            const QString name = r == 0 ? QString() : PathFileName(rows.at(r - 1));
            const bool ticked = r == 0 ? onDisk.total : onDisk.files.contains(name);
            if ((Global::DisplayTick[std::size_t(r)] == 1) == ticked ||
                !changedOnDisk(ticked, r == 0 ? seen && seen->total : seen && seen->files.contains(name)))
                continue;
            Global::DisplayTick[std::size_t(r)] = ticked ? 1 : 0;
            Global::DisplayTickMemory[std::size_t(r)] = ticked;
            if (!grid || r + 1 >= grid->Rows())
                continue;
            grid->setTicks(r + 1, {std::uint8_t(ticked ? 1 : 0)});
            if (r != 0)
                PaintMeasListRow(grid, r + 1, ticked ? MeasTickedColor : MeasUntickedColor);
        }
        Global::TickMemorySeen = {disk, onDisk};
    } else {
        // Ticks the window cannot place are replaced by its own.
        Global::TickMemorySeen = {disk, LoadedTicksByName()};
    }
    if (placed.cleared != TicksCleared::None)
        TellTicksCleared(placed.cleared, placed.dropped);
    return disk;
}

void TellTicksCleared(TicksCleared why, const QStringList& files)
{
    if (why == TicksCleared::None)
        return;
    QString text =
        UiTextOr(UiTicksCleared,
                 QStringLiteral("Ticks of this construction history that could not be put back on their "
                                "measurements have been cleared. Please check the ticks."));
    text += QStringLiteral("\r\n\r\n");
    text += why == TicksCleared::MemoryChanged
                ? UiTextOr(
                      UiTickMemoryChanged,
                      QStringLiteral("Its tick memory CheckMemory.csv was changed outside the program and no "
                                     "longer fits its measurement files."))
                : UiTextOr(
                      UiTickedFilesChanged,
                      QStringLiteral("Its measurement files were changed outside the program (renamed, moved "
                                     "or deleted, or more than 800 in its folder)."));
    if (!files.isEmpty())
        text += QStringLiteral("\r\n") + NameLines(files);
    MsgBox(text, vbOKOnly | vbInformation);
}

void MakeCorrectedViews(bool pmCorrected, bool stcCorrected)
{
    if (pmCorrected)
        MakeCorrectedView(Global::MeasRawRecords, Global::MeasPmCorrRecords, Global::MeasCorrectionsPending,
                          CorrectedView::PmCorrected);
    if (stcCorrected)
        MakeCorrectedView(Global::MeasRawRecords, Global::MeasStcRecords, Global::MeasCorrectionsPending,
                          CorrectedView::StcCorrected);
}

namespace {

// Once a chosen history has been shown for a moment, its corrected views
// are made a part at a time while the program waits for the user: a user
// mostly looks at the list before switching the view, and the switch then
// finds its view made. A part takes well under a millisecond, so the
// window answers meanwhile; whatever needs a view whole makes the rest at
// once (MakeCorrectedViews).
constexpr int IdleStartMs = 150;
constexpr int RecordsPerIdleStep = 50;

void CorrectWhileIdle();

QTimer* IdleCorrections()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        QWidget* form = MainWindow();
        if (!form)
            return nullptr;
        timer = new QTimer(form);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, form, [] { CorrectWhileIdle(); });
    }
    return timer;
}

void CorrectWhileIdle()
{
    PendingCorrections& pending = Global::MeasCorrectionsPending;
    // Nothing while a history is being loaded or none is.
    if (Global::MeasHistoryFolder.isEmpty() || !(pending.stc || pending.pmCorr))
        return;
    try {
        // The STC view first: the longer of the two to make.
        if (pending.stc)
            MakeCorrectedView(Global::MeasRawRecords, Global::MeasStcRecords, pending, CorrectedView::StcCorrected,
                              RecordsPerIdleStep);
        else
            MakeCorrectedView(Global::MeasRawRecords, Global::MeasPmCorrRecords, pending,
                              CorrectedView::PmCorrected, RecordsPerIdleStep);
    } catch (...) {
        // Left to the view's switch, which makes it whole and reports what
        // fails.
        return;
    }
    if (pending.stc || pending.pmCorr)
        if (QTimer* timer = IdleCorrections())
            timer->start(0);
}

} // namespace

void UnloadMeasHistory()
{
    Global::PmCorrectedTotal.forget();
    for (auto* view :
         {&Global::MeasViewRecords, &Global::MeasPmCorrRecords, &Global::MeasStcRecords, &Global::MeasRawRecords})
        DimRecords(*view, Global::MeasRecordsUpper);
    Global::MeasCorrectionsPending = {};
    ForgetLoadedHistory();
    MeasListIni();
}

void CmbHistorySel_Click(int index)
{
    if (index != 0)
        return;
    FlexGrid* grid = Grid();
    std::optional<AppError> unreadable;
    TicksCleared ticksCleared = TicksCleared::None;
    QStringList ticksDropped;
    std::optional<AppError> namesNotAFile;
    Guarded(QStringLiteral("CmbHistorySel_Click"), [&] {
        const auto* history = MainControl<QComboBox>(QStringLiteral("CmbHistorySel_0"));
        if (!history || history->currentIndex() < 0 || history->currentText().isEmpty())
            return;

        // Until the ticks are restored, no total is written anywhere.
        Global::MeasHistoryFolder.clear();
        Global::TickMemorySeen.reset();

        // The history of the entry chosen, by its own folder: two histories
        // may show one name, and another folder may stand under its name.
        const SeenFolder seen = ChosenHistorySeen(0);
        const QString folder = seen.path;
        if (folder.isEmpty()) {
            UnloadMeasHistory();
            return;
        }
        try {
            CheckHistoryFolder(seen);
        } catch (const AppError&) {
            UnloadMeasHistory();
            throw;
        }
        Global::MeasHistoryFolderId = seen.identity;

        Global::PmCorrectedTotal.forget();
        // Loading, listing and totalling are long work: the progress window
        // shows at once and the main window takes no input until they end.
        LongWorkProgress progress(MainWindow(), 1);
        // The views are loaded into the storage of the ones they replace.
        const LoadedHistory loaded = [&] {
            // The list reads its rows from the shown view, which the load
            // has meanwhile: it does not draw until the view is back.
            const ListHidden hidden(grid);
            GlobalViewsLent views;
            return LoadHistory(folder, Global::ArrayConfiguration, views.lent, [&](int done, int total) {
                if (done == 0)
                    progress.setMaximum(std::max(total, 1));
                progress.setValue(done);
            });
        }();
        unreadable = loaded.unreadable;
        ticksCleared = loaded.ticksCleared;
        ticksDropped = loaded.ticksDropped;
        // Something that is no file where the tick names go is named once;
        // the ticks work without them.
        if (loaded.tickMemory.namesNotAFile) {
            const QString names = folder + u'/' + TickNamesFileName;
            if (!Global::TickNamesNotAFileTold.contains(names)) {
                Global::TickNamesNotAFileTold << names;
                namesNotAFile = FileError(ReadFailureNumber(names), names);
            }
        }
        const int count = int(loaded.paths.size());
        Global::MeasFilePaths.assign(std::size_t(Global::MaxHistoryMeasFiles) + 1, QString());
        std::copy(loaded.paths.begin(), loaded.paths.end(), Global::MeasFilePaths.begin());
        Global::MeasFileCount = count;
        Global::MeasFileStamps = loaded.stamps;
        Global::MeasFilesRenamed = false;

        MeasListIni();
        if (count == 0) {
            for (auto* view : {&Global::MeasViewRecords, &Global::MeasPmCorrRecords, &Global::MeasStcRecords,
                               &Global::MeasRawRecords})
                DimRecords(*view, Global::MeasRecordsUpper);
            Global::MeasCorrectionsPending = {};
            ResetTicks(0);
            Global::CurMeasRow = -1;
            Global::MeasHistoryFolder = folder;
            // No measurement: nothing to refuse the STC view for.
            Global::StcCoefMissing = false;
            Global::ModuleCompFlags = {};
            ClearMeasGraph();
            // Nor any ticked: the totals stored are emptied, as with nothing
            // ticked (a folder that could not be listed is left as it is).
            if (!loaded.unreadable)
                Guarded(QStringLiteral("DataViewTotalCalc"), [&] { ClearTotalsWithoutMeasurements(folder); });
            return;
        }
        Global::StcCoefMissing = loaded.flags.stcCoefMissing;
        Global::ModuleCompFlags = {loaded.flags.noModule, loaded.flags.mixedModules};

        if (!grid)
            return;
        const bool hidden = JudgementHidden();
        FillMeasList(grid, count, loaded.ticks,
                     MeasListCells(Global::MeasViewRecords[0], true, MeasRowWriter::Load, hidden), hidden);
        ClearMeasGraph();
        Global::CurMeasRow = -1;
        RestoreTicks(grid, loaded.ticks, count);
        Global::MeasHistoryFolder = folder;
        if (!loaded.tickMemory.unreadable)
            Global::TickMemorySeen = {loaded.tickMemory, LoadedTicksByName()};
        TotalsOfTickedShown(grid);
        if (auto* views3 = MainControl<QTabWidget>(QStringLiteral("SSTab3")))
            views3->setCurrentIndex(0);
        if (QTimer* idle = IdleCorrections())
            idle->start(IdleStartMs);
    });
    if (grid && !grid->Redraw())
        grid->setRedraw(true);
    // Told once the list shows what could be read.
    if (unreadable)
        ShowErrorReport(QStringLiteral("CmbHistorySel_Click"), *unreadable);
    if (namesNotAFile)
        ShowErrorReport(QStringLiteral("CmbHistorySel_Click"), *namesNotAFile);
    TellTicksCleared(ticksCleared, ticksDropped);
}

namespace {

// Throws 75 naming the first file of the loaded history that the commands
// read or rewrite and in whose place stands what is neither file nor folder
// (a pipe, a device, a socket): its read is refused, and a write would
// replace it. (A folder there the commands name as they meet it.)
void CheckLoadedHistoryFiles()
{
    const QString& folder = Global::MeasHistoryFolder;
    if (folder.isEmpty())
        return;
    const auto check = [](const QString& path) {
        if (KindOf(path) == DiskKind::Other)
            throw FileError(75, path);
    };
    check(folder + u'/' + MeasDataName);
    check(folder + u'/' + TickMemoryFileName);
    for (const QString& path : LoadedMeasFiles())
        check(path);
}

} // namespace

void CheckLoadedHistoryFolder()
{
    if (Global::MeasHistoryFolder.isEmpty())
        return;
    CheckHistoryFolder({Global::MeasHistoryFolder, Global::MeasHistoryFolderId});
    CheckLoadedHistoryFiles();
    KeepLookingAfterWaits({QStringLiteral("the loaded history's files"), [] { CheckLoadedHistoryFiles(); }});
}

void ListHistoryAgain()
{
    auto* views = MainControl<QTabWidget>(QStringLiteral("SSTab3"));
    const int shownView = views ? views->currentIndex() : 0;
    CmbHistorySel_Click(0);
    if (views)
        views->setCurrentIndex(shownView);
}

namespace {

// The measurement files of the loaded history's folder that its tick
// memory ticks and its list does not show, as full paths: files another
// copy of the program renamed or moved in since the list was made, and
// ticked since. Tick memory and totals written from the list would leave
// them out. None where the tick memory is as this window last read or
// wrote it (it ticks only files of the list then), or cannot be read (the
// command names it).
QStringList TickedFilesNotListed()
{
    const QString folder = Global::MeasHistoryFolder;
    if (folder.isEmpty())
        return {};
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(folder);
    if (disk.unreadable || (Global::TickMemorySeen && disk.sameFilesAs(Global::TickMemorySeen->files)))
        return {};
    QStringList beyond;
    const QStringList files = HistoryMeasFiles(folder, &beyond);
    const PlacedTicks placed = PlaceTicks(disk, files, beyond);
    QSet<QString> listed;
    for (const QString& path : LoadedMeasFiles())
        listed.insert(PathFileName(path));
    QStringList notListed;
    for (qsizetype j = 0; j < files.size(); ++j)
        if (placed.ticks[std::size_t(j) + 1] == 1 && !listed.contains(PathFileName(files.at(j))))
            notListed << files.at(j);
    return notListed;
}

} // namespace

bool ListAgainIfFilesChanged()
{
    const QStringList notListed = TickedFilesNotListed();
    if (notListed.isEmpty())
        return false;
    ListHistoryAgain();
    // Said once the list shows the history as it is (a history that could
    // not be listed again is named by the load instead).
    if (!Global::MeasHistoryFolder.isEmpty())
        MsgBox(UiTextOr(
                   UiHistoryListedAgain,
                   QStringLiteral("The measurement files of this construction history were changed outside "
                                  "this window since it listed them (by another copy of the program or by "
                                  "hand), so nothing has been changed. The list now shows the history as it "
                                  "is: please check it, then make your change again. Ticked files it did "
                                  "not show:")) +
                   QStringLiteral("\r\n\r\n") + NameLines(notListed),
               vbOKOnly | vbExclamation);
    return true;
}

void DataViewTotalCalc()
{
    if (!Global::TickRestoring)
        TotalsOfTickedShown(Grid());
}

TotalsSave TotalsSave::Begin()
{
    TotalsSave save;
    TickMemoryOnDisk disk;
    if (!Guarded(QStringLiteral("DataViewTotalCalc"), [&] { disk = TotalsOfTicksOnDisk(Grid()); }))
        return save;
    const QString folder = Global::MeasHistoryFolder;
    if (folder.isEmpty())
        return save;
    save.total = Global::MeasViewRecords[0];
    save.ticks = LoadedTicksByName();
    save.files = std::async(std::launch::async, [folder, total = save.total, ticks = LoadedTickMemory(),
                                                 stamps = Global::MeasFileStamps, disk] {
        return SaveTotals(folder, total, ticks, stamps, disk);
    });
    return save;
}

bool TotalsSave::End()
{
    if (!files.valid())
        return false;
    FlexGrid* grid = Grid();
    files.wait();
    const bool shown = Guarded(QStringLiteral("DataViewTotalCalc"), [&] {
        Global::TickMemorySeen = {files.get(), ticks};
        ShowTotalRow(grid, total);
    });
    if (grid && !grid->Redraw())
        grid->setRedraw(true);
    return shown;
}

TotalsSave::~TotalsSave()
{
    // Only on a way out without End, where an exception is already on its
    // way: nothing more may leave here.
    try {
        End();
    } catch (...) {
    }
}

void ConnectMeasViewTab()
{
    QWidget* form = MainWindow();
    if (!form)
        return;
    // Only the user changes the judgement switch; its click runs the switch.
    if (auto* judge = MainControl<QCheckBox>(QStringLiteral("ChkJudgeOff")))
        QObject::connect(judge, &QCheckBox::clicked, form, [] { ChkJudgeOff_Click(); });
    ConnectMeasTicks(form);
}

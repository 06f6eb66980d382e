// Enter in the measurement list's edit box: the value into the four views,
// the measurement's file rewritten under its new name.
#include "common/Global.h"
#include "common/SeenFiles.h"
#include "customers/CustomerGlobals.h"
#include "customers/UserData.h"
#include "instrument/ForwardTab.h"
#include "instrument/MeasEdit.h"
#include "instrument/MeasFile.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/Corrections.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasTabSupport.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "measview/TickMemory.h"
#include "platform/FileIo.h"
#include "platform/PathText.h"

#include <QTabWidget>

namespace {

constexpr int EditableColumns = 6;

// The group of measurement r changed: its corrected views are those of its
// new group, and the flags that refuse the STC view are raised anew from
// every measurement.
void CorrectAgain(int r)
{
    const CorrectionSet set = CorrectionSetOf(Global::ArrayConfiguration);
    const MeasRecord& measured = Global::MeasRawRecords[std::size_t(r)];
    Global::MeasPmCorrRecords[std::size_t(r)] = PmCorrected(measured, set);
    Global::MeasStcRecords[std::size_t(r)] = StcCorrected(measured, set);
    CorrectionFlags flags;
    for (int i = 1; i <= Global::MeasFileCount; ++i)
        RaiseCorrectionFlags(flags, Global::MeasRawRecords[std::size_t(i)], set);
    Global::StcCoefMissing = flags.stcCoefMissing;
    Global::ModuleCompFlags = {flags.noModule, flags.mixedModules};
}

} // namespace

MeasEditEnd MeasListEditCommit(const QString& typed)
{
    FlexGrid* grid = MeasGrid();
    const int r = Global::CurMeasRow;
    const int column = Global::EditColMeas;
    // Record 0 is the total of the ticked rows: it has no file.
    if (!grid || grid->Rows() <= 2 || r < 1 || r > Global::MeasFileCount || r + 1 >= grid->Rows() ||
        column < 0 || column >= EditableColumns)
        return MeasEditEnd::Closed;
    for (const auto* view :
         {&Global::MeasViewRecords, &Global::MeasRawRecords, &Global::MeasPmCorrRecords, &Global::MeasStcRecords})
        if (r >= int(view->size()))
            return MeasEditEnd::Closed;
    if (r - 1 >= int(Global::MeasFilePaths.size()))
        return MeasEditEnd::Closed;
    // The file the measurement was loaded from.
    const QString oldPath = Global::MeasFilePaths[std::size_t(r - 1)];
    if (oldPath.isEmpty())
        return MeasEditEnd::Closed;
    // A history whose customer's folder or own folder has gone, or whose
    // name another folder now has, is named before anything is taken; one
    // whose tick memory ticks files the list does not show is listed again.
    CheckLoadedHistoryFolder();
    if (ListAgainIfFilesChanged())
        return MeasEditEnd::Closed;

    const std::optional<MeasRecord> edited =
        TakeMeasEdit(Global::MeasRawRecords[std::size_t(r)], column, typed, grid->TextMatrix(r + 1, column));
    if (!edited)
        return MeasEditEnd::Refused;

    // The file gets the as-measured values, whichever view is shown.
    MeasRecord rec = *edited;
    MeasFileWriteOptions options;
    options.variant = MeasFileVariant::History;
    options.withSecondTemperature = true;
    const QByteArray bytes = MeasFileBytes(rec, options);
    const QString newPath = MeasEditTarget(oldPath, rec);
    // The file edited is still there under its name (else it is named)
    // and still holds what the list shows of it, before anything is
    // written, the tick memory too: the edit writes the whole record, and
    // would put the row's older values over what another copy of the
    // program saved there meanwhile.
    if (!MeasFileAsListed(
            oldPath, Global::MeasRawRecords[std::size_t(r)],
            [](const QByteArray& b) { return HistoryMeasRecord(b); }, options)) {
        TellChangedOutside({oldPath});
        return MeasEditEnd::Closed;
    }
    FileStamp written;
    const auto commit = [&] { CommitMeasEditFiles(oldPath, {{newPath, bytes}}, &written); };
    // A renamed measurement keeps its tick under either name, whatever step
    // the rename stops at; the other ticks stay as the tick memory on disk
    // holds them. The totals stored are no longer vouched for as sums over
    // it before it is rewritten (a new group changes what it sums to in the
    // corrected views); the view chosen again below writes them anew with
    // its stamp as written. Rewritten under its own name, it sums to what
    // it did: of what a total reads, an edit changes only the group, and
    // the group is in the name.
    if (newPath != oldPath)
        KeepTicksOnTheirFiles(PathFolder(oldPath), commit, {{PathFileName(oldPath), PathFileName(newPath)}});
    else
        commit();

    // The corrected views take the edit as every view does: one still to be
    // made is first made from the records before it.
    MakeCorrectedViews(true, true);
    const bool groupChanged = rec.F[MeasRecord::Number].mid(5, 2) !=
                              Global::MeasRawRecords[std::size_t(r)].F[MeasRecord::Number].mid(5, 2);
    Global::MeasRawRecords[std::size_t(r)] = rec;
    for (auto* view : {&Global::MeasViewRecords, &Global::MeasPmCorrRecords, &Global::MeasStcRecords})
        for (int f = MeasRecord::Number; f <= MeasRecord::Position; ++f)
            (*view)[std::size_t(r)].F[std::size_t(f)] = rec.F[std::size_t(f)];
    if (groupChanged)
        CorrectAgain(r);
    Global::MeasFilePaths[std::size_t(r - 1)] = newPath;
    Global::MeasFileStamps.remove(PathFileName(oldPath));
    Global::MeasFileStamps.insert(PathFileName(newPath), written);
    if (newPath != oldPath) {
        Global::MeasFilesRenamed = true;
        // What this window last saw of the measurement's tick is its tick
        // under the new name: a tick another copy took off the measurement
        // since is then taken off its row too, not written back.
        if (Global::TickMemorySeen && Global::TickMemorySeen->ticks.files.remove(PathFileName(oldPath)))
            Global::TickMemorySeen->ticks.files.insert(PathFileName(newPath));
    }
    grid->setTextMatrix(r + 1, column, ForwardEditText(rec, column));

    // The view shown is chosen again: its rows, ticks, totals and curves.
    if (auto* views = MainControl<QTabWidget>(QStringLiteral("SSTab3")))
        SSTab3_Click(views->currentIndex());
    return MeasEditEnd::Closed;
}

#include "app/DataControl.h"

#include "app/FrmMain.h"
#include "common/Captions.h"
#include "common/FileHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerList.h"
#include "customers/CustomerTab.h"
#include "customers/UserData.h"
#include "instrument/DataControl.h"
#include "instrument/ForwardTab.h"
#include "measview/MeasViewTab.h"
#include "measview/TickMemory.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("CmdDataControl_Click");

QString Ui(int key)
{
    return Global::UiText.value(key);
}

// The read-out records 0 .. n-1 that the list's flags, paths and records
// all cover.
int ReadOutRows()
{
    const int n = std::min({int(Global::ForwardFileCount), int(Global::ForwardTick.size()),
                            int(Global::ForwardFilePaths.size()), int(Global::ForwardRecords.size())});
    return std::max(n, 0);
}

// The ticked read-out records, scanned with the list hidden; the list then
// takes the keyboard focus.
QList<int> TickedReadOut(FlexGrid* grid)
{
    QList<int> ticked;
    {
        const ListHidden hidden(grid);
        for (int i = 0; i < ReadOutRows(); ++i)
            if (Global::ForwardTick[std::size_t(i)] == 1)
                ticked << i;
    }
    if (grid)
        grid->setFocus();
    return ticked;
}

// The ticked measurements 1 .. MeasFileCount of the loaded history (the
// total row does not count), as the paths they were loaded from.
QStringList TickedMeasFiles(FlexGrid* grid)
{
    const ListHidden hidden(grid);
    QStringList paths;
    const int count = std::min({int(Global::MeasFileCount), int(Global::DisplayTick.size()) - 1,
                                int(Global::MeasFilePaths.size())});
    for (int i = 1; i <= count; ++i)
        if (Global::DisplayTick[std::size_t(i)] == 1)
            paths << Global::MeasFilePaths[std::size_t(i - 1)];
    return paths;
}

// Runs `walk` with `grid` hidden; whatever happens, `reload` shows the
// folder's files afterwards, so the list never names files that went.
template <class Walk, class Reload> void WalkThenReload(FlexGrid* grid, Walk&& walk, Reload&& reload)
{
    try {
        const ListHidden hidden(grid);
        walk();
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

void DeleteTickedMeasFiles(FrmMain& form)
{
    const QStringList paths = TickedMeasFiles(form.MfgMeasList);
    if (paths.isEmpty())
        return;
    // The folder the listed history was loaded from; one that has gone
    // since is named, and nothing is asked or deleted.
    const QString folder = Global::MeasHistoryFolder;
    if (folder.isEmpty())
        return;
    // A list that leaves out ticked files of the folder (renamed or moved in
    // and ticked by another copy of the program) is made again first: the
    // user deletes what the list shows ticked, and sees every tick there is.
    CheckLoadedHistoryFolder();
    if (ListAgainIfFilesChanged())
        return;
    if (MsgBox(Ui(UiDeleteTickedMeasQuestion), vbYesNo | vbExclamation | vbDefaultButton2) != vbYes)
        return;
    // Again at the moment it acts: while the question was shown, another
    // copy of the program may have renumbered the histories, so that
    // another history's folder now has this one's name, or ticked files the
    // list does not show.
    CheckLoadedHistoryFolder();
    if (ListAgainIfFilesChanged())
        return;
    // Ticked files that have gone, or been renamed, since the list was made
    // are named, not taken as deleted.
    QList<AppError> gone;
    WalkThenReload(
        form.MfgMeasList,
        [&] {
            // The ticks stay on the measurements that remain.
            KeepTicksOnTheirFiles(
                folder,
                [&] {
                    for (const QString& path : paths)
                        if (!DeleteMeasFile(path))
                            gone << GoneFileError(path);
                    // The list shown again takes the totals of the ticks
                    // left from them; a history left without measurements
                    // shows none, and keeps none.
                    ClearTotalsWithoutMeasurements(folder);
                },
                FileRemovals(paths));
        },
        [] { CmbHistorySel_Click(0); });
    if (!gone.isEmpty())
        throw OneReport(gone);
    MsgBox(Ui(UiDataDeleted), vbOKOnly | vbInformation);
}

void DeleteTickedReadOut(FrmMain& form)
{
    const QList<int> ticked = TickedReadOut(form.MfgForwardList);
    if (ticked.isEmpty())
        return;
    if (MsgBox(Ui(UiDeleteTickedReadOutQuestion), vbYesNo | vbExclamation | vbDefaultButton2) != vbYes)
        return;
    // As on the measurement tab: ticked files gone or renamed since the list
    // was made are named, the others deleted.
    QList<AppError> gone;
    WalkThenReload(
        form.MfgForwardList,
        [&] {
            for (int i : ticked) {
                const QString& path = Global::ForwardFilePaths[std::size_t(i)];
                if (!DeleteMeasFile(path))
                    gone << GoneFileError(path);
            }
        },
        [] { ForwardDataView(); });
    if (!gone.isEmpty())
        throw OneReport(gone);
    MsgBox(Ui(UiDataDeleted), vbOKOnly | vbInformation);
}

// The customer chosen on the instrument-data tab, whose history takes the
// moved files: the folder it was listed from, and the history folder whose
// page the customer tab shows afterwards.
struct MoveTarget {
    QString customerFolder;
    PageFolder page;
};

// The page shown is the one the customer tab showed, when it showed this
// customer; else the page of the history the files go to. Either is kept as
// the folder it is, never as a number: the customer is read again on the
// way back.
MoveTarget ChosenMoveTarget(FrmMain& form)
{
    const QString key = ChosenCustomerFolder(form.control<QComboBox>(QStringLiteral("CmbCodeName_1")));
    if (!key.isEmpty() && Global::LoadedCustomerKey == key)
        return {key, Global::HistoryPageFolder};
    const SeenFolder history = ChosenHistorySeen(1);
    return {key, {history.path.isEmpty() ? QString() : PathFileName(history.path), history.identity}};
}

// Back to the customer tab with the customer the files went to selected
// again, by the folder it was listed from (two folders may show one code
// and name), on the page of the target's history folder.
void ReturnToCustomerTab(FrmMain& form, const MoveTarget& target)
{
    const QString& key = target.customerFolder;
    form.SSTab->setCurrentIndex(0);
    form.TabGridHook();
    if (auto* name = form.control<QLineEdit>(QStringLiteral("TxtIn_11")))
        name->setFocusPolicy(Qt::StrongFocus);
    UserListIni(true);
    if (!FindUserRowByFolder(key)) {
        // No row is this customer's: none is chosen.
        Global::CurUserRow = 0;
        return;
    }
    {
        const PageNamingHeld onTheWay;
        MfgUserList_Click();
    }
    if (Global::LoadedCustomerKey != key)
        return; // the customer could not be read: the tab stays empty
    ShowPageOfFolder(target.page);
}

void MoveTickedReadOut(FrmMain& form)
{
    const QList<int> ticked = TickedReadOut(form.MfgForwardList);
    if (ticked.isEmpty())
        return;
    const auto* history = form.control<QComboBox>(QStringLiteral("CmbHistorySel_1"));
    if (!history || history->currentIndex() < 0 || history->currentText().isEmpty()) {
        MsgBox(Ui(UiNoTargetHistory), vbOKOnly | vbExclamation);
        return;
    }
    if (MsgBox(Ui(UiMoveQuestion), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    // The chosen history's own folder, as its customer was read: the files
    // go into that folder or nowhere.
    const SeenFolder seen = ChosenHistorySeen(1);
    const QString folder = seen.path;
    const MoveTarget target = ChosenMoveTarget(form);
    if (folder.isEmpty())
        return;
    // A customer folder, or a history folder, that has gone since the
    // customer was read, or whose name another folder now has (histories
    // renumbered by another copy of the program), is named; nothing moves.
    CheckHistoryFolder(seen);
    // The program's own tick names beside the tick memory are no file of the
    // history's.
    const int files =
        FileCount(folder) - (KindOf(folder + u'/' + TickNamesFileName) == DiskKind::File ? 1 : 0);
    if (ticked.size() + files > MaxHistoryFolderFiles) {
        MsgBox(Ui(UiHistoryFull), vbOKOnly | vbExclamation);
        return;
    }
    // The history file that takes the new date must be there and readable
    // before anything moves.
    const QString measData = folder + u'/' + MeasDataName;
    const QByteArray before = ReadFileOrThrow(measData);
    CheckMeasDataLines(before);
    // The measurements moved in come unticked: where some of the history's
    // are ticked, they stay so, and so do their totals, where those are the
    // sums of the ticked ones; other totals are emptied.
    const std::optional<NamedTicks> historyTicks = ReadNamedTicks(folder);
    const bool keepTotals =
        historyTicks && !historyTicks->files.isEmpty() && StoredTotalsBelongToTicks(folder, before);

    QString date;
    bool moved = false;
    QStringList kept;
    QList<AppError> gone;
    WalkThenReload(
        form.MfgForwardList,
        [&] {
            // The history's ticks stay on their measurements as files come in.
            KeepTicksOnTheirFiles(folder, [&] {
                for (int i : ticked) {
                    MeasRecord& rec = Global::ForwardRecords[std::size_t(i)];
                    const QString path = Global::ForwardFilePaths[std::size_t(i)];
                    switch (MoveReadOutFile(rec, path, folder)) {
                    case ReadOutMoveResult::Moved:
                        date = rec.F[MeasRecord::Date];
                        moved = true;
                        break;
                    case ReadOutMoveResult::Kept:
                        kept << PathFileName(path);
                        break;
                    case ReadOutMoveResult::Missing:
                        gone << GoneFileError(path);
                        break;
                    }
                }
                if (moved)
                    WriteFileOrThrow(measData, MeasDataAfterMove(before, date, keepTotals));
            });
        },
        [] { ForwardDataView(); });

    ReturnToCustomerTab(form, target);
    if (!gone.isEmpty())
        ShowErrorReport(Title, OneReport(gone));
    if (!kept.isEmpty())
        MsgBox(Ui(UiReadOutNotMoved) + QStringLiteral("\r\n") + NameLines(kept), vbOKOnly | vbExclamation);
}

} // namespace

void CmdDataControl_Click(int index)
{
    FrmMain* form = Global::MainForm;
    if (!form)
        return;
    Guarded(Title, [&] {
        switch (index) {
        case 0:
            DeleteTickedMeasFiles(*form);
            break;
        case 5:
            MoveTickedReadOut(*form);
            break;
        case 6:
            DeleteTickedReadOut(*form);
            break;
        default:
            break;
        }
    });
}

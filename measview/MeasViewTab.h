#pragma once
#include "common/SeenFiles.h"
#include "instrument/MeasEdit.h"
#include "instrument/MeasRecord.h"
#include "measview/TickMemory.h"

#include <Qt>
#include <QPoint>

#include <cstdint>
#include <future>
#include <vector>

// What the main window calls of the measurement-data tab and of the curve
// buttons of both measurement tabs. The loading, correcting and totalling
// are plain code (measview/HistoryLoad.h, Corrections.h, Totals.h,
// MeasList.h); these procedures read the tab's controls, run it and show
// the result.

// Lays out the measurement list `MfgMeasList`: 18 centred columns with their
// header texts, no data row, no tick; hides `CmdDspAll` and clears the curve
// graph `Pic_2`.
void MeasListIni();
// Resets the measurement-data tab: both customer lists refilled from the
// customer list with nothing chosen, the array summary and site name
// emptied, the history list emptied, the measurement list laid out afresh.
void DataViewDisplayInitial();
// The customer choice of a measurement tab (0 measurement data, 1
// instrument data; any other index does nothing): both lists of the tab on
// the same customer, who is read (UserDataRead) and shown with the history
// list; the code and name labels name that customer. Page 0 also derives
// the groups' rated Pm and coefficients (through the array configuration
// window) and shows the array summary. Its list shows no other customer's
// measurements: a history of another customer is unloaded (list, totals,
// curves, ticks), and the history list selects nothing, except when the
// customer is the one whose history the list showed before such a choice,
// which is then chosen and loaded again. Page 1 selects the first history,
// the destination of moved read-out files. A customer that cannot be read
// empties the page (the list and loaded history of page 0 too); a missing
// UserData.csv says so (UI text 890).
void CmbCodeName_Click(int index);
void CmbUserName_Click(int index);
// The folder of the history chosen in `CmbHistorySel_<index>` (0 the
// measurement-data tab, 1 the instrument-data tab), as its customer was read
// when the list was filled: each entry of a history list is one page of the
// customer tab (entry j history record j, a gap in the numbering an entry
// that cannot be chosen) and carries its history's own folder. Empty when
// none is chosen.
QString ChosenHistoryFolder(int index);
// The same with the folder that was there when the customer was read: a
// command on the entry checks that the folder under its name is still that
// one (CheckHistoryFolder). Empty when none is chosen.
SeenFolder ChosenHistorySeen(int index);
// Index 0 loads the history chosen in `CmbHistorySel_0`, from the folder its
// entry carries: its measurement files (the first 800 in name order) into
// the four views, the list with its total row, the ticks from the history's
// tick memory, each on the file it was written for (measview/TickMemory.h;
// ticks that cannot be placed are cleared, and UI text UiTicksCleared says
// so once the list is made), the totals (DataViewTotalCalc), an empty graph,
// and the as-measured view. An entry without a folder, or one whose folder has gone
// (which the standard error report names, error 76), empties the list, the
// paths, the count and the ticks. Index 1 (the instrument-data tab's
// destination history) does nothing.
void CmbHistorySel_Click(int index);
// The one check of a command on the loaded history (CheckHistoryFolder):
// throws error 76 naming its customer folder when that has gone, else the
// history's folder when it has gone or another folder stands under its name
// (moved, removed or renumbered outside the program), so that what acts on
// the history shown stops before it changes anything; nothing when no
// history is loaded. Then, and again after every wait of the command, its
// files: 75 naming the first of its MeasData.csv, its tick memory and the
// measurement files the list shows in whose place stands what is neither
// file nor folder (a pipe, a device), which the command would read or
// write over.
void CheckLoadedHistoryFolder();
// Lists the loaded history again (CmbHistorySel_Click) and shows the view
// shown before.
void ListHistoryAgain();
// UI text of the box that says the list was made again because the
// history's files changed outside this window.
inline constexpr int UiHistoryListedAgain = 963;
// The check of a command that writes the loaded history's ticks and totals
// (a tick, the all button, the view switch, an in-place edit, a deletion of
// ticked files) before it acts: where the history's tick memory ticks
// measurement files of its folder that the list does not show (renamed or
// moved in and ticked by another copy of the program since the list was
// made), ticks and totals written from the list would drop them. The
// history is then listed again in the view shown (ListHistoryAgain), with
// those ticks, and one box (UI text UiHistoryListedAgain) says that it
// changed outside this window, naming them: true, and the command does
// nothing more. False where the list shows every ticked file, or no
// history is loaded.
bool ListAgainIfFilesChanged();
// The judgement switch `ChkJudgeOff` (the user's click): hides or shows the
// judgement columns, reloads the history and shows the view shown before.
void ChkJudgeOff_Click();
// The result-view switch (`SSTab3`): the shown view becomes a copy of the
// as-measured, Pm-corrected or STC-corrected view; the ticks are put back
// from DisplayTickMemory, the totals computed and stored, the rows rewritten
// and the curves of the new view drawn. The STC view is refused (UI text
// 779, 791 or 792, then the as-measured tab) when the corrections flagged
// it.
void SSTab3_Click(int previousTab);
// Makes the Pm-corrected view (MeasPmCorrRecords) and the STC-corrected
// view (MeasStcRecords) of the loaded history, those asked for, when the
// load left them to be made; one already made stays as it is. Whatever
// reads or changes a corrected view calls this first.
void MakeCorrectedViews(bool pmCorrected, bool stcCorrected);
// Empties the four views, the paths, the count and the ticks, forgets the
// folder the totals write to, and lays the list out afresh.
void UnloadMeasHistory();

// The tick cell of list row `row` changed to `ticked` (row 1 the total):
// the flags of record row - 1, the row's colour (the total row keeps its
// own), the totals. Does nothing while the all button or the view switch
// sets the cells.
void ChkDspSel_Click(int row, bool ticked);
// "All": ticks every row, the total row included, or unticks all when all
// are ticked; the totals run once.
void CmdDspAll_Click();
// The list scrolled: the tick cells show the flags; the list takes the focus.
void MfgMeasList_Scroll();
// The pointer moved over the list (`pos` in the list's pixels): kept in
// twips; the list takes the focus while the main window is in front.
void MfgMeasList_MouseMove(Qt::MouseButtons buttons, QPoint pos);
// A press on the list: CurMeasRow becomes the record of the current row (a
// press on a tick cell leaves it).
void MfgMeasList_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
// Opens the in-place edit box TxtPoinrIn_0 over the cell of columns 0 to 5
// under the pointer, for the measurement row last pressed (never the total
// row); the list takes no input until the box closes.
void MfgMeasList_DblClick();
// Enter in the edit box TxtPoinrIn_0 (already hidden, the list usable
// again) with `typed` in it, over column EditColMeas of measurement
// CurMeasRow (never the total row): the as-measured record with the value
// is written over the file the measurement was loaded from, which then
// takes the name it now gives (CommitMeasEditFiles: one file of the
// measurement at every step), its tick kept under either name; only then
// do the four views (and the corrected ones anew after a change of group),
// the path and the cell take the value, and the view shown is chosen
// again. A refused value changes nothing and gives Refused. A customer
// folder or history folder that has gone is named (76) first; a file that
// no longer holds what the list shows of it (saved meanwhile by another
// copy of the program) is named as changed outside this window, and
// nothing is written (MeasFileAsListed). Throws
// AppError when a file cannot be written or renamed, with every file, view
// and cell as it was.
MeasEditEnd MeasListEditCommit(const QString& typed);
// The curve buttons of both measurement tabs (1: clears the measurement
// graph and the name of the view drawn).
void CmdDataView_Click(int index);
// Total of the ticked measurements (DisplayTick) in the shown and the
// Pm-corrected view, written into entry 0 of both, into lines 3 to 5 of the
// loaded history's MeasData.csv, into its tick memory (CheckMemory.csv and
// the tick names beside it) and into list row 1. Does nothing while
// TickRestoring is set. Files are written whole through the atomic writer,
// into the folder the history was loaded from; a failure shows the report
// titled "DataViewTotalCalc" and leaves the files not yet written as they
// were.
void DataViewTotalCalc();
// DataViewTotalCalc with its files written on another thread while the
// caller goes on (the view switch draws meanwhile): Begin works the totals
// out and starts writing their files (a failure of the totals reported at
// once); End waits for the files and shows the total row, or reports their
// failure, and says whether the row was shown. Until then the caller
// touches no file of the history. Left without End (an exception on the
// way), the object still waits for the files and reports their failure.
class TotalsSave {
  public:
    static TotalsSave Begin();
    bool End();
    TotalsSave() = default;
    TotalsSave(TotalsSave&&) = default;
    TotalsSave& operator=(TotalsSave&&) = delete;
    ~TotalsSave();

  private:
    std::future<TickMemoryOnDisk> files; // none: nothing to save
    MeasRecord total;
    NamedTicks ticks; // the ticks saved
};
// The report button: with 1 to 20 ticked measurement rows, hands them to
// the report window (ReportCount, the report totals emptied) with the main
// window hidden meanwhile; more than 20 are refused with UI text 577; none,
// or no history loaded, does nothing. The main window shows again whenever
// the report window does not come up.
void CmdReportMake_Click();

// Connects the tab's own controls (the judgement switch, the list's ticks,
// scrolling and mouse, the all button, the edit box) to the handlers above;
// the main window calls it once it has built them.
void ConnectMeasViewTab();

#pragma once
// The construction-history pages of the customer tab: page HistoryPage of
// the loaded customer's HistoryRecords / ContractorRecords on screen, the
// page buttons, copy and paste of the contractor block, the guard on the
// history-name box, and the deletion of the history shown.
#include "common/SeenFiles.h"
#include "customers/CustomerRecords.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <Qt>

// Shows page HistoryPage (name, date, totals, contractors, memo, picture of
// slot 1). The caller sets LblPage. A history whose folder may not be read
// (PageReadFailure) shows as read (empty) and is named in the error report
// titled "MeasDataPageChange" every time its page is shown, unless a
// PageNamingHeld lives.
void MeasDataPageChange();
// While one lives, the pages shown are on the way to another (the customer
// chosen again before the page the user was on is shown): MeasDataPageChange
// names no folder that may not be read for them.
class PageNamingHeld {
  public:
    PageNamingHeld();
    ~PageNamingHeld();
    PageNamingHeld(const PageNamingHeld&) = delete;
    PageNamingHeld& operator=(const PageNamingHeld&) = delete;
};
// The folder of page `page` of the loaded records: the one it was read from
// or saved to; for a history typed and not saved yet, the name a save gives
// its folder (no identity known); nothing for an empty page.
PageFolder PageFolderOf(int page);
// The folder page `page` of the loaded records was read from or saved to;
// nothing for a page without a folder on disk (a gap, the empty page, a
// history typed and not saved yet). What Global::HistoryPageFolder holds.
PageFolder ShownPageFolderOf(int page);
// The page of the loaded records read from `folder`: by its identity where
// the folder and the page both know one (a rename keeps it; another folder
// under its name is not it), else by its name; -1 when no page is.
int PageOfFolder(const PageFolder& folder);
// Shows the page read from `folder` (HistoryPage, the page, LblPage): for no
// folder the empty page after the last history; the first page when no
// page is read from it now.
void ShowPageOfFolder(const PageFolder& folder);
// Stores the shown page's editable boxes into its records; nothing for the
// page of a folder that could not be read.
void MeasDataMemoryMove();
// Page buttons: 0 previous, 1 next.
void CmdScl_Click(int index);
// Pop-up menu items of the contractor headings: 0 copy, 1 paste.
void MnuCopyPaste_Click(int index);
// A mouse button on a caption LblUserMess(index): the right button over a
// contractor heading (17 to 19) opens the copy and paste menu at `globalPos`.
void LblUserMess_MouseDown(int index, Qt::MouseButton button, const QPoint& globalPos);
// The history-name box TxtIn(11): entering it or a key marks the name as
// edited; leaving it with a changed name of a saved history asks whether to
// keep the new name (and saves) or put the old one back.
void TxtIn_GotFocus(int index);
void TxtIn_KeyUp(int index);
void TxtIn_LostFocus(int index);

// Deletes the history shown, after the save question and two
// confirmations, renumbers the remaining history folders, and shows the
// customer again.
void CmdDelete_Click();

// One folder's new name.
struct FolderRename {
    QString from, to;
};
// The renames, in order, that renumber the history pages `pages` (folder
// names) of the customer folder `folder` so that their numbers run 1, 2,
// 3 ... in page order (HistoryPageBefore: several of one number each take
// a number of its own); only those numbered 1 to 99 take part, and nothing
// else of the folder moves (a copy beside a page keeps its name, and so
// does a folder numbered outside 1 to 99, which no new name can take). Taken in
// the order given, no rename ever lands beside a page or on a name still
// held. A new name that another entry holds (other than a page of `pages`
// or `leaving`, a folder that goes before the renames) throws 58 naming
// that entry; a page to be renamed whose folder may not be read throws
// its error (70) naming it.
QList<FolderRename> HistoryRenumbering(const QString& folder, const QStringList& pages,
                                       const QString& leaving = QString());
// Takes the renames in order: every history is in one folder of its own,
// on a page of its own, at every step; nothing is ever renamed over another
// entry (58), and a rename that fails throws AppError.
void RenameHistoryFolders(const QString& folder, const QList<FolderRename>& renames);
// Both: a new name another entry holds stops it before any folder moves.
void RenumberHistoryFolders(const QString& folder, const QStringList& pages);

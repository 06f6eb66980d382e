#include "customers/HistoryPages.h"

#include "common/AppGlobals.h"
#include "common/Controls.h"
#include "common/FileHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerTab.h"
#include "customers/HistoryPictures.h"
#include "customers/Pictures.h"
#include "customers/TabControls.h"
#include "customers/UserData.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/NumText.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace Customer;
using CustomerUi::Show;
using CustomerUi::Text;
using namespace CustomerUi;

constexpr qsizetype MaxPath = 256;

const char* const ContractorBoxes[3] = {"TxtCompanyName", "TxtCompanyTel", "TxtCompanyCharge"};

std::array<QString, ContractorCount + 1>& ContractorField(ContractorRecord& c, int column)
{
    return column == 0 ? c.ContractorNames : column == 1 ? c.ContractorPhones : c.ContractorPersons;
}

} // namespace

void MeasDataPageChange()
{
    Guarded(QStringLiteral("MeasDataPageChange"), [] {
        const std::size_t page = ShownPage();
        const HistoryRecord& h = Global::HistoryRecords[page];
        const ContractorRecord& c = Global::ContractorRecords[page];
        // The page the user is on from now, whatever a later read of the
        // customer does to its number.
        Global::HistoryPageFolder = ShownPageFolderOf(int(page));
        Show("TxtIn", 11, h.HistoryName);
        Show(QStringLiteral("LblDate"), h.MeasDate);
        Show(QStringLiteral("LblMeasDataPm"), h.HistoryPmTotal);
        Show(QStringLiteral("LblMeasDataVoc"), h.HistoryVocTotal);
        Show(QStringLiteral("LblMeasDataIsc"), h.HistoryIscTotal);
        for (int i = 0; i < ContractorCount; ++i)
            for (int col = 0; col < 3; ++col)
                Show(ContractorBoxes[col], i, ContractorField(const_cast<ContractorRecord&>(c), col)[std::size_t(i)]);

        // Every field of this history is shown before its picture, the memo
        // too: a picture that cannot be shown costs only its frame, never
        // leaving another page's text in a box the next save writes.
        CustomerUi::ShowMemo(QStringLiteral("TxtIn_12"), h.HistoryMemo);
        CustomerUi::Enable("CmdPicReg", 0, true);

        if (auto* op = qobject_cast<QRadioButton*>(CustomerUi::Required("OpPicSel", 0)))
            op->setChecked(true);
        auto* box = qobject_cast<QLabel*>(CustomerUi::Required("ImgPic", 0));
        const LoadedPicture shown = FitPictureToFrame(box, h.PicturePaths[0], Pictures::HistoryFrameWidth,
                                                      Pictures::HistoryFrameHeight);
        NamePictureNotShown(QStringLiteral("MeasDataPageChange"), h.PicturePaths[0], shown, true);

        // A history folder that may not be read gave an empty page: the
        // folder is named every time its page is shown, so that the
        // history does not look lost nor the page new. (A history typed
        // here and not saved yet has no folder.)
        if (!h.FolderName.isEmpty() && Global::PageNamingHolds == 0) {
            const QString folder = HistoryFolderPath(int(page));
            const QString customer = UserDataFolder(Global::LoadedCustomerKey);
            if (const int why = folder.isEmpty() ? 0 : PageReadFailure(customer, h); why != 0)
                ShowErrorReport(QStringLiteral("MeasDataPageChange"), FileError(why, folder));
        }
    });
}

PageNamingHeld::PageNamingHeld()
{
    ++Global::PageNamingHolds;
}

PageNamingHeld::~PageNamingHeld()
{
    --Global::PageNamingHolds;
}

void MeasDataMemoryMove()
{
    Guarded(QStringLiteral("MeasDataMemoryMove"), [] {
        const std::size_t page = ShownPage();
        HistoryRecord& h = Global::HistoryRecords[page];
        ContractorRecord& c = Global::ContractorRecords[page];
        // The page of a folder that could not be read is no page for a new
        // history: nothing typed there is kept for a save.
        if (h.ReadFailure != 0)
            return;
        h.HistoryName = Text("TxtIn", 11);
        h.HistoryMemo = CustomerUi::Memo(QStringLiteral("TxtIn_12"));
        for (int i = 0; i < ContractorCount; ++i)
            for (int col = 0; col < 3; ++col)
                ContractorField(c, col)[std::size_t(i)] = Text(ContractorBoxes[col], i);
    });
}

void CmdScl_Click(int index)
{
    Guarded(QStringLiteral("CmdScl_Click"), [&] {
        if (index != 0 && index != 1)
            return;
        TakeBackShownCustomer();
        // The pages reach every history folder by its number, whatever the
        // gaps: the last page is the empty one after the highest number, but
        // never one past the 99 histories the files keep.
        const auto atTheEnd = [index] {
            const std::int32_t page = Global::HistoryPage;
            const std::int32_t last = std::min(LastHistoryNumber(), MaxHistories - 1);
            return (index == 0 && page <= 0) || (index == 1 && page >= last);
        };
        if (atTheEnd())
            return;
        if (CustomerUi::MainTab() == 0 && Global::TabModified[0]) {
            Global::TabModified[0] = false;
            // The save shows the history the user was on, wherever the
            // customer read again put its page: the turn goes on from
            // there, as far as the pages go.
            if (CustomerUi::AskSave() && CmdBtn0_Click(true) && atTheEnd())
                return;
        }
        MeasDataMemoryMove();
        Global::HistoryPage = Global::HistoryPage + (index == 0 ? -1 : 1);
        MeasDataPageChange();
        Show(QStringLiteral("LblPage"), NumText::Str(Global::HistoryPage + 1));
    });
}

void MnuCopyPaste_Click(int index)
{
    Guarded(QStringLiteral("MnuCopyPaste_Click"), [&] {
        if (index == 0) {
            for (int i = 0; i < ContractorCount; ++i)
                for (int col = 0; col < 3; ++col)
                    Global::ContractorClip[std::size_t(i)][std::size_t(col)] = Text(ContractorBoxes[col], i);
            if (auto* paste = MainControl<QAction>(CustomerUi::Indexed("MnuCopyPaste", 1)))
                paste->setEnabled(true);
        } else if (index == 1) {
            for (int i = 0; i < ContractorCount; ++i)
                for (int col = 0; col < 3; ++col)
                    Show(ContractorBoxes[col], i, Global::ContractorClip[std::size_t(i)][std::size_t(col)]);
            Global::TabModified[0] = true;
        }
    });
}

void LblUserMess_MouseDown(int index, Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || index < 17 || index > 19)
        return;
    if (auto* menu = MainControl<QMenu>(QStringLiteral("MnuCopyPasteMenu")))
        menu->popup(globalPos);
}

void TxtIn_GotFocus(int index)
{
    if (index == 11)
        Global::HistoryNameEdited = true;
}

void TxtIn_KeyUp(int index)
{
    if (index == 11)
        Global::HistoryNameEdited = true;
}

void TxtIn_LostFocus(int index)
{
    if (index != 11)
        return;
    Guarded(QStringLiteral("TxtIn_LostFocus"), [] {
        const QString stored = Global::HistoryRecords[ShownPage()].HistoryName;
        if (stored.isEmpty())
            return; // a new history, typed on the empty page
        if (Text("TxtIn", 11) == stored) {
            Global::HistoryNameEdited = false;
            return;
        }
        const int answer = MsgBox(Global::UiText.value(UiKeepNewHistoryName), vbYesNo | vbQuestion | vbDefaultButton1,
                                  QString(), CustomerUi::Owner());
        if (answer != vbYes) {
            Show("TxtIn", 11, stored);
            return;
        }
        // The name stays marked as edited while it is not saved.
        if (Global::HistoryNameEdited && CmdBtn0_Click(false))
            Global::HistoryNameEdited = false;
    });
}

// ---- Deletion ------------------------------------------------------------------

QList<FolderRename> HistoryRenumbering(const QString& folder, const QStringList& pages,
                                       const QString& leaving)
{
    QStringList kept;
    for (const QString& name : pages)
        if (HistoryFolderNumber(name) > 0)
            kept << name;
    std::sort(kept.begin(), kept.end(), HistoryPageBefore);

    // Page i takes number i. A page that moves down lands on a number no
    // other page holds once the pages before it have moved, and one that
    // moves up (several folders had one number) once the pages after it
    // have: so the first are taken in page order, the others in reverse.
    // No page ever comes beside another, and each stays whole under its
    // own folder's name or its new one at every step.
    QList<FolderRename> down, up;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString& name = kept.at(i);
        const int number = HistoryFolderNumber(name);
        const int position = int(i) + 1;
        if (number == position)
            continue;
        const FolderRename move{name, QString::number(position) + u'_' + name.mid(name.indexOf(u'_') + 1)};
        if (position < number)
            down.append(move);
        else
            up.prepend(move);
    }
    QList<FolderRename> moves = down + up;

    // A new name that anything else holds (a copy beside a page, a file)
    // stops the renumbering before any folder moves; one a page holds is
    // free by the time it is used. So does a page whose folder may not be
    // read: what it holds is not known, and it is never renamed.
    for (const FolderRename& m : moves)
        if (m.to != leaving && !kept.contains(m.to) && KindOf(folder + u'/' + m.to, false) != DiskKind::Missing)
            throw FileError(58, folder + u'/' + m.to);
    for (const FolderRename& m : moves)
        if (const int why = FolderReadFailure(folder + u'/' + m.from); why != 0 && why != 76)
            throw FileError(why, folder + u'/' + m.from);
    return moves;
}

void RenameHistoryFolders(const QString& folder, const QList<FolderRename>& moves)
{
    // A renamed folder keeps its spelling on disk (code page 932 bytes stay
    // code page 932 bytes), and nothing is ever renamed over another.
    for (const FolderRename& m : moves) {
        try {
            RenameOrThrow(folder + u'/' + m.from, folder + u'/' + m.to);
        } catch (const AppError& e) {
            if (e.number == 58)
                throw;
            throw AppError(75, AppError::standardText(75) + QStringLiteral(": ") + folder + u'/' + m.from);
        }
    }
}

void RenumberHistoryFolders(const QString& folder, const QStringList& pages)
{
    RenameHistoryFolders(folder, HistoryRenumbering(folder, pages));
}

namespace {

// UI text naming history folders that came in while a command waited for
// the user, which it left as they are.
constexpr int UiHistoriesCameIn = 869;

// One folder read twice: by identity where both reads know one, else by
// name (a folder just made, or one that could not be looked at).
bool SameFolder(const PageFolder& a, const PageFolder& b)
{
    if (a.identity.known && b.identity.known)
        return a.identity == b.identity;
    return !a.name.isEmpty() && a.name == b.name;
}

// Every history folder in the customer folder `folder` now, pages and
// copies alike, as the entries they are.
QList<FolderIdentity> HistoryFolderIdentities(const QString& folder)
{
    QList<FolderIdentity> found;
    for (const QString& name : ListFolderNames(folder, ListedKind::Folders, QStringLiteral("*_*"), false))
        if (HistoryFolderNumber(name) > 0)
            if (const FolderIdentity id = FolderIdentityOf(folder + u'/' + name); id.known)
                found << id;
    return found;
}

// Names in one box the pages of the loaded customer `folder` that are none
// of the folders `known`: brought in while the command waited, and left as
// they are. Nothing when there are none.
void NameHistoriesCameIn(const QString& folder, const QList<FolderIdentity>& known)
{
    QStringList paths;
    for (const HistoryRecord& h : Global::HistoryRecords)
        if (!h.FolderName.isEmpty() && h.FolderId.known && !known.contains(h.FolderId))
            paths << folder + u'/' + h.FolderName;
    if (paths.isEmpty())
        return;
    MsgBox(UiTextOr(UiHistoriesCameIn,
                    QStringLiteral("These construction history folders came in while the program waited for your "
                                   "answer (from another copy of the program or by hand). They were not "
                                   "renumbered and are left as they are:")) +
               QStringLiteral("\r\n\r\n") + NameLines(paths),
           vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
}

} // namespace

PageFolder PageFolderOf(int page)
{
    if (page < 0 || page >= HistorySlots)
        return {};
    const HistoryRecord& h = Global::HistoryRecords[std::size_t(page)];
    if (!h.FolderName.isEmpty())
        return {h.FolderName, h.FolderId};
    if (!h.HistoryName.isEmpty())
        return {HistoryFolderOf(h, page), {}};
    return {};
}

PageFolder ShownPageFolderOf(int page)
{
    if (page < 0 || page >= HistorySlots)
        return {};
    const HistoryRecord& h = Global::HistoryRecords[std::size_t(page)];
    return h.FolderName.isEmpty() ? PageFolder{} : PageFolder{h.FolderName, h.FolderId};
}

int PageOfFolder(const PageFolder& folder)
{
    if (folder.name.isEmpty())
        return -1;
    for (int i = 0; i < HistorySlots; ++i) {
        const HistoryRecord& h = Global::HistoryRecords[std::size_t(i)];
        if (!h.FolderName.isEmpty() && SameFolder(folder, {h.FolderName, h.FolderId}))
            return i;
    }
    return -1;
}

void ShowPageOfFolder(const PageFolder& folder)
{
    // The empty page for a new history follows the last history folder,
    // whatever the gaps, but never past the 99 histories the files keep.
    const int page = folder.name.isEmpty() ? std::min(LastHistoryNumber(), MaxHistories - 1)
                                           : std::max(PageOfFolder(folder), 0);
    Global::HistoryPage = page;
    MeasDataPageChange();
    Show(QStringLiteral("LblPage"), NumText::Str(page + 1));
}

void CmdDelete_Click()
{
    Guarded(QStringLiteral("CmdDelete_Click"), [] {
        // Without its customer's folder, and every page's own folder, no
        // history is deleted or renumbered: one renamed, renumbered or gone
        // since it was read is named.
        CheckLoadedCustomerFolder(PagesChecked::All);
        TakeBackShownCustomer();
        const auto folderOf = [](int page) {
            if (Global::HistoryRecords[std::size_t(page)].FolderName.isEmpty())
                return QString();
            const QString path = HistoryFolderPath(page);
            return path.isEmpty() || path.size() >= MaxPath || FolderCheck(path).isEmpty() ? QString() : path;
        };
        if (folderOf(int(ShownPage())).isEmpty())
            return; // the empty page, or a history not saved yet
        CheckPageReadable(int(ShownPage()));

        // What the user chose: the folder of the page pressed on, and the
        // pages there were then. Both are found again by the folders they
        // are, never by a page's number: a history folder brought in during
        // a question moves the pages after it once the customer is read
        // again. Every history folder there now is known; any other came in
        // during a wait, and is left as it is.
        const PageFolder chosen = PageFolderOf(int(ShownPage()));
        QList<PageFolder> had;
        for (int i = 0; i < MaxHistories; ++i)
            if (const PageFolder f = PageFolderOf(i); !f.name.isEmpty())
                had << f;
        QList<FolderIdentity> known = HistoryFolderIdentities(UserDataFolder(Global::LoadedCustomerKey));

        // Unsaved edits are saved or dropped before anything is deleted.
        if (CustomerUi::MainTab() == 0 && Global::TabModified[0]) {
            Global::TabModified[0] = false;
            if (CustomerUi::AskSave() && !CmdBtn0_Click(true))
                return;
        }
        const QString key = Global::LoadedCustomerKey;
        if (key.isEmpty())
            return;
        const QString customer = UserDataFolder(key);
        const int page = PageOfFolder(chosen);
        if (page < 0 || folderOf(page).isEmpty())
            throw FileError(76, customer + u'/' + chosen.name);

        // Of the pages there are now, those the user had stay pages and are
        // renumbered, under the names a save may have given them (a history
        // typed then has its folder now); the others came in.
        QStringList pages;
        for (int i = 0; i < HistorySlots; ++i) {
            const HistoryRecord& h = Global::HistoryRecords[std::size_t(i)];
            const PageFolder f{h.FolderName, h.FolderId};
            if (f.name.isEmpty() || std::none_of(had.begin(), had.end(), [&](const PageFolder& p) {
                    return SameFolder(p, f);
                }))
                continue;
            if (f.identity.known)
                known << f.identity;
            if (i != page)
                pages << f.name;
        }

        // Only what the user was shown of the history goes: a measurement
        // moved in by another copy of the program, a picture or anything
        // else that came into its folder since the page was shown stops the
        // deletion, named, with nothing deleted.
        const auto nothingCameIn = [page] {
            return NothingCameInSinceShown(Global::HistoryRecords[std::size_t(page)].FolderName);
        };
        if (!nothingCameIn())
            return;
        if (!AskDelete(UiDeleteHistory1) || !AskDelete(UiDeleteHistory2))
            return;
        // The disk as it is once the user has said yes.
        CheckLoadedCustomerFolder(PagesChecked::All);
        if (!nothingCameIn())
            return;
        // Only those pages are renumbered, whatever their names and
        // numbers; copies, and folders brought in, stay as they are. Every
        // new name is looked up before anything changes: one another entry
        // holds stops the deletion with nothing done.
        const QString leaving = Global::HistoryRecords[std::size_t(page)].FolderName;
        const QList<FolderRename> renumbering = HistoryRenumbering(customer, pages, leaving);

        // The history leaves every page and list whole, in one rename, or
        // stays whole where it is (reported). Killed from here on, what is
        // left of it goes at the next read of the customer, and every other
        // history is on the page of its folder's number at every step.
        const QString aside = SetFolderAside(customer + u'/' + leaving);
        if (aside.isEmpty())
            return;
        std::optional<AppError> renumberFailure;
        try {
            RenameHistoryFolders(customer, renumbering);
        } catch (const AppError& e) {
            renumberFailure = e;
        }
        const bool removed = DlFol(aside) == 0;
        Global::TabModified[0] = false;
        UserListIni(true);
        const bool shown = FindUserRowByFolder(key);
        if (shown)
            MfgUserList_Click();
        else
            Global::CurUserRow = 0; // no row is this customer's: none is chosen
        if (renumberFailure)
            ShowErrorReport(QStringLiteral("CmdDelete_Click"), *renumberFailure);
        else if (removed)
            CustomerUi::Inform(UiDeleted);
        if (shown && Global::LoadedCustomerKey == key)
            NameHistoriesCameIn(customer, known);
    });
}

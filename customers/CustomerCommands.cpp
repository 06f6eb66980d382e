#include "customers/CustomerCommands.h"

#include "catalog/ArraySet.h"
#include "common/AppGlobals.h"
#include "common/Captions.h"
#include "common/Controls.h"
#include "common/Language.h"
#include "common/FileHelpers.h"
#include "common/FrmMessWindow.h"
#include "common/TextHelpers.h"
#include "customers/CatalogCommands.h"
#include "customers/CustomerForm.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerTab.h"
#include "customers/TabControls.h"
#include "customers/UserData.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"
#include "platform/NumText.h"
#include "platform/PathText.h"
#include "platform/Shell.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace Customer;
using namespace CustomerUi;

// Full paths are kept below this many characters.
constexpr qsizetype MaxPath = 256;

// The longest history-folder prefix and a measurement file's name, for the
// path-length check.
const QString LongestHistoryPrefix = QStringLiteral("99_");
const QString MeasFileModel = QStringLiteral("000000_000000_0000-00-00.csv");

// ---- The save's checks ---------------------------------------------------------

// A refusal of what is typed: its UI text key (0 when all passes) and, for
// a history name, the history it belongs to.
struct InputRefusal {
    int key = 0;
    int history = -1;
};

// Whether history `index`, named `name` now, gets a folder by that name: a
// new history, or one whose name the user changed. A name left as read
// keeps its folder, whatever characters it holds.
bool NameMakesFolder(int index, const QString& name)
{
    const HistoryRecord& h = Global::HistoryRecords[std::size_t(index)];
    return !name.isEmpty() && (h.FolderName.isEmpty() || name != h.NameRead);
}

// The first refusal of what is typed. The on-screen history's name is
// `shownName`; the other names come from the records.
InputRefusal RefusalOfInput(const QString& code, const QString& name, const QString& shownName)
{
    if (code.isEmpty() || name.isEmpty())
        return {UiCodeAndNameRequired};
    if (!IsSingleByteText(code))
        return {UiCodeNotSingleByte};
    if (!FileNameErrorCheck(code))
        return {UiCodeForbidden};
    if (!FileNameErrorCheck(name))
        return {UiNameForbidden};
    const int page = Global::HistoryPage;
    const auto historyName = [&](int i) {
        return i == page ? shownName : Global::HistoryRecords[std::size_t(i)].HistoryName;
    };
    // The shown page's name first, then the names typed on other pages:
    // folder names just as well.
    if (page < MaxHistories && NameMakesFolder(page, shownName) && !FileNameErrorCheck(shownName))
        return {UiHistoryNameForbidden, page};
    for (int i = 0; i < MaxHistories; ++i)
        if (i != page && NameMakesFolder(i, historyName(i)) && !FileNameErrorCheck(historyName(i)))
            return {UiHistoryNameForbidden, i};
    // Every name must make a folder on any system the data may travel to.
    if (!IsPortableName(CustomerKey(code, name)))
        return {UiNameNotPortable};
    for (int i = 0; i < MaxHistories; ++i)
        if (NameMakesFolder(i, historyName(i)) &&
            !IsPortableName(QString::number(i + 1) + u'_' + historyName(i)))
            return {UiNameNotPortable, i};
    return {};
}

// A refusal of the histories: its UI text key (0 when all passes) and, for
// a name given twice, the two histories that have it.
struct HistoriesRefusal {
    int key = 0;
    int first = -1, second = -1;
};

// Duplicate history names and dates without a name, in index order.
HistoriesRefusal RefusalOfHistories()
{
    const auto& h = Global::HistoryRecords;
    for (int i = 0; i < MaxHistories; ++i) {
        const QString& name = h[std::size_t(i)].HistoryName;
        if (!name.isEmpty())
            for (int j = i + 1; j < MaxHistories; ++j)
                if (h[std::size_t(j)].HistoryName == name)
                    return {UiHistoryNameTwice, i, j};
        if (name.isEmpty() && !h[std::size_t(i)].MeasDate.isEmpty())
            return {UiHistoryDateWithoutName};
    }
    return {};
}

// UI text: the word "Page" (as the printed report pages say it).
constexpr int UiPageWord = 375;

// A history as the user finds it: its folder's name on disk, or the page of
// one typed and not saved yet.
QString HistoryAsFound(int index)
{
    const QString& folder = Global::HistoryRecords[std::size_t(index)].FolderName;
    return folder.isEmpty() ? Global::UiText.value(UiPageWord) + u' ' + QString::number(index + 1) : folder;
}

// Refuses a name typed: a history's names the history it belongs to.
void RefuseInput(const InputRefusal& r)
{
    if (r.history < 0) {
        CustomerUi::Refuse(r.key);
        return;
    }
    MsgBox(Global::UiText.value(r.key) + QStringLiteral("\r\n\r\n") + HistoryAsFound(r.history),
           vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
}

// Refuses the histories: a name given twice names the two histories that
// have it, each on a line of its own.
void RefuseHistories(const HistoriesRefusal& r)
{
    if (r.key != UiHistoryNameTwice) {
        CustomerUi::Refuse(r.key);
        return;
    }
    MsgBox(Global::UiText.value(r.key) + QStringLiteral("\r\n\r\n") + HistoryAsFound(r.first) +
               QStringLiteral("\r\n") + HistoryAsFound(r.second),
           vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
}

// Paths of the customer's files and of a measurement file in any named
// history must stay below 256 characters.
int RefusalOfPathLength(const QString& key)
{
    const QString c = UserDataFolder(key);
    if ((c + QStringLiteral("/UserData.csv")).size() >= MaxPath)
        return UiPathTooLong;
    for (int i = 0; i < MaxHistories; ++i) {
        const QString& name = Global::HistoryRecords[std::size_t(i)].HistoryName;
        if ((i == Global::HistoryPage || !name.isEmpty()) &&
            (c + u'/' + LongestHistoryPrefix + name + u'/' + MeasFileModel).size() >= MaxPath)
            return UiPathTooLong;
    }
    return 0;
}

// ---- Texts the files cannot hold ------------------------------------------------

// UI texts naming the fields the user types (the captions of their boxes).
constexpr int UiCustomerFieldFirst = 12; // control number .. registered, then the memo
constexpr int UiHistoryNameField = 33;
constexpr int UiHistoryMemoField = 37;
constexpr int UiContractorFieldFirst = 41; // company, phone, person in charge
constexpr int UiHistoryHeading = 31;
constexpr int UiArrayModule = 281;
constexpr int UiArrayMaker = 282;
constexpr int UiArrayRowFields[] = {283, 284, 300, 285, 286, 287}; // model, series, parallel, Pm, Voc, Isc
constexpr int UiArrayPowCon = 288;
constexpr int UiArrayPowConFirst = 289; // group number, maker, model
constexpr int UiArrayOther = 292;

QString Ui(int key)
{
    return Global::UiText.value(key);
}

// Every text the save writes that the user typed or chose, named as the
// user sees it: the customer's boxes, the shown page's boxes, the other
// pages as turned away from (named with their history number), and the
// array configuration as the window shows it; each with the bytes it
// stands on in the customer's files now.
QList<NamedText> TextsToSave()
{
    using CustomerUi::Text;
    const CustomerTextBytes was = CustomerTextBytesOnDisk(Global::LoadedCustomerKey);
    QList<NamedText> texts;
    for (int k = 0; k < UserDataFields; ++k)
        texts.append({Ui(UiCustomerFieldFirst + k), Text("TxtIn", k), was.user.value(k)});
    texts.append({Ui(UiCustomerFieldFirst + 10), CustomerUi::Memo(QStringLiteral("TxtIn_10")),
                  was.user.value(UserDataFields), true});

    const int shown = Global::HistoryPage;
    for (int i = 0; i < MaxHistories; ++i) {
        const bool onScreen = i == shown;
        const QString where = onScreen ? QString()
                                       : QStringLiteral(" (") + Ui(UiHistoryHeading) + u' ' + QString::number(i + 1) + u')';
        const HistoryRecord& h = Global::HistoryRecords[std::size_t(i)];
        const ContractorRecord& c = Global::ContractorRecords[std::size_t(i)];
        const QList<QByteArray>& meas = was.meas[std::size_t(i)];
        const QList<QByteArray>& firms = was.contractors[std::size_t(i)];
        texts.append(
            {Ui(UiHistoryNameField) + where, onScreen ? Text("TxtIn", 11) : h.HistoryName, meas.value(0)});
        texts.append({Ui(UiHistoryMemoField) + where,
                      onScreen ? CustomerUi::Memo(QStringLiteral("TxtIn_12")) : h.HistoryMemo,
                      meas.value(MeasDataLines), true});
        const std::array<const std::array<QString, ContractorCount + 1>*, 3> columns = {
            &c.ContractorNames, &c.ContractorPhones, &c.ContractorPersons};
        static const char* const boxes[3] = {"TxtCompanyName", "TxtCompanyTel", "TxtCompanyCharge"};
        for (int k = 0; k < ContractorCount; ++k)
            for (int col = 0; col < 3; ++col)
                texts.append({Ui(UiContractorFieldFirst + col) + u' ' + QString::number(k + 1) + where,
                              onScreen ? Text(boxes[col], k) : (*columns[std::size_t(col)])[std::size_t(k)],
                              firms.value(3 * k + col)});
    }

    ArrayConfigurationType a = Global::ArrayConfiguration;
    if (MainWindow())
        ArraySetScreenToRecords(a);
    const QString module = Ui(UiArrayModule) + u' ';
    // MakerData.csv: the total, nine lines a group, then the memo.
    const auto groupLine = [&was](int g, int line) { return was.maker.value(1 + 9 * g + line); };
    constexpr int RowPartInFile[6] = {0, 1, 5, 2, 3, 4}; // a row line: model, series, Pm, Voc, Isc, parallel
    for (int g = 0; g < GroupCount; ++g) {
        const QString group = QStringLiteral(" (") + QString::number(g + 1) + u')';
        texts.append({module + Ui(UiArrayMaker) + group, a.GroupMaker[std::size_t(g)], groupLine(g, 0)});
        for (int k = 0; k < RowsPerGroup; ++k) {
            const StringRow& r = a.StringRows[std::size_t(g * RowsPerGroup + k)];
            const QString row = QStringLiteral(" (") + QString::number(g + 1) + u'-' + QString::number(k + 1) + u')';
            const QString* values[6] = {&r.ModelCode, &r.SeriesCount, &r.ParallelCount,
                                        &r.ModulePm,  &r.ModuleVoc,   &r.ModuleIsc};
            // A "," byte is never part of a character: the line splits at it.
            const QList<QByteArray> parts = groupLine(g, 1 + k).split(',');
            for (int f = 0; f < 6; ++f)
                texts.append(
                    {module + Ui(UiArrayRowFields[f]) + row, *values[f], parts.value(RowPartInFile[f])});
        }
        const GroupPowConEntry& pc = a.GroupPowCon[std::size_t(g)];
        const QString* powCon[3] = {&pc.PowConNo, &pc.PowConMaker, &pc.PowConModel};
        for (int f = 0; f < 3; ++f)
            texts.append({Ui(UiArrayPowCon) + u' ' + Ui(UiArrayPowConFirst + f) + group, *powCon[f],
                          groupLine(g, 6 + f)});
    }
    texts.append({Ui(UiArrayOther), a.ExtMemo, was.maker.value(MakerDataLines), true});
    return texts;
}

// ---- What a failed save puts back ----------------------------------------------

// The selection, the list cache and the grid rows as they were before a
// save, so that one that does not go through leaves them as they were.
struct SaveUndo {
    QString code, name;
    std::int32_t curUserRow = Global::CurUserRow;
    std::int32_t curUserIndex = Global::CurUserIndex;
    std::unique_ptr<std::array<UserListItem, UserListCapacity>> entries =
        std::make_unique<std::array<UserListItem, UserListCapacity>>(Global::UserListItems);
    int gridRows = 0;

    SaveUndo() : code(Global::UserDataRecord.CustomerCode), name(Global::UserDataRecord.CustomerName)
    {
        if (FlexGrid* grid = CustomerUi::UserGrid())
            gridRows = grid->Rows();
    }
    void restore() const
    {
        Global::UserDataRecord.CustomerCode = code;
        Global::UserDataRecord.CustomerName = name;
        Global::UserListItems = *entries;
        FlexGrid* grid = CustomerUi::UserGrid();
        if (grid && grid->Rows() > gridRows) {
            // The row a new customer was given goes again.
            grid->setRows(gridRows);
            if (grid->Row() >= gridRows)
                grid->setRow(gridRows - 1);
        }
        Global::CurUserRow = curUserRow;
        Global::CurUserIndex = curUserIndex;
    }
};

// The key names a folder already. A customer whose code or name changed
// names both folders, its own and the one in the way; a new customer names
// the one in the way when the list shows no customer for it (a left-over
// folder without the customer's files, or a file), so that the user can
// find what is in the way.
void RefuseTakenKey(const QString& target, const QString& source)
{
    if (!source.isEmpty()) {
        MsgBox(Global::UiText.value(UiCustomerExists) + QStringLiteral("\r\n\r\n") + source +
                   QStringLiteral("\r\n") + target,
               vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
        return;
    }
    const bool listed = KindOf(target + QStringLiteral("/UserData.csv")) == DiskKind::File &&
                        KindOf(target + QStringLiteral("/MakerData.csv")) == DiskKind::File;
    if (listed) {
        CustomerUi::Refuse(UiCustomerExists);
        return;
    }
    MsgBox(Global::UiText.value(UiCustomerExists) + QStringLiteral("   [") + target + u']',
           vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
}

// Takes away from the new customer folder `folder` what a save that failed
// wrote there (`written`: the files it wrote and the folders on their way)
// and the history folders it made: the files, then each folder once it is
// empty, the customer folder last. Anything else there (put in meanwhile by
// another copy of the program or by hand) stays, with the folders it lies
// in.
void TakeAwayWritten(const QString& folder, const SeenTree& written)
{
    QStringList files, folders;
    for (auto it = written.entries.cbegin(); it != written.entries.cend(); ++it)
        (it->known ? folders : files) << it.key();
    for (int i = 0; i < MaxHistories; ++i)
        if (const QString& made = Global::HistoryRecords[std::size_t(i)].FolderName;
            !made.isEmpty() && !folders.contains(made))
            folders << made;
    if (const QString documents = NamedFolderIn(folder, DocumentsFolderNames(), DocumentsFolderName());
        !documents.isEmpty() && !folders.contains(PathFileName(documents)))
        folders << PathFileName(documents);
    for (const QString& file : files)
        if (KindOf(folder + u'/' + file, false) == DiskKind::File)
            RemoveFileOrThrow(folder + u'/' + file);
    // The deepest first.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& f : folders)
        RemoveEmptyFolder(folder + u'/' + f);
    RemoveEmptyFolder(folder);
}

// Writes the customer into the folder `newKey`, moving its folder `oldKey`
// there first when they differ. True when every file was written; false
// after a report (the folder then lies where it lay before).
bool SaveUnderKey(const QString& newKey, const QString& oldKey)
{
    const QString target = UserDataFolder(newKey);
    if (newKey == oldKey)
        return UserDataSave(newKey, false);

    // A key that is another folder's already is refused, for a new customer
    // as for a changed key: nothing is ever written into another customer.
    if (!FolderCheck(target).isEmpty() || KindOf(target) != DiskKind::Missing) {
        RefuseTakenKey(target, oldKey.isEmpty() ? QString() : UserDataFolder(oldKey));
        return false;
    }

    if (oldKey.isEmpty()) {
        // A new customer: a save that fails takes away what it began, and
        // nothing else. What it writes is kept as it goes.
        Global::LoadedCustomerTree = {};
        Global::LoadedCustomerTree.taken = true;
        if (UserDataSave(newKey, true))
            return true;
        try {
            TakeAwayWritten(target, Global::LoadedCustomerTree);
        } catch (const AppError&) {
            // What cannot be taken away stays; the save has been reported.
        }
        Global::LoadedCustomerTree = {};
        return false;
    }

    const QString source = UserDataFolder(oldKey);
    // Checked before the folder moves: another's saved edit is neither
    // moved under the new key nor written over there.
    if (const QStringList changed = CustomerFilesChangedOutside(source, true); !changed.isEmpty()) {
        TellChangedOutside(changed, CustomerUi::Owner());
        return false;
    }
    try {
        MoveCustomerFolder(source, target);
    } catch (const AppError& e) {
        if (e.number == 70)
            CustomerUi::Refuse(UiFolderInUse);
        else
            ShowErrorReport(QStringLiteral("CmdBtn0_Click"), e);
        return false;
    }
    if (UserDataSave(newKey, true))
        return true;
    // The files were not all written: the folder goes back under its old
    // key, each file old or new.
    try {
        MoveCustomerFolder(target, source);
    } catch (const AppError& e) {
        ShowErrorReport(QStringLiteral("CmdBtn0_Click"), e);
    }
    return false;
}

// ---- Actions -------------------------------------------------------------------

// The save question of the sort, new-customer and array commands. False when
// the user wanted the edits saved and they were not: the command then stops
// where it would throw them away.
bool SaveQuestion()
{
    if (CustomerUi::MainTab() != 0 || !Global::TabModified[0])
        return true;
    Global::TabModified[0] = false;
    if (!CustomerUi::AskSave())
        return true;
    return CmdBtn0_Click(true);
}

void DeleteCustomer()
{
    // A folder renamed or gone since the customer was read is named: no
    // question, and no "deleted" for what was not.
    CheckLoadedCustomerFolder();
    // The folder of the customer as it was loaded, never one the edited code
    // and name boxes happen to name.
    const QString key = Global::LoadedCustomerKey;
    const QString folder = key.isEmpty() ? QString() : UserDataFolder(key);
    const bool there = !folder.isEmpty() && !FolderCheck(folder).isEmpty();
    if (there && !NothingCameInSinceShown())
        return;
    if (!AskDelete(UiDeleteCustomer1) || !AskDelete(UiDeleteCustomer2))
        return;
    bool removed = true;
    if (there && !FolderCheck(folder).isEmpty()) {
        // The disk as it is once the user has said yes: only what the user
        // was shown goes.
        CheckLoadedCustomerFolder();
        if (!NothingCameInSinceShown())
            return;
        // The customer leaves the list whole, in one rename, or stays whole
        // where it is (reported): a kill while its files are removed leaves
        // no half of it listed, and the next listing removes the rest.
        const QString aside = SetFolderAside(folder);
        if (aside.isEmpty())
            return;
        // What cannot be removed now is out of every list, for the next
        // listing to remove; the deletion is not told as done.
        removed = DlFol(aside) == 0;
    }
    UserRawBackClear();
    UserMemoryClear();
    Global::TabModified[0] = false;
    Global::CurUserRow = 0;
    UserListIni(true);
    if (removed)
        CustomerUi::Inform(UiDeleted);
}

void NewCustomer()
{
    if (!SaveQuestion())
        return;
    UserMemoryClear();
    // A new customer has nothing of the one shown before: no coefficients
    // and no other-equipment memo.
    auto& a = Global::ArrayConfiguration;
    for (auto* table : {&a.GroupPmTempCoef, &a.GroupAlpha, &a.GroupBeta, &a.GroupRs, &a.GroupK,
                        &a.GroupCellsDown, &a.GroupCellsAcross})
        for (int g = 0; g < GroupCount; ++g)
            (*table)[std::size_t(g)].clear();
    UserDataInitial();
    if (QWidget* form = ArraySetForm()) {
        if (QObject* memo = form->findChild<QObject*>(QStringLiteral("TxtExData")))
            SetTextOf(memo, QString());
        for (int g = 0; g < GroupCount; ++g)
            for (const char* n : {"LblPmTemp", "LblAlpha", "LblBeta", "LblRs", "LblK"})
                if (QObject* label = form->findChild<QObject*>(CustomerUi::Indexed(n, g)))
                    SetCaption(label, QString());
    }
    ForgetShownCustomer();
}

// True when the code and name boxes name no new customer: they are empty,
// or they name a customer of the list (typed, not chosen).
bool NamesAListedCustomerOrNone()
{
    const QString code = CustomerUi::Text("TxtIn", 0);
    const QString name = CustomerUi::Text("TxtIn", 1);
    if (code.isEmpty() && name.isEmpty())
        return Global::UserListCount > 0;
    const int count = qBound(0, int(Global::UserListCount), int(Global::UserListItems.size()));
    for (int i = 0; i < count; ++i) {
        const UserListItem& item = Global::UserListItems[std::size_t(i)];
        if (item.CustomerCode == code && item.CustomerName == name)
            return true;
    }
    return false;
}

// Refuses a command that needs a chosen customer: a saved customer only
// needs choosing; only a new one needs saving.
void RefuseUnchosenCustomer()
{
    if (Global::LoadedCustomerKey.isEmpty() && NamesAListedCustomerOrNone())
        MsgBox(UiTextOr(UiChooseCustomerFirst,
                        QStringLiteral("Choose the customer in the customer list first. A new customer needs its "
                                       "control number and name entered, and the customer saved, first.")),
               vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
    else
        CustomerUi::Refuse(UiSaveCustomerFirst);
}

void OpenArrayConfiguration()
{
    // A customer being made (code and name typed, not in the list) has its
    // array configuration edited before its first save.
    const bool named = !CustomerUi::Text("TxtIn", 0).isEmpty() && !CustomerUi::Text("TxtIn", 1).isEmpty();
    if (!named || (Global::LoadedCustomerKey.isEmpty() && NamesAListedCustomerOrNone())) {
        RefuseUnchosenCustomer();
        return;
    }
    if (QWidget* form = ArraySetForm())
        if (QObject* total = form->findChild<QObject*>(QStringLiteral("LblTotalPm")))
            SetCaption(total, ArraySetGrandTotal());
    SaveQuestion();
    FrmArraySetOpen();
}

void OpenCustomerDocuments()
{
    const QString& key = Global::LoadedCustomerKey;
    if (key.isEmpty() || CustomerUi::Text("TxtIn", 0).isEmpty() || CustomerUi::Text("TxtIn", 1).isEmpty()) {
        RefuseUnchosenCustomer();
        return;
    }
    // Never made in a customer folder made anew: one renamed or gone since
    // the customer was read is named.
    CheckLoadedCustomerFolder();
    // The documents folder whichever language named it; a new one under the
    // name of the language in use.
    const QString c = UserDataFolder(key);
    QString documents = NamedFolderIn(c, DocumentsFolderNames(), DocumentsFolderName());
    if (documents.isEmpty())
        documents = c + u'/' + DocumentsFolderName();
    OpenDocumentsFolder(documents, DocumentsMarkerName());
}

} // namespace

QString CustomerKey(const QString& code, const QString& name)
{
    return code + u'_' + name;
}

void TakeBackShownCustomer()
{
    const QString& shown = Global::LoadedCustomerKey;
    if (shown.isEmpty()) {
        if (!Global::RecordsFolder.isEmpty())
            UserMemoryClear();
        return;
    }
    if (Global::RecordsFolder != shown) {
        CheckLoadedCustomerFolder();
        if (!UserDataRead(shown))
            throw AppError(53, QStringLiteral("File not found: ") + UserDataFolder(shown));
    }
    // The page the user is on, where the records have it now: a read of
    // the customer (another tab's of this customer or another, or this
    // command's own) puts a history folder brought in meanwhile on its
    // page, and moves the pages after it. Its folder gone, renamed or made
    // anew is named; on a page without a folder (a history typed there and
    // not saved yet), a history folder read onto it since is named, never
    // written into.
    const QString customer = UserDataFolder(shown);
    const PageFolder& was = Global::HistoryPageFolder;
    int page = Global::HistoryPage;
    if (!was.name.isEmpty()) {
        page = PageOfFolder(was);
        if (page < 0)
            throw FileError(76, customer + u'/' + was.name);
    } else if (const PageFolder now = ShownPageFolderOf(page); !now.name.isEmpty()) {
        throw FileError(58, customer + u'/' + now.name);
    }
    if (page != Global::HistoryPage) {
        Global::HistoryPage = page;
        CustomerUi::Show(QStringLiteral("LblPage"), NumText::Str(page + 1));
    }
}

bool NothingCameInSinceShown(const QString& below)
{
    const QString& key = Global::LoadedCustomerKey;
    if (key.isEmpty())
        return true;
    const NotAsShown came = CameInSince(Global::LoadedCustomerTree, UserDataFolder(key), below);
    TellCameIn(came, CustomerUi::Owner());
    return came.isEmpty();
}

void MoveCustomerFolder(const QString& from, const QString& to)
{
    if (KindOf(from, false) != DiskKind::Folder)
        throw AppError(76, AppError::standardText(76) + QStringLiteral(": ") + from);
    try {
        RenameOrThrow(from, to);
    } catch (const AppError& e) {
        // The numbers the customer commands tell apart: a folder in use or
        // not to be written (70), one in the way (58), anything else (75).
        if (e.number == 58 || e.number == 70)
            throw;
        throw AppError(75, AppError::standardText(75) + QStringLiteral(": ") + from);
    }
}

void OpenDocumentsFolder(const QString& folder, const QString& marker)
{
    if (FolderCheck(folder).isEmpty()) {
        if (!IsSafeNamePart(PathFileName(folder)) || !IsSafeNamePart(marker))
            throw AppError(52);
        if (!MakeFolder(folder))
            throw AppError(76, AppError::standardText(76) + QStringLiteral(": ") + folder);
        if (!WriteFileAtomic(folder + u'/' + marker, QByteArrayLiteral("\r\n"))) {
            // Made again, with its marker, the next time.
            RemoveEmptyFolder(folder);
            throw AppError(75, AppError::standardText(75) + QStringLiteral(": ") + folder + u'/' + marker);
        }
        TakeMadeAsShown(folder + u'/' + marker);
    }
    RemoveLeftOvers(folder); // what a marker write killed half-way left
    // A failure to open is reported by ShellOpen in its own words: the folder
    // is there, so it is no error of the file system.
    ShellOpen(folder);
}

QString ArraySetGrandTotal()
{
    QWidget* form = ArraySetForm();
    if (!form)
        return NumText::Str(0);
    auto value = [form](const char* name, int r) {
        QObject* o = form->findChild<QObject*>(CustomerUi::Indexed(name, r));
        return o ? NumText::Val(TextOf(o)) : 0.0;
    };
    double total = 0;
    for (int r = 0; r < RowCount; ++r) {
        double parallel = value("TxtCntH", r);
        if (parallel == 0)
            parallel = 1;
        total += value("LblPm", r) * value("TxtCnt", r) * parallel;
    }
    return NumText::Str(total);
}

bool CmdBtn0_Click(bool notice)
{
    bool saved = false;
    Guarded(QStringLiteral("CmdBtn0_Click"), [&] {
        using CustomerUi::Text;
        const QString code = Text("TxtIn", 0);
        const QString name = Text("TxtIn", 1);
        const QString shownName = Text("TxtIn", 11);
        if (Global::HistoryPage < 0 || Global::HistoryPage >= HistorySlots)
            throw AppError(9);

        // The customer's folder and every history page's own, as the disk
        // holds them now: one renamed, renumbered or gone since it was read
        // is named, and nothing is written. The page on screen is the one
        // the records have read from its folder.
        CheckLoadedCustomerFolder(PagesChecked::All);
        TakeBackShownCustomer();
        const int page = Global::HistoryPage;
        // The page of a folder that could not be read shows nothing of it:
        // no save there writes or renames it.
        CheckPageReadable(page);
        // The files keep 99 histories: a history named on a page past the
        // last would be dropped by the save.
        if (page >= MaxHistories && !shownName.isEmpty()) {
            CustomerUi::Refuse(UiHistoryPagePastLast);
            return;
        }
        if (const InputRefusal refusal = RefusalOfInput(code, name, shownName); refusal.key != 0) {
            RefuseInput(refusal);
            return;
        }
        Global::HistoryRecords[std::size_t(page)].HistoryName = shownName;
        if (const HistoriesRefusal refusal = RefusalOfHistories(); refusal.key != 0) {
            RefuseHistories(refusal);
            return;
        }
        // The customer is saved into the folder it was read from, whatever
        // that folder is called; only a changed code or name (or a new
        // customer) takes the folder code & "_" & name.
        const QString oldKey = Global::LoadedCustomerKey;
        const UserDataRecordType& loaded = Global::UserDataRecord;
        const QString newKey = !oldKey.isEmpty() && code == loaded.CustomerCode && name == loaded.CustomerName
                                   ? oldKey
                                   : CustomerKey(code, name);
        if (const int refusal = RefusalOfPathLength(newKey)) {
            CustomerUi::Refuse(refusal);
            return;
        }

        // Nothing is written when any text would lose a character.
        if (const QString refusal = TextNotHeldRefusal(TextsToSave()); !refusal.isEmpty()) {
            MsgBox(refusal, vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
            return;
        }

        const SaveUndo undo;
        const bool written = SaveUnderKey(newKey, oldKey);
        // A history typed on the page has the folder this save made for it
        // (a save that failed later too): the page is found by it from now.
        if (Global::HistoryPageFolder.name.isEmpty())
            Global::HistoryPageFolder = ShownPageFolderOf(page);
        if (!written) {
            undo.restore();
            return;
        }
        saved = true;

        Global::TabModified[0] = false;
        // The history the user was on, by the folder the save wrote it to
        // (made for a new history, renamed for a new name): the read that
        // follows may find folders brought in meanwhile, which move the
        // pages after them.
        const PageFolder shown = PageFolderOf(page);
        // What the tab showed of the customer's folder, with what this save
        // wrote there: the read below shows the customer again, but what
        // came in meanwhile (during a question before the save) stays
        // unseen by a delete.
        const SeenTree seen = Global::LoadedCustomerTree;
        UserListIni(true);
        // Only the folder saved is chosen again, never another of the same
        // code and name; when the list does not hold it, no customer is
        // chosen.
        FlexGrid* grid = CustomerUi::UserGrid();
        if (grid) {
            grid->setRedraw(false);
            const bool found = FindUserRowByFolder(newKey);
            grid->setRedraw(true);
            if (!found) {
                Global::CurUserRow = 0;
                return;
            }
        }
        {
            const PageNamingHeld onTheWay;
            MfgUserList_Click();
        }
        if (Global::LoadedCustomerKey != newKey)
            return;
        if (!oldKey.isEmpty())
            Global::LoadedCustomerTree = seen;
        ShowPageOfFolder(shown);
    });
    if (!saved) {
        // Refused or failed: the edits are still unsaved.
        Global::TabModified[0] = true;
        return false;
    }
    if (notice) {
        Global::MessWindowText = QStringLiteral("Save OK");
        ShowMessWindow(CustomerUi::Owner());
    }
    return true;
}

void CmdBtn_Click(int index)
{
    if (IsCatalogCommand(index)) {
        CatalogCommand_Click(index);
        return;
    }
    Guarded(QStringLiteral("CmdBtn_Click"), [&] {
        switch (index) {
        case 0:
            CmdBtn0_Click(true);
            break;
        case 1:
            DeleteCustomer();
            break;
        case 2:
            if (SaveQuestion())
                FrmCustomerSort::Open();
            break;
        case 3:
            NewCustomer();
            break;
        case 10:
            OpenArrayConfiguration();
            break;
        case 11:
            OpenCustomerDocuments();
            break;
        default:
            break;
        }
    });
}

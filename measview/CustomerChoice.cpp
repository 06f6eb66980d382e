// The customer and history choice of both measurement tabs, and the reset of
// the measurement-data page.
#include "catalog/ArraySet.h"
#include "common/Captions.h"
#include "common/Global.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerList.h"
#include "customers/UserData.h"
#include "measview/MeasTabSupport.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "measview/TabRules.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/DiskNames.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringList>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int Groups = 10;
constexpr int RowsPerGroup = 5;

QString Indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

void Show(const QString& control, const QString& text)
{
    if (QObject* c = MainControlObject(control))
        SetCaption(c, text);
}

void Show(const char* name, int index, const QString& text)
{
    Show(Indexed(name, index), text);
}

QComboBox* Combo(const char* name, int index)
{
    return MainControl<QComboBox>(Indexed(name, index));
}

// Fills `combo` with `items` without running its handler; nothing chosen.
void Refill(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

// Where a history list's entry keeps which folder its folder was when read.
constexpr int FolderIdentityRole = Qt::UserRole + 1;

// The history list of a measurement tab: one entry per page of the
// customer tab, in page order, so that entry j is history record j (the
// report and the tab switch go by that index). The entries run to the
// last page with a history folder, whatever the gaps in the numbering
// (folders 1, 5 and 9 alone), several folders of one number each on a page
// of its own. Each entry carries its history's own folder,
// by which it is reached: two histories may show one name. A page without a
// folder (a gap) is an entry without a name that cannot be chosen. A
// history whose folder could not be read shows its folder's name, and is
// named as such when chosen (CheckHistoryFolder). Filled without running
// its handler; nothing chosen.
void FillHistoryList(QComboBox* combo, const QString& customerFolder)
{
    if (!combo)
        return;
    const int entries = std::clamp(LastHistoryNumber(), 0, int(Global::HistoryRecords.size()));
    Refill(combo, {});
    const QSignalBlocker block(combo);
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    for (int j = 0; j < entries; ++j) {
        const HistoryRecord& h = Global::HistoryRecords[std::size_t(j)];
        const QString folder = h.FolderName.isEmpty() ? QString() : customerFolder + u'/' + h.FolderName;
        combo->addItem(h.ReadFailure != 0 ? h.FolderName : h.HistoryName, folder);
        combo->setItemData(j, QVariant::fromValue(h.FolderId), FolderIdentityRole);
        if (folder.isEmpty() && model)
            if (QStandardItem* item = model->item(j))
                item->setEnabled(false);
    }
    combo->setCurrentIndex(-1);
}

// The folder of the entry chosen in `combo`; empty when none is chosen or
// the entry has no folder.
QString ChosenFolder(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return QString();
    return combo->currentData().toString();
}

void SelectGroupTab(int g)
{
    if (auto* tabs = MainControl<QTabWidget>(QStringLiteral("SSTab1")))
        tabs->setCurrentIndex(g);
}

// The array summary of page 0 emptied; the group tab captions and string
// frames keep theirs.
void EmptyArraySummary()
{
    SelectGroupTab(0);
    Show(QStringLiteral("LblMeasModuleData"), QString());
    for (int g = 0; g < Groups; ++g) {
        Show("LblModMaker", g, QString());
        for (int j = RowsPerGroup * g; j < RowsPerGroup * (g + 1); ++j)
            for (const char* cell : {"LblModCode", "LblModCnt", "LblModCntH", "LblModPm", "LblModVoc", "LblModIsc"})
                Show(cell, j, QString());
        for (const char* label : {"LblPowConNo", "LblPowConMaker", "LblPowConSerial", "LblStringTotalPm", "LblPmTemp",
                                  "LblAlpha", "LblBeta", "LblRs", "LblK"})
            Show(label, g, QString());
    }
}

// Each group's rated Pm and correction coefficients for the loaded customer,
// as the array configuration window derives them when it is filled.
void DeriveGroups()
{
    QWidget* window = ArraySetForm();
    if (window)
        if (auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1")))
            tabs->setCurrentIndex(0);
    ShowArraySetData();
    if (!window)
        return;
    for (int g = 0; g < Groups; ++g)
        if (const QObject* total = window->findChild<QObject*>(Indexed("LblStringTotalPm", g)))
            Global::ArrayConfiguration.GroupRatedPm[std::size_t(g)] = CaptionOf(total);
}

void ShowArraySummary()
{
    const ArrayConfigurationType& a = Global::ArrayConfiguration;
    Show(QStringLiteral("LblMeasModuleData"), a.TotalPm);
    Show(QStringLiteral("LblExtData"), a.ExtMemo);
    auto* tabs = MainControl<QTabWidget>(QStringLiteral("SSTab1"));
    for (int g = 0; g < Groups; ++g) {
        const auto at = std::size_t(g);
        SelectGroupTab(g);
        Show("LblModMaker", g, a.GroupMaker[at]);
        if (tabs && g < tabs->count())
            tabs->setTabText(g, GroupTabCaption(a.GroupMaker[at], g));
        for (int j = RowsPerGroup * g; j < RowsPerGroup * (g + 1); ++j) {
            const StringRow& s = a.StringRows[std::size_t(j)];
            Show("LblModCode", j, s.ModelCode);
            Show("LblModCnt", j, s.SeriesCount);
            Show("LblModCntH", j, s.ParallelCount);
            Show("LblModPm", j, s.ModulePm);
            Show("LblModVoc", j, s.ModuleVoc);
            Show("LblModIsc", j, s.ModuleIsc);
        }
        const GroupPowConEntry& pc = a.GroupPowCon[at];
        Show("LblPowConNo", g, pc.PowConNo);
        Show("LblPowConMaker", g, pc.PowConMaker);
        Show("LblPowConSerial", g, pc.PowConModel);
        Show("LblStringTotalPm", g, RatedPmCaption(a.GroupRatedPm[at]));
        Show("LblPmTemp", g, a.GroupPmTempCoef[at]);
        Show("LblAlpha", g, a.GroupAlpha[at]);
        Show("LblBeta", g, a.GroupBeta[at]);
        Show("LblRs", g, a.GroupRs[at]);
        Show("LblK", g, a.GroupK[at]);
        Show("FraStringSel", g, Global::UiText.value(UiStringFrame));
    }
    SelectGroupTab(0);
}

// The customer folder a history folder lies in.
QString CustomerFolderOf(const QString& historyFolder)
{
    return historyFolder.section(u'/', 0, -2);
}

// The list shows the measurements of the customer chosen above it, or none:
// Report, the ticks and the deletion act on what the list shows. A choice
// of another customer empties it; the history it showed is remembered, so
// that choosing its customer again shows it again.
void LeaveListedHistory(const QString& chosenFolder)
{
    const QString& listed = Global::MeasHistoryFolder;
    if (!listed.isEmpty() && CustomerFolderOf(listed) == chosenFolder)
        return;
    if (!listed.isEmpty())
        Global::MeasHistoryBeforeChoice = listed;
    UnloadMeasHistory();
}

// The entry of `histories` (the histories of the customer in
// `customerFolder`) that holds the folder of the history the list shows, or
// showed before another customer was chosen; -1 when there is none.
int ListedHistoryEntry(const QComboBox* histories, const QString& customerFolder)
{
    const QString folder =
        Global::MeasHistoryFolder.isEmpty() ? Global::MeasHistoryBeforeChoice : Global::MeasHistoryFolder;
    if (!histories || folder.isEmpty() || CustomerFolderOf(folder) != customerFolder)
        return -1;
    return histories->findData(folder);
}

// The history list of page 0 on the history the list shows: no load when it
// is already listed, else the load of the history shown before another
// customer was chosen.
void SelectListedHistory(QComboBox* histories, const QString& customerFolder)
{
    const int at = ListedHistoryEntry(histories, customerFolder);
    if (at < 0)
        return;
    if (Global::MeasHistoryFolder.isEmpty()) {
        histories->setCurrentIndex(at);
        return;
    }
    const QSignalBlocker block(histories);
    histories->setCurrentIndex(at);
}

// A customer that could not be read leaves nothing of the customer loaded
// before on the page: no site, no histories, and on page 0 no array summary
// and no loaded history.
void EmptyCustomerPage(int k)
{
    Show("LblSiteName", k, QString());
    Refill(Combo("CmbHistorySel", k), {});
    if (k != 0)
        return;
    EmptyArraySummary();
    Show(QStringLiteral("LblExtData"), QString());
    LeaveListedHistory(QString());
}

} // namespace

void CmbCodeName_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    const int k = index;
    Guarded(QStringLiteral("CmbCodeName_Click"), [&] {
        QComboBox* code = Combo("CmbCodeName", k);
        QComboBox* name = Combo("CmbUserName", k);
        if (!code || !name || code->currentIndex() < 0)
            return;
        // Both lists on the same customer; the customer is read once.
        {
            const QSignalBlocker block(name);
            name->setCurrentIndex(code->currentIndex());
        }
        // The labels name the customer chosen, whose measurements alone the
        // list may show.
        Show("LblCodeName", k, code->currentText());
        Show("LblUserName", k, name->currentText());

        // The folder the chosen entry was listed from, whatever its name.
        const QString key = ChosenCustomerFolder(code);
        if (!UserDataRead(key)) {
            EmptyCustomerPage(k);
            // Other failures have shown their own report.
            if (!IsSafeNamePart(key) || KindOf(UserDataFolder(key) + QStringLiteral("/UserData.csv")) != DiskKind::File)
                MsgBox(Global::UiText.value(UiCustomerFileMissing), vbOKOnly | vbExclamation);
            return;
        }
        Show("LblSiteName", k, Global::UserDataRecord.SiteName);

        if (k == 0) {
            const QString folder = UserDataFolder(key);
            LeaveListedHistory(folder);
            DeriveGroups();
            ShowArraySummary();
            QComboBox* histories = Combo("CmbHistorySel", 0);
            FillHistoryList(histories, folder);
            Global::CurMeasRow = -1;
            SelectListedHistory(histories, folder);
        } else {
            QComboBox* histories = Combo("CmbHistorySel", 1);
            FillHistoryList(histories, UserDataFolder(key));
            // The destination of moved read-out files, the first history
            // there is; choosing it loads nothing.
            if (histories)
                for (int j = 0; j < histories->count(); ++j)
                    if (!histories->itemData(j).toString().isEmpty()) {
                        histories->setCurrentIndex(j);
                        break;
                    }
        }
    });
}

void CmbUserName_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    Guarded(QStringLiteral("CmbUserName_Click"), [&] {
        QComboBox* code = Combo("CmbCodeName", index);
        QComboBox* name = Combo("CmbUserName", index);
        if (!code || !name || name->currentIndex() < 0)
            return;
        {
            const QSignalBlocker block(code);
            code->setCurrentIndex(name->currentIndex());
        }
        CmbCodeName_Click(index);
    });
}

void DataViewDisplayInitial()
{
    Guarded(QStringLiteral("DataViewDisplayInitial"), [&] {
        FillCustomerChoice(Combo("CmbCodeName", 0), Combo("CmbUserName", 0));
        EmptyArraySummary();
        Show("LblSiteName", 0, QString());
        Refill(Combo("CmbHistorySel", 0), {});
        // The list is emptied, and with it what it showed: nothing that is
        // no longer on the page can be ticked, switched or reported.
        UnloadMeasHistory();
        Global::MeasHistoryBeforeChoice.clear();
        Global::CurMeasRow = -1;
    });
}

QString ChosenHistoryFolder(int index)
{
    return ChosenHistorySeen(index).path;
}

SeenFolder ChosenHistorySeen(int index)
{
    const QComboBox* combo = index == 0 || index == 1 ? Combo("CmbHistorySel", index) : nullptr;
    const QString folder = ChosenFolder(combo);
    if (folder.isEmpty())
        return {};
    return {folder, combo->currentData(FolderIdentityRole).value<FolderIdentity>()};
}

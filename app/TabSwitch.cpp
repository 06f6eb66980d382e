// The main tab switch: the conditions of the two measurement tabs, the save
// questions of the customer and catalogue tabs, the preparation of the page
// entered, the import menu item and the wheel hook.
#include "app/FrmMain.h"

#include "catalog/CatalogTab.h"
#include "common/Captions.h"
#include "common/FileHelpers.h"
#include "common/GridWheel.h"
#include "common/Language.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerTab.h"
#include "customers/UserData.h"
#include "instrument/ForwardTab.h"
#include "measview/MeasViewTab.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

constexpr int CustomerTab = 0;
constexpr int MeasTab = 1;
constexpr int ForwardTab = 2;
constexpr int CatalogTab = 3;

constexpr int UiNoCustomer = 545;
constexpr int UiNoCustomerRow = 546;
constexpr int UiNoHistory = 576;
constexpr int UiSaveQuestion = 578;
constexpr int UiShownHistoryGone = 882;

// Shows a page for the time of a question without preparing it.
class PageForQuestion {
  public:
    PageForQuestion(FrmMain& form, int tab) : before(Global::TabShownForQuestion)
    {
        Global::TabShownForQuestion = true;
        form.SSTab->setCurrentIndex(tab);
        Global::TabShownForQuestion = before;
    }

  private:
    bool before;
};

bool AskSave(FrmMain& form)
{
    return MsgBox(Global::UiText.value(UiSaveQuestion), vbYesNo | vbQuestion | vbDefaultButton1, QString(),
                  &form) == vbYes;
}

QString Indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

void ShowImportItem(FrmMain& form, bool visible)
{
    for (const char* name : {"MnuInport", "MnuInportBar"})
        if (auto* item = form.control<QAction>(QString::fromLatin1(name)))
            item->setVisible(visible);
}

// The history-name box leaves the Tab key's chain (it stays usable with the
// mouse), or joins it again.
void HistoryNameTabStop(FrmMain& form, bool stop)
{
    if (auto* box = form.control<QLineEdit>(Indexed("TxtIn", 11)))
        box->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// Back to the customer tab with a message about what is missing.
void BackToCustomers(FrmMain& form, int key)
{
    form.SSTab->setCurrentIndex(CustomerTab);
    form.TabGridHook();
    MsgBox(Global::UiText.value(key), vbOKOnly | vbInformation, QString(), &form);
}

// A save asked for on the way did not go through (it said why): the page
// of the edits is shown again as it is, its edits still marked unsaved, so
// that they can be corrected or saved; nothing of the tab clicked is
// prepared.
void StayForFailedSave(FrmMain& form, int tab)
{
    { const PageForQuestion shown(form, tab); }
    if (tab == CatalogTab)
        Global::TabModified[3] = true;
    form.TabGridHook();
    ShowImportItem(form, tab == CatalogTab);
}

// Selects entry `index` of the combo box `name` when it holds one; its
// change handler runs. False when it holds none.
bool SelectEntry(FrmMain& form, const QString& name, int index)
{
    auto* combo = form.control<QComboBox>(name);
    if (!combo || index < 0 || index >= combo->count())
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// Selects in the customer list `name` of a measurement tab the customer the
// customer tab shows, by the folder it was listed from (never by its place
// in the list); its change handler reads it. False when the list holds no
// such customer.
bool SelectShownCustomer(FrmMain& form, const QString& name)
{
    const auto* combo = form.control<QComboBox>(name);
    const QString& key = Global::LoadedCustomerKey;
    return combo && !key.isEmpty() && SelectEntry(form, name, combo->findData(key));
}

// The entry of a history list, filled from the customer just read, of the
// history the customer tab shows: the page of the records read from its
// page's folder, never the page's number (a history folder brought in
// before it moves it). -1 when the records are another's, or no page is
// read from that folder now.
int ShownHistoryEntry()
{
    if (Global::HistoryPageFolder.name.isEmpty() || Global::RecordsFolder != Global::LoadedCustomerKey)
        return -1;
    return PageOfFolder(Global::HistoryPageFolder);
}

// Selects in the history list of tab `k` the history the customer tab
// shows. Where the customer was read and its folder is not among its
// histories now (renamed, renumbered or removed outside this window), the
// list chooses none and a box names the folder: no history the user did
// not have on screen is listed, nor receives moved read-out data.
void SelectShownHistory(FrmMain& form, int k)
{
    const QString name = Indexed("CmbHistorySel", k);
    const int entry = ShownHistoryEntry();
    if (SelectEntry(form, name, entry))
        return;
    if (auto* combo = form.control<QComboBox>(name))
        combo->setCurrentIndex(-1);
    // No history on disk shown, or the customer could not be read again
    // (reported, and the list left empty).
    if (entry >= 0 || Global::HistoryPageFolder.name.isEmpty() ||
        Global::RecordsFolder != Global::LoadedCustomerKey)
        return;
    MsgBox(UiTextOr(
               UiShownHistoryGone,
               QStringLiteral("The construction history shown on the customer tab is no longer in the folder "
                              "it was read from: it was renamed, renumbered or removed outside this window "
                              "(by another copy of the program or by hand). No construction history is "
                              "chosen here. Please choose the customer again on the customer tab:")) +
               QStringLiteral("\r\n\r\n") + UserDataFolder(Global::LoadedCustomerKey) + u'/' +
               Global::HistoryPageFolder.name,
           vbOKOnly | vbExclamation, QString(), &form);
}

QString EntryText(FrmMain& form, const QString& name)
{
    const auto* combo = form.control<QComboBox>(name);
    return combo ? combo->currentText() : QString();
}

void ShowLabel(FrmMain& form, const QString& name, const QString& text)
{
    if (QObject* label = form.controlObject(name))
        SetCaption(label, text);
}

} // namespace

// The catalogue question: asked only when the catalogue page shown has a
// model selected; Yes registers it.
void FrmMain::CatalogSaveQuestion(bool* failed)
{
    const int page = SSTab2->currentIndex();
    const bool selected = (page == 0 && Global::CurModuleModel >= 0) || (page == 1 && Global::CurPowConModel >= 0);
    const bool ok = !selected || !AskSave(*this) || CmdModuleReg_Click(page);
    if (failed)
        *failed = !ok;
}

void FrmMain::SSTab_Click(int)
{
    if (Global::CaptionsLoading)
        return;
    Guarded(QStringLiteral("SSTab_Click"), [&] {
        SSTab3->setCurrentIndex(0);
        switch (SSTab->currentIndex()) {
        case CustomerTab:
            EnterCustomerTab();
            break;
        case MeasTab:
        case ForwardTab:
            EnterMeasurementTab(SSTab->currentIndex());
            break;
        case CatalogTab:
            EnterCatalogTab();
            break;
        default:
            break;
        }
    });
}

void FrmMain::EnterCustomerTab()
{
    if (Global::TabShownForQuestion) {
        TabGridHook();
        ShowImportItem(*this, false);
        return;
    }
    if (Global::TabModified[3]) {
        Global::TabModified[3] = false;
        bool failed = false;
        {
            const PageForQuestion shown(*this, CatalogTab);
            TabGridHook();
            CatalogSaveQuestion(&failed);
        }
        if (failed) {
            StayForFailedSave(*this, CatalogTab);
            return;
        }
        // Entering the customer tab again does the rest.
        SSTab->setCurrentIndex(CustomerTab);
        TabGridHook();
        return;
    }
    // The customer chosen before, read again from its folder: the row
    // listed from the folder the tab shows, wherever the list's current row
    // went meanwhile, never another customer's row at its old place (a
    // customer no longer listed is named by the next command on it). A
    // customer being made (no folder yet) keeps the row CurUserRow.
    if (Global::CurUserRow > 0 && MfgUserList) {
        const QString& key = Global::LoadedCustomerKey;
        if (key.isEmpty() && Global::CurUserRow < MfgUserList->Rows())
            MfgUserList->setRow(Global::CurUserRow);
        if (key.isEmpty() || FindUserRowByFolder(key))
            MfgUserList_Click();
    }
    TabGridHook();
    ShowImportItem(*this, false);
}

void FrmMain::EnterMeasurementTab(int tab)
{
    if (Global::CurUserRow <= 0) {
        BackToCustomers(*this, UiNoCustomer);
        return;
    }
    // The customer's folder as the disk holds it now: one renamed or gone
    // since it was read is named once, and the customer tab stays as it is,
    // edits and all.
    if (!Guarded(QStringLiteral("SSTab_Click"), [] { CheckLoadedCustomerFolder(); })) {
        StayForFailedSave(*this, CustomerTab);
        return;
    }
    const auto* historyName = control<QLineEdit>(Indexed("TxtIn", 11));
    if (!historyName || historyName->text().isEmpty()) {
        BackToCustomers(*this, UiNoHistory);
        return;
    }
    bool saveDeclined = false;
    if (Global::TabModified[0]) {
        Global::TabModified[0] = false;
        TabGridHook();
        if (!AskSave(*this)) {
            saveDeclined = true;
        } else if (!CmdBtn0_Click(true)) {
            StayForFailedSave(*this, CustomerTab);
            return;
        }
        SSTab->setCurrentIndex(tab);
        TabGridHook();
    }
    if (Global::TabModified[3]) {
        Global::TabModified[3] = false;
        TabGridHook();
        bool failed = false;
        CatalogSaveQuestion(&failed);
        if (failed) {
            StayForFailedSave(*this, CatalogTab);
            return;
        }
        SSTab->setCurrentIndex(tab);
        TabGridHook();
    }

    if (tab == MeasTab) {
        DataViewDisplayInitial();
        const QString code = Indexed("CmbCodeName", 0);
        ShowLabel(*this, Indexed("LblCodeName", 0), EntryText(*this, code));
        if (!SelectShownCustomer(*this, code)) {
            BackToCustomers(*this, UiNoCustomer);
            return;
        }
        ShowLabel(*this, Indexed("LblCodeName", 0), EntryText(*this, code));
        // A history the customer's folder does not hold (a name typed on the
        // page after the last history and not saved) cannot be shown.
        if (Global::HistoryPageFolder.name.isEmpty()) {
            BackToCustomers(*this, UiNoHistory);
            return;
        }
        SelectShownHistory(*this, 0);
        HistoryNameTabStop(*this, false);
        SSTab1->setCurrentIndex(0);
        TabGridHook();
        ShowImportItem(*this, false);
        return;
    }

    // A history name typed on the customer tab is saved on the way, unless
    // the user has just said not to save the customer's edits.
    if (saveDeclined) {
        Global::HistoryNameEdited = false;
    } else if (Global::HistoryNameEdited && !CmdBtn0_Click(false)) {
        StayForFailedSave(*this, CustomerTab);
        return;
    }
    if (Global::CurUserRow <= 0) {
        BackToCustomers(*this, UiNoCustomerRow);
        return;
    }
    ForwordDisplayInitial();
    const QString code = Indexed("CmbCodeName", 1);
    if (!SelectShownCustomer(*this, code)) {
        BackToCustomers(*this, UiNoCustomerRow);
        return;
    }
    ShowLabel(*this, Indexed("LblCodeName", 1), EntryText(*this, code));
    CmbCodeName_Click(1);
    // The history shown on the customer tab receives moved read-out data;
    // where the customer tab shows none on disk, no history is chosen.
    SelectShownHistory(*this, 1);
    HistoryNameTabStop(*this, false);
    TabGridHook();
    ShowImportItem(*this, false);
}

void FrmMain::EnterCatalogTab()
{
    if (!Global::TabShownForQuestion && Global::TabModified[0]) {
        Global::TabModified[0] = false;
        bool saved = true;
        {
            const PageForQuestion shown(*this, CustomerTab);
            TabGridHook();
            if (AskSave(*this))
                saved = CmdBtn0_Click(true);
        }
        if (!saved) {
            StayForFailedSave(*this, CustomerTab);
            return;
        }
        SSTab->setCurrentIndex(CatalogTab);
    }
    TabGridHook();
    ShowImportItem(*this, true);
}

#include "customers/HistoryPictures.h"

#include "common/AppGlobals.h"
#include "common/Controls.h"
#include "common/DataFolderChoice.h"
#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "customers/CustomerCommands.h"
#include "customers/CustomerGlobals.h"
#include "customers/HistoryPages.h"
#include "catalog/ModelPictures.h"
#include "customers/Pictures.h"
#include "customers/TabControls.h"
#include "customers/UserData.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"

#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using namespace Customer;
using namespace CustomerUi;

// The slot chosen by `OpPicSel`; slot 0 when no option is on.
int ChosenSlot()
{
    for (int i = 0; i < PictureSlots; ++i)
        if (auto* op = MainControl<QRadioButton>(CustomerUi::Indexed("OpPicSel", i)); op && op->isChecked())
            return i;
    return 0;
}

QLabel* PictureBox()
{
    return qobject_cast<QLabel*>(CustomerUi::Required("ImgPic", 0));
}

// Writes the history's PictureData.csv from its picture references: the
// file name of each slot's picture where a picture folder of the history
// holds it, else an empty line; the user is told of pictures gone and of
// folders that could not be looked into (reports titled `title`).
void WritePictureData(const QString& historyFolder, HistoryRecord& h, const QString& title)
{
    PictureNames names;
    PictureCheck check;
    const QStringList pictureFolderNames = PictureFolderNames();
    for (int k = 0; k < PictureSlots; ++k)
        names[std::size_t(k)] =
            HistoryPictureName(historyFolder, h.PicturePaths[std::size_t(k)], pictureFolderNames, check);
    const QString path = historyFolder + QStringLiteral("/PictureData.csv");
    const QByteArray bytes = PictureDataBytes(names);
    if (!WriteFileAtomic(path, bytes))
        throw AppError(75, AppError::standardText(75) + QStringLiteral(": ") + path);
    TakeWrittenAsSeen(path, bytes);
    ReportPictureCheck(check, title);
}

void RegisterHistoryPicture()
{
    // A picture goes into the customer's own folder and the page's own
    // only: one renamed or gone since it was read is named, and no folder is
    // made.
    CheckLoadedCustomerFolder(PagesChecked::Shown);
    TakeBackShownCustomer();
    const std::size_t page = ShownPage();
    CheckPageReadable(int(page));
    HistoryRecord& h = Global::HistoryRecords[page];
    if (h.HistoryName.isEmpty())
        return;
    // The picture goes into the folder of a saved customer only: never into
    // a folder of another customer, nor one the save would then refuse.
    if (Global::LoadedCustomerKey.isEmpty()) {
        CustomerUi::Refuse(UiSaveCustomerFirst);
        return;
    }
    const QString folderName = HistoryFolderOf(h, int(page));
    // A history not on disk yet gets its folder by its name; one on disk
    // keeps the folder it was read from, whatever its name holds.
    if (h.FolderName.isEmpty() && !FileNameErrorCheck(h.HistoryName)) {
        CustomerUi::Refuse(UiHistoryNameForbidden);
        return;
    }
    if (h.FolderName.isEmpty() && !IsPortableName(folderName)) {
        CustomerUi::Refuse(UiNameNotPortable);
        return;
    }
    const QString historyFolder = UserDataFolder(Global::LoadedCustomerKey) + u'/' + folderName;
    // The history's picture folder whichever language named it; a new one
    // under the name of the language in use.
    const QString pictureFolder = NamedFolderIn(historyFolder, PictureFolderNames(), PictureFolderName());
    MakeFolder(pictureFolder);
    if (h.FolderName.isEmpty() && !FolderCheck(historyFolder).isEmpty()) {
        h.FolderName = folderName;
        h.FolderId = FolderIdentityOf(historyFolder);
        // The page has the folder made for its picture from now on.
        Global::HistoryPageFolder = ShownPageFolderOf(int(page));
    }

    const int slot = ChosenSlot();
    // The dialog looks at the customer's folder and the page's again once
    // answered, as above (the one check keeps itself for this command): a
    // folder changed meanwhile is named, and no picture is taken.
    const QString chosen =
        ShowOpenFile(FileRequest{QString(), Global::UiText.value(UiPictureFilter), QString()});
    if (chosen.isEmpty())
        return;
    if (FileCheck(chosen).isEmpty()) {
        h.PicturePaths[std::size_t(slot)].clear();
    } else {
        QString copy;
        // A copy that fails has been reported; the slot keeps its picture.
        if (!PicCopySizeDown(chosen, pictureFolder, &copy))
            return;
        h.PicturePaths[std::size_t(slot)] = pictureFolder + u'/' + copy;
        TakeMadeAsShown(h.PicturePaths[std::size_t(slot)]);
    }
    WritePictureData(historyFolder, h, QStringLiteral("CmdPicReg_Click"));

    if (auto* op = MainControl<QRadioButton>(CustomerUi::Indexed("OpPicSel", slot)))
        op->setChecked(true);
    OpPicSel_Click(slot);
}

} // namespace

QString HistoryFolderPath(int page)
{
    if (Global::LoadedCustomerKey.isEmpty() || page < 0 || page >= HistorySlots)
        return QString();
    const HistoryRecord& h = Global::HistoryRecords[std::size_t(page)];
    if (h.FolderName.isEmpty() && h.HistoryName.isEmpty())
        return QString();
    const QString name = HistoryFolderOf(h, page);
    if (!IsSafeNamePart(name))
        return QString();
    return UserDataFolder(Global::LoadedCustomerKey) + u'/' + name;
}

void NamePictureOnce(const QString& title, const AppError& e)
{
    if (FirstNamingSinceChoice(QString::number(e.number) + u' ' + e.description))
        ShowErrorReport(title, e);
}

void NameMissingPictureOnce(const QString& path)
{
    const QString text = Global::UiText.value(UiPictureMissing) + QStringLiteral("   [") + path + u']';
    if (FirstNamingSinceChoice(text))
        MsgBox(text, vbOKOnly | vbExclamation, QString(), CustomerUi::Owner());
}

void NamePictureNotShown(const QString& title, const QString& path, const LoadedPicture& shown,
                         bool missingToo)
{
    if (!shown.error && !(missingToo && shown.missing))
        return;
    try {
        CheckLoadedCustomerFolder(PagesChecked::Shown);
    } catch (const AppError& e) {
        NamePictureOnce(title, e);
        return;
    }
    if (shown.error)
        NamePictureOnce(title, *shown.error);
    else
        NameMissingPictureOnce(path);
}

void ForgetNamedPictures()
{
    Global::PicturesNamed.clear();
}

void OpPicSel_Click(int index)
{
    Guarded(QStringLiteral("OpPicSel_Click"), [&] {
        if (index < 0 || index >= PictureSlots)
            throw AppError(9);
        // A picture that cannot be shown leaves the slot's frame empty.
        const QString& path = Global::HistoryRecords[ShownPage()].PicturePaths[std::size_t(index)];
        const LoadedPicture shown =
            FitPictureToFrame(PictureBox(), path, Pictures::HistoryFrameWidth, Pictures::HistoryFrameHeight);
        NamePictureNotShown(QStringLiteral("OpPicSel_Click"), path, shown, false);
    });
}

void CmdPicReg_Click(int index)
{
    if (index == 2 || index == 4) {
        ModelPictureRegister(index);
        return;
    }
    if (index == 0)
        Guarded(QStringLiteral("CmdPicReg_Click"), [] { RegisterHistoryPicture(); });
}

void OpPicSel_MouseDown(int index, Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || index < 0 || index >= PictureSlots)
        return;
    auto* op = MainControl<QRadioButton>(CustomerUi::Indexed("OpPicSel", index));
    const std::int32_t page = Global::HistoryPage;
    if (!op || !op->isChecked() || page < 0 || page >= HistorySlots ||
        Global::HistoryRecords[std::size_t(page)].PicturePaths[std::size_t(index)].isEmpty())
        return;
    if (auto* menu = MainControl<QMenu>(QStringLiteral("MnuPicDel")))
        menu->popup(globalPos);
}

void MnuPicDelete_Click()
{
    const int tab = CustomerUi::MainTab();
    if (tab == 3) {
        if (auto* sub = MainControl<QTabWidget>(QStringLiteral("SSTab2")); sub && sub->currentIndex() >= 0)
            ModelPictureRemove(sub->currentIndex());
        return;
    }
    if (tab != 0)
        return;
    Guarded(QStringLiteral("MnuPicDelete_Click"), [] {
        // The slot keeps its picture while the customer's folder, or the
        // page's, is not the one read to write to.
        CheckLoadedCustomerFolder(PagesChecked::Shown);
        TakeBackShownCustomer();
        const std::size_t page = ShownPage();
        CheckPageReadable(int(page));
        const int slot = ChosenSlot();
        FitPictureToFrame(PictureBox(), QString(), Pictures::HistoryFrameWidth, Pictures::HistoryFrameHeight);
        HistoryRecord& h = Global::HistoryRecords[page];
        h.PicturePaths[std::size_t(slot)].clear();
        // A history not on disk yet has no file to rewrite; the next save
        // writes it.
        const QString folder = HistoryFolderPath(int(page));
        if (!folder.isEmpty() && !FolderCheck(folder).isEmpty())
            WritePictureData(folder, h, QStringLiteral("MnuPicDelete_Click"));
    });
}

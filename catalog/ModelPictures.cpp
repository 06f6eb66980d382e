#include "catalog/ModelPictures.h"

#include "catalog/CatalogAccess.h"
#include "catalog/CatalogGlobals.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "common/Controls.h"
#include "common/DataFolderChoice.h"
#include "common/FileHelpers.h"
#include "common/Global.h"
#include "common/SeenFiles.h"
#include "customers/Pictures.h"
#include "customers/UserData.h"
#include "platform/DiskNames.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace {

int sideOfButton(int index)
{
    switch (index) {
    case 2: return Catalog::ModuleSide;
    case 4: return Catalog::PowConSide;
    default: return -1;
    }
}

QLabel* pictureBox(int side)
{
    return MainControl<QLabel>(QStringLiteral("ImgModule_%1").arg(side));
}

// The chosen maker's picture folders: the one named in the language in use
// first, then those other languages name (a switch of language renames
// nothing on disk, and a damaged language file loses no folder).
QStringList chosenMakerFolders(int side)
{
    const QString maker = MakerNameAt(side, CurMaker(side));
    QStringList folders{ModelPictureFolder(side, maker)};
    for (const QString& name : LanguageFolderNames(side == Catalog::ModuleSide ? 541 : 542))
        if (!folders.contains(MakerFolder(side, maker) + u'/' + name))
            folders << MakerFolder(side, maker) + u'/' + name;
    return folders;
}

// The chosen maker's picture folder as it lies on disk, under whichever
// language's name; the one of the language in use when there is none yet.
QString chosenMakerFolder(int side)
{
    const QStringList folders = chosenMakerFolders(side);
    for (const QString& folder : folders)
        if (KindOf(folder) == DiskKind::Folder)
            return folder;
    return folders.first();
}

// The box keeps the size of its frame in the window's layout; the picture
// is drawn at its top-left corner at the size the frame rule gives it.
void drawAtFittedSize(QLabel* box)
{
    const QPixmap picture = box->pixmap();
    if (picture.isNull())
        return;
    const double dpiX = box->logicalDpiX();
    const double dpiY = box->logicalDpiY();
    const QSizeF natural(PixelsToTwips(picture.width(), dpiX), PixelsToTwips(picture.height(), dpiY));
    const QSizeF shown =
        FitPictureSize(natural, QSizeF(Pictures::ModelFrameWidth, Pictures::ModelFrameHeight));
    const QSize pixels(std::max(1, TwipsToPixels(shown.width(), dpiX)),
                       std::max(1, TwipsToPixels(shown.height(), dpiY)));
    box->setScaledContents(false);
    box->setPixmap(pixels == picture.size()
                       ? picture
                       : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

std::optional<AppError> ShowModelPicture(int side, const QString& path)
{
    Global::ShownModelPicturePath[std::size_t(side)].clear();
    QLabel* box = pictureBox(side);
    if (!box)
        return std::nullopt;
    // A picture that cannot be shown shows as no picture.
    const LoadedPicture shown =
        FitPictureToFrame(box, path, Pictures::ModelFrameWidth, Pictures::ModelFrameHeight);
    if (box->pixmap().isNull())
        return shown.error;
    drawAtFittedSize(box);
    box->update();
    Global::ShownModelPicturePath[std::size_t(side)] = path;
    return std::nullopt;
}

QString ModelPicturePath(int side)
{
    const QString* name = SelectedPictureFile(side);
    if (!name)
        return QString();
    // The picture folders are looked into here: what a picture copy killed
    // half-way left in them goes, whether or not the model has a picture.
    const QStringList folders = chosenMakerFolders(side);
    for (const QString& folder : folders)
        RemoveLeftOvers(folder);
    if (name->isEmpty() || !IsSafeNamePart(*name))
        return QString();
    for (const QString& folder : folders)
        if (KindOf(folder + u'/' + *name) == DiskKind::File)
            return folder + u'/' + *name;
    return chosenMakerFolder(side) + u'/' + *name;
}

bool IsViewableModelPicture(int side, const QString& path)
{
    if (path.isEmpty() || !ModelSelected(side))
        return false;
    const QString name = PathFileName(path);
    if (!IsSafeNamePart(name) || IsLink(path) || FileCheck(path).isEmpty())
        return false;
    const QString fileFolder = RealPath(PathFolder(AbsolutePath(path)));
    const QStringList folders = chosenMakerFolders(side);
    if (fileFolder.isEmpty() || std::none_of(folders.begin(), folders.end(), [&](const QString& f) {
            return RealPath(f) == fileFolder;
        }))
        return false;
    // An image by what it holds, and by the name the desktop goes by.
    std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    return QImageReader::supportedImageFormats().contains(suffix.toLower().toLatin1());
}

void ModelPictureRegister(int index)
{
    const int side = sideOfButton(index);
    if (side < 0)
        return;
    Guarded(QStringLiteral("CmdPicReg_Click"), [&] {
        if (!ModelSelected(side))
            return;
        // The model's maker folder, its file as the model was shown and its
        // picture folder, looked at now and again once a file is chosen:
        // nothing is made anew or written for a model whose file or folder
        // has gone, or been changed or replaced, meanwhile.
        const QString makerFolder = MakerFolder(side, MakerNameAt(side, CurMaker(side)));
        const SeenFolder maker{makerFolder, FolderIdentityOf(makerFolder)};
        CheckFoldersAsSeen({maker});
        if (!ChosenModelStillAsShown(side))
            return;
        const QString folder = chosenMakerFolder(side);
        MakeFolder(folder);
        if (const FolderIdentity pictures = FolderIdentityOf(folder); pictures.known)
            CheckFoldersAsSeen({maker, {folder, pictures}});
        FileRequest request;
        request.filter = Global::UiText.value(539);
        const QString chosen = ShowOpenFile(request);
        if (chosen.isEmpty())
            return; // cancelled: nothing changes
        if (!ChosenModelStillAsShown(side))
            return;

        // The reference names the copy in the picture folder (its name ends
        // in ".jpg" whatever the chosen file's type). A copy that fails
        // leaves the model without a picture: a file of the copy's name
        // already there is another model's picture, never this one's.
        QString path;
        if (!FileCheck(chosen).isEmpty()) {
            QString copy;
            if (PicCopySizeDown(chosen, folder, &copy)) {
                path = folder + u'/' + copy;
                // What this window put in the maker's folder stops no
                // delete of it.
                TakeIntoSeenTree(Global::ShownMakerTrees[std::size_t(side)], makerFolder,
                                 PathFileName(folder) + u'/' + copy);
            }
        }
        if (const std::optional<AppError> unshown = ShowModelPicture(side, path))
            ShowErrorReport(QStringLiteral("CmdPicReg_Click"), *unshown);
        if (QString* picture = SelectedPictureFile(side))
            *picture = FileCheck(path);
        Global::TabModified[3] = true;
    });
}

void ModelPictureRemove(int side)
{
    Guarded(QStringLiteral("MnuPicDelete_Click"), [&] {
        QString* picture = SelectedPictureFile(side);
        if (!picture)
            return;
        ShowModelPicture(side, QString());
        picture->clear();
        Global::TabModified[3] = true;
    });
}

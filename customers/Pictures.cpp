#include "customers/Pictures.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/TextOrder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr qint64 MaxPictureFileSize = qint64(256) * 1024 * 1024;

// Qt refuses to decode pictures of more than 128 MB of pixels, about 33
// megapixels; today's cameras take more. The limit is raised for the
// program's own picture loads only, and still bounds what a file can make
// it allocate.
constexpr int PictureAllocationLimitMB = 256;

class AllocationLimit {
  public:
    AllocationLimit() : old(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(old); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    int old;
};

// A decoded picture and the format its bytes are in ("jpeg", "png", ...).
struct DecodedPicture {
    QImage image;
    QByteArray format;
};

DecodedPicture DecodePicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const AllocationLimit limit;
    const QByteArray format = QImageReader::imageFormat(&buffer);
    QImageReader reader(&buffer);
    DecodedPicture picture{reader.read(), format};
    if (picture.image.isNull() || picture.image.width() <= 0 || picture.image.height() <= 0)
        throw AppError(481);
    return picture;
}

DecodedPicture ReadDecodedPicture(const QString& path)
{
    if (const std::optional<DiskStatus> status = StatusOf(path); status && status->size > MaxPictureFileSize)
        throw AppError(481);
    return DecodePicture(ReadFileOrThrow(path));
}

// The picture as it is stored: unchanged when it fits the box, else scaled
// in proportion into the box's top-left corner, the rest of the box white.
QImage ShrinkIntoBox(const QImage& source)
{
    const int w = source.width();
    const int h = source.height();
    const double factor = std::min(double(Pictures::BoxWidth) / w, double(Pictures::BoxHeight) / h);
    QImage out;
    QImage drawn;
    if (factor >= 1.0) {
        out = QImage(w, h, QImage::Format_RGB32);
        drawn = source;
    } else {
        out = QImage(Pictures::BoxWidth, Pictures::BoxHeight, QImage::Format_RGB32);
        const int sw = std::clamp(int(w * factor + 0.5), 1, Pictures::BoxWidth);
        const int sh = std::clamp(int(h * factor + 0.5), 1, Pictures::BoxHeight);
        drawn = source.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (out.isNull())
        throw AppError(7);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return out;
}

QByteArray EncodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image))
        throw AppError(75);
    return bytes;
}

QString CanonicalFolder(const QString& path)
{
    return RealPath(path);
}

// Copies beside one another: "site.jpg", "site_2.jpg", "site_3.jpg", ...
constexpr int MaxCopyNumber = 9999;

QString NumberedName(const QString& name, int n)
{
    if (n <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    return name.left(dot) + u'_' + QString::number(n) + name.mid(dot);
}

// Stores `jpeg` in `folder` (with closing "/") under `name`, or where
// that name is taken, the first of name_2, name_3, ... that is free, and
// gives the name it has there. Nothing is ever replaced: a name is taken
// by any entry whose name matches it without regard to letter case (the
// picture lists find a file so), and the file is made only where nothing
// is, even something made meanwhile. A file holding these very bytes (the
// same picture, stored before) is the copy itself.
QString StoreCopy(const QString& folder, const QString& name, const QByteArray& jpeg)
{
    const QList<DiskEntry> entries = ListFolder(folder, false).entries;
    for (int n = 1; n <= MaxCopyNumber; ++n) {
        const QString candidate = NumberedName(name, n);
        const auto same = [&](const DiskEntry& e) { return e.name.compare(candidate, Qt::CaseInsensitive) == 0; };
        const auto taken = std::find_if(entries.begin(), entries.end(), same);
        if (taken != entries.end()) {
            if (taken->shown && !taken->link && taken->kind == DiskKind::File) {
                const QString path = folder + taken->name;
                if (const std::optional<DiskStatus> st = StatusOf(path, false); st && st->size == jpeg.size())
                    if (ReadFileBytes(path) == jpeg)
                        return taken->name;
            }
            continue;
        }
        try {
            WriteNewFileOrThrow(folder + candidate, jpeg);
            return candidate;
        } catch (const AppError& e) {
            if (e.number != 58)
                throw;
        }
    }
    throw FileError(58, folder + name);
}

// Whether the picture file `path` (named `name`, decoded as `picture`) is
// what a copy of it would be: a JPEG that fits the box, a plain file (no
// link to somewhere else) under a name the data files hold, not hidden.
bool IsStoredAsCopy(const QString& path, const QString& name, const DecodedPicture& picture)
{
    return picture.format == "jpeg" && picture.image.width() <= Pictures::BoxWidth &&
           picture.image.height() <= Pictures::BoxHeight && !name.startsWith(u'.') &&
           HeldFileName(name) == name && KindOf(path, false) == DiskKind::File;
}

} // namespace

QString HeldFileName(const QString& name)
{
    // A name is one line of a data file and one entry of a folder, and
    // reads back from code page 932 as it was. (A lone surrogate comes out
    // of toUcs4 as U+FFFD, which the code page does not hold.)
    QString held;
    held.reserve(name.size());
    for (const char32_t code : name.toUcs4()) {
        const QString one = QString::fromUcs4(&code, 1);
        const bool kept = code >= 0x20 && code != 0x7F && code != u'\\' && AnsiCodec::holds(code) &&
                          AnsiCodec::decode(AnsiCodec::encode(one)) == one;
        held += kept ? one : QStringLiteral("_");
    }
    return held;
}

QImage ReadPicture(const QString& path)
{
    return ReadDecodedPicture(path).image;
}

LoadedPicture LoadPictureFile(const QString& path)
{
    LoadedPicture p;
    if (path.isEmpty())
        return p;
    // A folder on the way that may not be entered hides the file: that is
    // no missing picture.
    if (const DiskLookUp there = LookUp(path); there.failure != 0) {
        p.error = FileError(there.failure, there.blocked);
        return p;
    }
    if (FileCheck(path).isEmpty()) {
        p.missing = true;
        return p;
    }
    try {
        p.image = ReadPicture(path);
    } catch (const AppError& e) {
        // The message names the file; a file error already carries its path.
        p.error = e.description == AppError::standardText(e.number) ? FileError(e.number, path) : e;
    }
    return p;
}

QString PicCopyName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return HeldFileName(fileName.left(dot)) + QStringLiteral(".jpg");
}

QString PictureFileName(const QString& folder, const QString& name, std::optional<AppError>* unknown)
{
    if (name.isEmpty() || name.startsWith(u'.'))
        return QString();
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const DiskLookUp there = LookUp(base + name);
    if (there.kind == DiskKind::File)
        return name;
    const auto cannotTell = [&](int number, const QString& blocked) {
        if (unknown && !*unknown)
            *unknown = FileError(number, blocked);
        return QString();
    };
    if (there.failure != 0)
        return cannotTell(there.failure, there.blocked);
    // Files and links to files, as the lists show their names (a look-up,
    // not a list: names left out were told of where the folder is listed).
    const FolderListing listing = ListFolder(folder);
    QStringList matches;
    for (const DiskEntry& e : listing.entries)
        if (e.shown && !e.name.startsWith(u'.') && e.isFile() &&
            e.name.compare(name, Qt::CaseInsensitive) == 0)
            matches << e.name;
    if (!matches.isEmpty()) {
        SortNamesAsListed(matches);
        return matches.first();
    }
    // A folder that may be entered but not read may hold the name in
    // another letter case.
    if (!listing.opened && listing.failure != 76)
        return cannotTell(listing.failure, folder);
    return QString();
}

bool PicCopySizeDown(const QString& source, const QString& folder, QString* copyName)
{
    if (copyName)
        copyName->clear();
    const QString name = FileCheck(source);
    if (name.isEmpty())
        return false;
    try {
        QString target = folder;
        if (!target.endsWith(u'/'))
            target += u'/';
        const QString copy = PicCopyName(name);
        if (copy.isEmpty())
            throw AppError(5);

        // Decode first: nothing is written for a file that is no picture. A
        // path read from an old file may name anything, so no file larger
        // than any picture is read whole.
        const DecodedPicture picture = ReadDecodedPicture(source);

        // A picture chosen from the very folder its copy would go into and
        // already stored as a copy is (a JPEG within the box, a plain file
        // under a name the data files hold) is that copy: it is used where
        // it lies, and nothing is renamed or written beside it.
        const QString sourceFolder = CanonicalFolder(PathFolder(AbsolutePath(source)));
        if (!sourceFolder.isEmpty() && sourceFolder == CanonicalFolder(target) &&
            IsStoredAsCopy(source, name, picture)) {
            if (copyName)
                *copyName = name;
            return true;
        }

        // Any other picture, one of that folder too, is copied once; the
        // source stays as it is.
        const QString stored = StoreCopy(target, copy, EncodeJpeg(ShrinkIntoBox(picture.image)));
        if (copyName)
            *copyName = stored;
        // The user finds the picture under the name the program gave it.
        if (copy != name.left(name.lastIndexOf(u'.')) + QStringLiteral(".jpg"))
            MsgBox(Global::UiText.value(UiPictureRenamed) + QStringLiteral("\r\n\r\n") + stored,
                   vbOKOnly | vbInformation);
        return true;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ShowErrorReport(QStringLiteral("PicCopySizeDown"), ToAppError(std::current_exception()), true);
        return false;
    }
}

QSizeF FitPictureSize(QSizeF natural, QSizeF frame)
{
    if (natural.width() <= 0 || natural.height() <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return natural;
    const double rw = natural.width() / frame.width();
    const double rh = natural.height() / frame.height();
    double ratio = rh >= rw ? rh : rw;
    if (ratio < 1.0)
        ratio = 1.0;
    return QSizeF(float(natural.width() / ratio), float(natural.height() / ratio));
}

int TwipsToPixels(double twips, double dpi)
{
    return qRound(twips * dpi / Pictures::TwipsPerInch);
}

double PixelsToTwips(double pixels, double dpi)
{
    return pixels * Pictures::TwipsPerInch / dpi;
}

LoadedPicture FitPictureToFrame(QLabel* box, const QString& path, int frameWidth, int frameHeight)
{
    if (!box)
        return LoadedPicture{};
    const double dpiX = box->logicalDpiX();
    const double dpiY = box->logicalDpiY();
    box->hide();
    box->clear();
    box->resize(TwipsToPixels(frameWidth, dpiX), TwipsToPixels(frameHeight, dpiY));
    LoadedPicture loaded = LoadPictureFile(path);
    if (!loaded.image.isNull()) {
        const QImage& image = loaded.image;
        const QSizeF natural(PixelsToTwips(image.width(), dpiX), PixelsToTwips(image.height(), dpiY));
        const QSizeF shown = FitPictureSize(natural, QSizeF(frameWidth, frameHeight));
        box->setScaledContents(true);
        box->setPixmap(QPixmap::fromImage(image));
        box->resize(std::max(1, TwipsToPixels(shown.width(), dpiX)),
                    std::max(1, TwipsToPixels(shown.height(), dpiY)));
    }
    box->show();
    return loaded;
}

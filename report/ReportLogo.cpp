/*
 * Supplies the report's logo: a 150 by 30 picture drawn in code, or a picture file whose path is
 * kept under the system key's Logo value. LoadStoredLogo falls back to the drawn logo when the
 * stored file does not load, and ReportLogo keeps only its image. ChooseLogoFile loads a file
 * before storing its path, and treats an empty or unchecked path as a return to the built-in logo.
 */
#include "report/ReportLogo.h"

#include "common/FileHelpers.h"
#include "customers/Pictures.h"
#include "platform/Registry.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QString kLogoValue = QStringLiteral("Logo");

} // namespace

QImage BuiltInLogo()
{
    // 150 by 30 pixels, matching the box used by LogoSizeTwips, so the built-in logo is shown
    // unscaled.
    QImage image(150, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sun over a module: a disc and a few rays, then the program's name.
    const QColor sun(0xF5, 0xA6, 0x23);
    const QColor panel(0x1F, 0x4E, 0x8C);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(15, 15), 7, 7);
    p.setPen(QPen(sun, 2, Qt::SolidLine, Qt::RoundCap));
    // Eight rays at 45° steps, each running from radius 9.5 to 13 around the disc's centre at (15,
    // 15).
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4;
        p.drawLine(QPointF(15 + 9.5 * std::cos(a), 15 + 9.5 * std::sin(a)),
                   QPointF(15 + 13 * std::cos(a), 15 + 13 * std::sin(a)));
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(panel);
    p.drawText(QRectF(34, 0, 114, 27), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Heliodex"));
    p.fillRect(QRectF(34, 26, 112, 2), sun);
    return image;
}

QSizeF LogoSizeTwips(const QImage& picture)
{
    // A 300 by 30 pixel picture is 4500 by 450 twips; it is wider than the 2250 by 450 box, so it
    // is scaled to 2250 by 225.
    constexpr double kTwipsPerPixel = 15;
    const QSizeF box(150 * kTwipsPerPixel, 30 * kTwipsPerPixel);
    const QSizeF size(picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel);
    if (size.isEmpty() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    return size.scaled(box, Qt::KeepAspectRatio);
}

QString StoredLogoPath()
{
    return RegStrGet(RegKeySystem, kLogoValue);
}

QImage ReportLogo()
{
    return LoadStoredLogo().image;
}

StoredLogo LoadStoredLogo()
{
    // A spoilt file shows the built-in logo; it stays stored until the user
    // chooses or removes a logo.
    LoadedPicture loaded = LoadPictureFile(StoredLogoPath());
    // The stored path is left as it is; the loader's error, if any, is passed on alongside the
    // built-in picture.
    if (loaded.image.isNull())
        return StoredLogo{BuiltInLogo(), std::move(loaded.error)};
    return StoredLogo{std::move(loaded.image), std::nullopt};
}

LogoChoice ChooseLogoFile(const QString& path)
{
    LogoChoice c;
    // An empty path, or one FileCheck rejects, stores an empty Logo; error 75 is returned when
    // that cannot be stored.
    if (path.isEmpty() || FileCheck(path).isEmpty()) {
        if (!RemoveLogo()) {
            c.error = AppError(75);
            return c;
        }
        c.kind = LogoChoice::BuiltIn;
        c.image = BuiltInLogo();
        return c;
    }
    LoadedPicture loaded = LoadPictureFile(path);
    // Nothing is stored until the picture loads; without an error from the loader, error 53 naming
    // the path is given.
    if (loaded.image.isNull()) {
        c.error = loaded.error.value_or(FileError(53, path));
        return c;
    }
    c.image = std::move(loaded.image);
    // When storing fails, the loaded image is dropped and kind stays Unchanged, so the caller
    // keeps the logo it had.
    if (!RegStrSet(RegKeySystem, kLogoValue, path)) {
        c.image = QImage();
        c.error = AppError(75);
        return c;
    }
    c.kind = LogoChoice::Chosen;
    return c;
}

bool RemoveLogo()
{
    return RegStrSet(RegKeySystem, kLogoValue, QString());
}

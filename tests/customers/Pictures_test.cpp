// The shrunken picture copies and the fitting of stored pictures into their
// frames.
#include "customers/Pictures.h"
#include "common/AppGlobals.h"
#include "customers/support/CustomerFixture.h"
#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QColor Red(200, 30, 30);

void MakePicture(const QString& path, int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Red);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// JPEG is lossy: colours are compared with a margin.
bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

using CustomerFixture::Bytes;
using CustomerFixture::Put;

class PicturesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestEnv::loadUiText();
        source = env.root() + "/source";
        target = env.root() + "/target";
        QDir().mkpath(source);
        QDir().mkpath(target);
    }
    TestEnv env;
    QString source, target;
};

} // namespace

TEST_F(PicturesTest, CopiesAreShrunkIntoTheBoxAndNeverEnlarged)
{
    const struct {
        int w, h;
        QSize copy;
        QPoint picture; // a point the picture covers
        QPoint band;    // a point of the white band, (-1, -1) for none
    } cases[] = {
        {1600, 1200, {640, 480}, {639, 479}, {-1, -1}},
        {960, 320, {640, 480}, {320, 200}, {320, 230}}, // 640 x 213 at the top
        {320, 960, {640, 480}, {150, 240}, {170, 240}}, // 160 x 480 at the left
        {500, 400, {500, 400}, {499, 399}, {-1, -1}},
        {640, 480, {640, 480}, {639, 479}, {-1, -1}},
        {2000, 10, {640, 480}, {320, 1}, {320, 20}},
    };
    for (const auto& k : cases) {
        const QString name = QString("p%1x%2.png").arg(k.w).arg(k.h);
        MakePicture(source + "/" + name, k.w, k.h, "PNG");
        QString copyName;
        ASSERT_TRUE(PicCopySizeDown(source + "/" + name, target, &copyName)) << name.toStdString();
        EXPECT_EQ(copyName, QString(name).replace(".png", ".jpg"));
        QImage copy(target + "/" + copyName, "JPEG");
        ASSERT_FALSE(copy.isNull()) << "not a JPEG: " << name.toStdString();
        EXPECT_EQ(copy.size(), k.copy) << name.toStdString();
        EXPECT_TRUE(Near(copy.pixelColor(k.picture), Red)) << name.toStdString();
        if (k.band.x() >= 0) {
            EXPECT_TRUE(Near(copy.pixelColor(k.band), Qt::white)) << name.toStdString();
        }
    }
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}

TEST_F(PicturesTest, CopyNames)
{
    const struct {
        const char* name;
        const char* format;
        const char* copy; // nullptr: refused with the report
    } cases[] = {
        {"Photo.JPG", "JPEG", "Photo.jpg"},        {"plan.bmp", "BMP", "plan.jpg"},
        {"site.2024.png", "PNG", "site.2024.jpg"}, {"two..png", "PNG", "two..jpg"},
        {"屋根.jpeg", "JPEG", "屋根.jpg"},         {"nodot", "PNG", nullptr},
    };
    for (const auto& k : cases) {
        const QString path = source + "/" + QString::fromUtf8(k.name);
        MakePicture(path, 100, 50, k.format);
        env.dialogs->log.clear();
        QString copyName = "stale";
        const bool ok = PicCopySizeDown(path, target + "/", &copyName);
        if (!k.copy) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(copyName, "");
            ASSERT_EQ(env.dialogs->log.size(), 1);
            EXPECT_EQ(env.dialogs->log[0].title, "PicCopySizeDown");
            EXPECT_EQ(env.dialogs->log[0].message.icon, vbExclamation);
            continue;
        }
        EXPECT_TRUE(ok) << k.name;
        EXPECT_EQ(copyName, QString::fromUtf8(k.copy));
        EXPECT_EQ(QImage(target + "/" + copyName).size(), QSize(100, 50)) << k.name;
        EXPECT_TRUE(QFile::exists(path)) << "the source stays where it was";
    }
    EXPECT_EQ(PicCopyName("a.b.c"), "a.b.jpg");
    EXPECT_EQ(PicCopyName("none"), "");
}

// A picture chosen from the folder its copy would go into: one that is
// already stored as a copy would be is used where it lies; any other is
// copied once beside it. Nothing is renamed, nothing is left behind.
TEST_F(PicturesTest, APictureFromItsOwnFolderIsUsedWhereItIsOrCopiedOnce)
{
    MakePicture(target + "/IMG_0001.jpg", 640, 480, "JPEG");
    MakePicture(target + "/small.JPG", 200, 100, "JPEG");
    MakePicture(target + "/big.jpg", 1600, 1200, "JPEG");
    MakePicture(target + "/plan.png", 50, 40, "PNG");
    MakePicture(target + "/fake.jpg", 60, 40, "PNG"); // a PNG under a JPEG name
    MakePicture(env.root() + "/elsewhere.jpg", 30, 20, "JPEG");
    ASSERT_TRUE(QFile::link(env.root() + "/elsewhere.jpg", target + "/link.jpg"));
    QMap<QString, QByteArray> before;
    for (const QString& name : QDir(target).entryList(QDir::Files))
        before.insert(name, Bytes(target + "/" + name));

    const struct {
        const char* chosen;
        const char* copy;
        QSize size;
    } cases[] = {
        {"IMG_0001.jpg", "IMG_0001.jpg", {640, 480}}, // a stored copy: itself
        {"small.JPG", "small.JPG", {200, 100}},
        {"big.jpg", "big_2.jpg", {640, 480}}, // shrunk once, beside it
        {"big.jpg", "big_2.jpg", {640, 480}}, // again: the same copy
        {"plan.png", "plan.jpg", {50, 40}},
        {"fake.jpg", "fake_2.jpg", {60, 40}},
        {"link.jpg", "link_2.jpg", {30, 20}}, // a link is no file of the folder
    };
    for (const auto& k : cases) {
        for (const QString& folder : {target, target + "/"}) {
            QString copyName;
            ASSERT_TRUE(PicCopySizeDown(target + "/" + k.chosen, folder, &copyName)) << k.chosen;
            EXPECT_EQ(copyName, k.copy) << k.chosen;
            EXPECT_EQ(QImage(target + "/" + copyName).size(), k.size) << k.chosen;
        }
    }
    EXPECT_EQ(QDir(target).entryList(QDir::Files),
              (QStringList{"big.jpg", "big_2.jpg", "fake.jpg", "fake_2.jpg", "IMG_0001.jpg", "link.jpg",
                           "link_2.jpg", "plan.jpg", "plan.png", "small.JPG"}));
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(Bytes(target + "/" + it.key()), it.value()) << it.key().toStdString() << " stays as it was";
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}

// A copy never replaces what the folder holds: a name taken in any letter
// case, by a file, a folder or a link, sends it to the next free name; a
// file with the copy's very bytes is the copy itself.
TEST_F(PicturesTest, ACopyNeverReplacesAnythingOfItsName)
{
    QDir().mkpath(source + "/a");
    QDir().mkpath(source + "/b");
    MakePicture(source + "/a/site.png", 64, 48, "PNG");
    MakePicture(source + "/b/site.jpg", 80, 60, "JPEG");
    MakePicture(source + "/b/IMG_0001.JPG", 90, 30, "JPEG");
    MakePicture(source + "/a/img_0001.jpg", 30, 90, "JPEG");
    QDir().mkpath(target + "/plan.jpg");
    Put(env.root() + "/elsewhere.jpg", "not ours");
    ASSERT_TRUE(QFile::link(env.root() + "/elsewhere.jpg", target + "/roof.jpg"));
    MakePicture(source + "/a/plan.bmp", 20, 20, "BMP");
    MakePicture(source + "/a/roof.png", 20, 20, "PNG");

    const struct {
        const char* source;
        const char* copy;
        QSize size;
    } cases[] = {
        {"a/site.png", "site.jpg", {64, 48}},           {"b/site.jpg", "site_2.jpg", {80, 60}},
        {"a/site.png", "site.jpg", {64, 48}},           {"b/IMG_0001.JPG", "IMG_0001.jpg", {90, 30}},
        {"a/img_0001.jpg", "img_0001_2.jpg", {30, 90}}, {"a/plan.bmp", "plan_2.jpg", {20, 20}},
        {"a/roof.png", "roof_2.jpg", {20, 20}},         {"b/site.jpg", "site_2.jpg", {80, 60}},
    };
    QMap<QString, QByteArray> stored;
    for (const auto& k : cases) {
        QString copyName;
        ASSERT_TRUE(PicCopySizeDown(source + "/" + k.source, target, &copyName)) << k.source;
        EXPECT_EQ(copyName, k.copy) << k.source;
        EXPECT_EQ(QImage(target + "/" + copyName).size(), k.size) << k.source;
        stored.insert(copyName, Bytes(target + "/" + copyName));
        for (auto it = stored.begin(); it != stored.end(); ++it)
            EXPECT_EQ(Bytes(target + "/" + it.key()), it.value()) << it.key().toStdString() << " after " << k.source;
    }
    EXPECT_EQ(QDir(target).entryList(QDir::Files),
              (QStringList{"IMG_0001.jpg", "img_0001_2.jpg", "plan_2.jpg", "roof.jpg", "roof_2.jpg", "site.jpg",
                           "site_2.jpg"}));
    EXPECT_TRUE(QFileInfo(target + "/plan.jpg").isDir());
    EXPECT_EQ(Bytes(env.root() + "/elsewhere.jpg"), "not ours");
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}

TEST_F(PicturesTest, NamesTheDataFilesCannotHoldAreReplacedVisibly)
{
    const struct {
        const char* name;
        const char* held;
    } cases[] = {
        {"Müller", "M_ller"},
        {"Crème brûlée", "Cr_me br_l_e"},
        {"屋根 東面（１）", "屋根 東面（１）"},
        {"a\\b", "a_b"},
        {"line\nbreak\tand\rmore", "line_break_and_more"},
        {"smile😀", "smile_"},
        {"plain-name_2.x", "plain-name_2.x"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(HeldFileName(QString::fromUtf8(k.name)), QString::fromUtf8(k.held)) << k.name;
    EXPECT_EQ(HeldFileName(QString(QChar(0xD800)) + "x"), "_x") << "a lone surrogate";

    // The copy is named so, and the user is told the name it got (taken
    // names moving it on as ever).
    EXPECT_EQ(PicCopyName(QString::fromUtf8("Müller.png")), "M_ller.jpg");
    Put(target + "/M_ller.jpg", "another picture");
    MakePicture(source + QString::fromUtf8("/Müller.png"), 40, 30, "PNG");
    QString copyName;
    ASSERT_TRUE(PicCopySizeDown(source + QString::fromUtf8("/Müller.png"), target, &copyName));
    EXPECT_EQ(copyName, "M_ller_2.jpg");
    EXPECT_EQ(QImage(target + "/M_ller_2.jpg").size(), QSize(40, 30));
    ASSERT_EQ(env.dialogs->log.size(), 1);
    EXPECT_EQ(env.dialogs->log[0].message.text, Global::UiText.value(995) + "\r\n\r\nM_ller_2.jpg");
    EXPECT_EQ(env.dialogs->log[0].message.icon, vbInformation);
}

TEST_F(PicturesTest, FailuresWriteAndRenameNothing)
{
    // Missing source: false without a message.
    EXPECT_FALSE(PicCopySizeDown(source + "/missing.jpg", target));
    EXPECT_TRUE(env.dialogs->log.isEmpty());

    // No picture at all, even inside the target folder: reported, and the
    // file keeps its name.
    QFile text(target + "/notes.jpg");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QString copyName = "stale";
    EXPECT_FALSE(PicCopySizeDown(target + "/notes.jpg", target, &copyName));
    EXPECT_EQ(copyName, "");
    EXPECT_TRUE(QFile::exists(target + "/notes.jpg"));
    EXPECT_FALSE(QFile::exists(target + "/_notes.jpg"));
    ASSERT_EQ(env.dialogs->log.size(), 1);
    EXPECT_EQ(env.dialogs->log[0].message.text, "ERROR No:481 Invalid picture");

    // A target folder that does not exist: the copy cannot be written.
    MakePicture(source + "/c.png", 10, 10, "PNG");
    EXPECT_FALSE(PicCopySizeDown(source + "/c.png", env.root() + "/nowhere"));
    ASSERT_EQ(env.dialogs->log.size(), 2);
    EXPECT_EQ(env.dialogs->log[1].message.text, "ERROR No:76 Path not found: " + env.root() + "/nowhere");
    EXPECT_EQ(env.dialogs->log[1].message.icon, vbExclamation);
}

TEST(FitPicture, ShrinksInProportionAndNeverEnlarges)
{
    const struct {
        QSizeF natural, frame, shown;
    } cases[] = {
        {{9600, 7200}, {3200, 2400}, {3200, 2400}}, // ratio 3
        {{9600, 7200}, {4800, 3600}, {4800, 3600}}, // ratio 2
        {{7200, 9600}, {3200, 2400}, {1800, 2400}}, // portrait: ratio 4
        {{1500, 1000}, {3200, 2400}, {1500, 1000}}, // smaller: natural size
        {{6400, 1000}, {3200, 2400}, {3200, 500}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(FitPictureSize(k.natural, k.frame), k.shown)
            << k.natural.width() << "x" << k.natural.height();
    EXPECT_EQ(TwipsToPixels(3200, 96), 213);
    EXPECT_EQ(TwipsToPixels(1440, 120), 120);
    EXPECT_DOUBLE_EQ(PixelsToTwips(640, 96), 9600);
}

TEST(FitPicture, ShowsTheFileInTheBox)
{
    TestEnv env;
    QLabel box;
    box.move(10, 74);
    const double dpi = box.logicalDpiX();
    const QSize frame(TwipsToPixels(3200, dpi), TwipsToPixels(2400, box.logicalDpiY()));

    FitPictureToFrame(&box, QString(), 3200, 2400);
    EXPECT_FALSE(box.isHidden());
    EXPECT_EQ(box.size(), frame);
    EXPECT_TRUE(box.pixmap().isNull());

    const QString path = env.root() + "/big.jpg";
    MakePicture(path, 640, 480, "JPEG");
    FitPictureToFrame(&box, path, 3200, 2400);
    EXPECT_FALSE(box.isHidden());
    EXPECT_FALSE(box.pixmap().isNull());
    EXPECT_TRUE(box.hasScaledContents());
    const QSizeF shown = FitPictureSize({PixelsToTwips(640, dpi), PixelsToTwips(480, dpi)}, {3200, 2400});
    EXPECT_EQ(box.size(), QSize(TwipsToPixels(shown.width(), dpi), TwipsToPixels(shown.height(), dpi)));
    EXPECT_EQ(box.pos(), QPoint(10, 74)) << "the box keeps its place";

    // A removed file: an empty box of frame size, told as missing.
    QFile::remove(path);
    EXPECT_TRUE(FitPictureToFrame(&box, path, 3200, 2400).missing);
    EXPECT_EQ(box.size(), frame);
    EXPECT_TRUE(box.pixmap().isNull());

    // A file that is no picture: the error, naming the file, goes to the
    // caller; the box is shown empty at frame size.
    QFile bad(env.root() + "/bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("text");
    bad.close();
    const LoadedPicture loaded = FitPictureToFrame(&box, bad.fileName(), 4800, 3600);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->number, 481);
    EXPECT_EQ(loaded.error->description, "Invalid picture: " + bad.fileName());
    EXPECT_FALSE(loaded.missing);
    EXPECT_FALSE(box.isHidden());
    EXPECT_TRUE(box.pixmap().isNull());
    EXPECT_EQ(box.size(), QSize(TwipsToPixels(4800, dpi), TwipsToPixels(3600, box.logicalDpiY())));
}

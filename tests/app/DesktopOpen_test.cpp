// Every open of the program -- the customer's and the catalogue's documents
// folders, the download page, the model picture's viewer -- goes through the
// desktop opener, and each reports an opener that is missing or fails in
// plain words of the language in use, never as a file-access error and
// never not at all, however long the opener takes; the window answers
// meanwhile.
#include "app/MainWindowEnv.h"
#include "app/ToolsMenu.h"
#include "common/FileHelpers.h"
#include "common/SystemHelpers.h"
#include "customers/CatalogCommands.h"
#include "platform/FlexGrid.h"
#include "support/StandInOpener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main window over the fixture data folder, a customer chosen.
struct OpenWorld {
    MainWindowEnv w;
    FrmMain* f = nullptr;

    explicit OpenWorld(const QString& language = QStringLiteral("1"))
    {
        for (const char* side : {"MODULE_DATA", "POWER_CONDITIONER_DATA"})
            FolCopy(QStringLiteral(HX_FIXTURES "/catalog/data/") + QLatin1String(side),
                    w.env.dataFolder() + u'/' + QLatin1String(side), true);
        FolCopy(QStringLiteral(HX_FIXTURES "/customer/input/USER_DATA"),
                w.env.dataFolder() + QStringLiteral("/USER_DATA"), true);
        Global::DataFolder = w.env.dataFolder();
        f = &w.load(language);
        choose(QStringLiteral("MfgUserList"));
    }
    void choose(const QString& grid)
    {
        auto* g = f->control<FlexGrid>(grid);
        ASSERT_TRUE(g);
        g->setRow(1);
        emit g->Click();
    }
    void clickDocumentsFolder() { f->control<QPushButton>(QStringLiteral("CmdBtn_11"))->click(); }
    QString customerDocuments() const
    {
        return w.env.dataFolder() + QStringLiteral("/USER_DATA/A001_山田商店/") + Global::UiText.value(520);
    }
    QStringList boxes() const { return Boxes(*w.env.dialogs); }
};

} // namespace

TEST(DesktopOpen, EveryOpenStartsTheOpenerAndReportsItsFailure)
{
    OpenWorld world;
    MainWindowEnv& w = world.w;
    FrmMain& f = *world.f;
    const QString picture = w.env.root() + QStringLiteral("/module.jpg");
    {
        QFile p(picture);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("jpg");
    }
    world.choose(QStringLiteral("MfgMakerList_0"));
    const QString customerDocs =
        w.env.dataFolder() + QStringLiteral("/USER_DATA/A001_山田商店/") + Global::UiText.value(520);
    const QString makerDocs =
        w.env.dataFolder() + QStringLiteral("/MODULE_DATA/Alpha Solar/") + Global::UiText.value(535);

    struct Open {
        const char* name;
        QString target;
        std::function<void()> act;
    };
    const Open opens[] = {
        {"customer's documents folder", customerDocs,
         [&] { f.control<QPushButton>(QStringLiteral("CmdBtn_11"))->click(); }},
        {"catalogue's documents folder", makerDocs, [] { CatalogCommand_Click(17); }},
        {"download page", DownloadPageAddress, [] { MnuUpdateInternet_Click(); }},
        {"picture viewer", picture, [&] { RunSubSystem(&f, picture, QString()); }},
    };
    struct Opener {
        const char* name;
        QByteArray tail; // empty: none installed
        const char* why;
    };
    const Opener openers[] = {
        {"exits 0", "exit 0", nullptr},
        {"fails", "exit 4", "Exit status: 4"},
        {"missing", {}, "No desktop opener is installed."},
    };
    for (const Opener& o : openers) {
        StandInOpener opener;
        if (o.tail.isEmpty())
            opener.useMissing();
        else
            opener.use(QStringLiteral("opener"), o.tail);
        for (const Open& open : opens) {
            SCOPED_TRACE(testing::Message() << o.name << ", " << open.name);
            w.env.dialogs->log.clear();
            QFile::remove(opener.log());
            open.act();
            ASSERT_TRUE(opener.waitForOpeners());
            if (!o.tail.isEmpty()) {
                EXPECT_EQ(opener.calls(), QStringList{open.target});
            }
            if (!o.why) {
                EXPECT_EQ(Boxes(*w.env.dialogs), QStringList());
                continue;
            }
            ASSERT_EQ(w.env.dialogs->log.size(), 1) << Boxes(*w.env.dialogs).join(u'\n').toStdString();
            const QString text = w.env.dialogs->log[0].message.text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("This could not be opened:\n\n") + open.target +
                                        QStringLiteral("\n\n")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(o.why))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("ERROR"))) << text.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(customerDocs).isDir());
    EXPECT_TRUE(QFileInfo(makerDocs).isDir());
}

// Openers as slow as on a desktop without a file manager or browser: one
// that fails after 5 s gets its box when it ends, while the window goes on
// answering clicks; one that keeps running 10 s (it waits for the viewer it
// started) and then ends well gets none.
TEST(DesktopOpen, ASlowOpenerIsWatchedToItsEndWhileTheWindowAnswers)
{
    OpenWorld world;
    FrmMain& f = *world.f;
    f.show();
    StandInOpener opener;
    const QString failing = opener.use(QStringLiteral("failing-late"), "sleep 5\nexit 3");
    QElapsedTimer t;
    t.start();
    world.clickDocumentsFolder();
    opener.use(QStringLiteral("viewer-for-a-while"), "sleep 10\nexit 0");
    MnuUpdateInternet_Click();
    EXPECT_LT(t.elapsed(), 3000) << "the clicks returned before their openers ended";
    EXPECT_EQ(DesktopOpenersRunning(), 2);

    // A click on another tab is answered at once, not after the opener.
    QTabBar* tabs = f.SSTab->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QTest::qWait(200);
    EXPECT_EQ(f.SSTab->currentIndex(), 3);
    EXPECT_TRUE(world.boxes().isEmpty());
    EXPECT_EQ(DesktopOpenersRunning(), 2);

    ASSERT_TRUE(opener.waitUntil([&] { return !world.boxes().isEmpty(); }, 60));
    EXPECT_GE(t.elapsed(), 4500);
    EXPECT_EQ(world.boxes(), QStringList{QStringLiteral("Heliodex|This could not be opened:\n\n") +
                                         world.customerDocuments() +
                                         QStringLiteral("\n\nThe desktop opener reported a failure. Exit status: 3 (") +
                                         failing +
                                         QStringLiteral(")\nNo program to open it with was found: install a file "
                                                        "manager for folders and a web browser for web pages.")})
        << world.boxes().join(u'\n').toStdString();
    ASSERT_TRUE(opener.waitForOpeners(60));
    EXPECT_GE(t.elapsed(), 9500);
    EXPECT_EQ(world.boxes().size(), 1) << "the viewer that ran on and ended well is no failure";
}

TEST(DesktopOpen, TheFailureIsShownInTheLanguageInUse)
{
    OpenWorld world(QStringLiteral("81"));
    StandInOpener opener;
    const QString missing = opener.useMissing();
    world.clickDocumentsFolder();
    ASSERT_TRUE(opener.waitForOpeners());
    const QStringList shown = world.boxes();
    ASSERT_EQ(shown.size(), 1);
    // The customer's documents folder is the one it has, whichever
    // language named it.
    EXPECT_EQ(shown[0], QStringLiteral("Heliodex|次を開けませんでした:\n\n") + world.w.env.dataFolder() +
                            QStringLiteral("/USER_DATA/A001_山田商店/Documents") +
                            QStringLiteral("\n\nデスクトップでファイルを開くプログラムがインストールされていません。"
                                           "パッケージ xdg-utils に含まれています。フォルダを開くにはファイルマネー"
                                           "ジャ、Webページを開くにはWebブラウザも必要です。探したプログラム: ") +
                            missing)
        << shown[0].toStdString();
}

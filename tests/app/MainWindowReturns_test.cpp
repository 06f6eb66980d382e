// The main window comes back exactly where it stood, frame and contents as
// the X server has them, after every window that hides it: the report
// (Report..., Back), the array configuration (Save, Cancel and its close
// box) and the data-folder choice (Cancel), three times each, in English and
// in Japanese. The program starts as main() starts it, so the window takes
// its own size and place on a 1366 x 768 screen. Only a window manager that
// frames windows places a window shown again, so the test runs itself once
// more under Xvfb with openbox; where they cannot be started it is skipped,
// saying so. With HX_SCREENS_DIR set, the screen is saved there before and
// after the round trips (main-window-start-<en|ja>.png, -back-).
#include "ProgramStartEnv.h"

#include "app/FrmPass.h"
#include "catalog/ArraySet.h"
#include "catalog/FrmArraySet.h"
#include "platform/FlexGrid.h"
#include "report/FrmReport.h"
#include "report/ReportEntry.h"
#include "support/WindowSystem.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class MainWindowReturns : public ::testing::TestWithParam<const char*> {
  protected:
    bool english() const { return QByteArray(GetParam()) == "1"; }
};

#if HX_HAVE_XCB

using Program = QuietCustomerProgram;

// The whole screen, when screenshots are asked for.
void Shoot(const QString& name)
{
    const QString dir = qEnvironmentVariable("HX_SCREENS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_TRUE(screen->grabWindow(0).save(dir + u'/' + name + QStringLiteral(".png")));
}

// Waits until `w` stands shown where `where` says, or reports where it went.
void ExpectBack(QWidget* w, const ServerPlace& where, const char* after)
{
    const ServerPlace now = SettledOnServer(w, [&](const ServerPlace& p) { return p == where; });
    EXPECT_TRUE(now == where) << "after " << after << ": " << DescribePlace(now) << "; before: " << DescribePlace(where);
}

// Waits until `w` is shown by the window manager and `main` is not.
void ExpectInFront(QWidget* w, QWidget* main, const char* what)
{
    const ServerPlace shown = SettledOnServer(w, [](const ServerPlace&) { return true; });
    EXPECT_TRUE(shown.viewable && shown.framed) << what << ": " << DescribePlace(shown);
    EXPECT_TRUE(PollUntil([&] { return !PlaceOnServer(main).viewable; }))
        << "the main window stays shown over " << what;
}

#endif

} // namespace

TEST_P(MainWindowReturns, StandsWhereItStoodAfterEveryWindowThatHidesIt)
{
    if (!RunsUnderWindowManager())
        return;
#if HX_HAVE_XCB
    const QString lang = english() ? QStringLiteral("en") : QStringLiteral("ja");
    Program program(QString::fromLatin1(GetParam()));
    FrmMain* main = program.startProgram();
    ASSERT_NE(main, nullptr);

    // Its own place: the top left corner of the screen, its frame whole on
    // the screen.
    const QRect screen = main->screen()->availableGeometry();
    const ServerPlace before =
        SettledOnServer(main, [&](const ServerPlace& p) { return p.frame.topLeft() == screen.topLeft(); });
    ASSERT_TRUE(before.viewable && before.framed) << DescribePlace(before);
    EXPECT_EQ(before.frame.topLeft(), screen.topLeft()) << DescribePlace(before);
    EXPECT_TRUE(screen.contains(before.frame)) << DescribePlace(before) << " on a screen of "
                                               << screen.width() << " x " << screen.height();
    Shoot(QStringLiteral("main-window-start-") + lang);
    EXPECT_EQ(Boxes(*program.env.dialogs), QStringList());

    // The customer with its first history, and its measurement ticked on
    // the measurement-data tab.
    auto* customers = program.control<FlexGrid>(QStringLiteral("MfgUserList"));
    ASSERT_NE(customers, nullptr);
    ASSERT_GE(customers->Rows(), 2);
    customers->setRow(1);
    emit customers->Click();
    auto* tabs = program.control<QTabWidget>(QStringLiteral("SSTab"));
    tabs->setCurrentIndex(1);
    ASSERT_EQ(tabs->currentIndex(), 1) << Boxes(*program.env.dialogs).join(u'\n').toStdString();
    auto* measurements = program.control<FlexGrid>(QStringLiteral("MfgMeasList"));
    ASSERT_GE(measurements->Rows(), 3); // the header, the totals, a measurement
    measurements->setTick(2, true);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        program.control<QPushButton>(QStringLiteral("CmdReportMake"))->click();
        FrmReport* report = FrmReportWindow();
        ASSERT_NE(report, nullptr) << Boxes(*program.env.dialogs).join(u'\n').toStdString();
        ExpectInFront(report, main, "the report window");
        auto* back = report->findChild<QPushButton*>(QStringLiteral("CmdBack"));
        ASSERT_NE(back, nullptr);
        back->click();
        ExpectBack(main, before, "Report..., Back");
    }

    // The array configuration of the chosen customer.
    tabs->setCurrentIndex(0);
    ASSERT_EQ(tabs->currentIndex(), 0);
    auto* arraySet = qobject_cast<FrmArraySet*>(ArraySetForm());
    ASSERT_NE(arraySet, nullptr);
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Save", [&] { arraySet->CmdBtn[0]->click(); }},
        {"Cancel", [&] { arraySet->CmdBtn[1]->click(); }},
        {"close box", [&] { CloseBoxClick(arraySet); }},
    };
    for (const auto& way : ways) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            program.control<QPushButton>(QStringLiteral("CmdBtn_10"))->click();
            ExpectInFront(arraySet, main, "the array configuration");
            way.leave();
            ExpectBack(main, before, (std::string("the array configuration's ") + way.name).c_str());
        }
    }

    // The data-folder choice, left by its cancel button.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        program.control<QAction>(QStringLiteral("MnuSaveFolderSel"))->trigger();
        QWidget* pass = Global::PassForm;
        ASSERT_NE(pass, nullptr);
        ExpectInFront(pass, main, "the password window");
        auto* cancel = pass->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        ExpectBack(main, before, "the data-folder choice's Cancel");
    }
    Shoot(QStringLiteral("main-window-back-") + lang);
    EXPECT_EQ(Boxes(*program.env.dialogs), QStringList());
#endif
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowReturns, ::testing::Values("1", "81"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QByteArray(info.param) == "1" ? "English" : "Japanese");
                         });

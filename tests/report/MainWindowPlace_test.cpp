// The main window comes back where the user last put it, frame and contents
// as the X server has them, after the report window (Report... then Back)
// and after any other window that hides it, in English and in Japanese: the
// window manager moved it there, and the program only heard of it. Only a
// window manager that frames windows places a window shown again, so the
// test runs itself once more under Xvfb with openbox; where they cannot be
// started it is skipped, saying so. (The program's own start and every
// window that hides the main window: tests/app/MainWindowReturns_test.cpp.)
#include "ReportWindowEnv.h"

#include "support/WindowSystem.h"

#include <QPushButton>

namespace {

using namespace ReportTest;

class MainWindowPlace : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(MainWindowPlace, ComesBackWhereTheUserPutIt)
{
    if (!RunsUnderWindowManager())
        return;
#if HX_HAVE_XCB
    ReportWindowEnv env(QString::fromLatin1(GetParam()));
    FrmMain* main = env.main;
    const ServerPlace shown = SettledOnServer(main, [](const ServerPlace&) { return true; });
    ASSERT_TRUE(shown.viewable && shown.framed) << DescribePlace(shown);

    // Dragged a little aside (the window takes nearly the whole screen).
    const QPoint moved(4, 10);
    MoveAsTheUserDoes(main, moved);
    const ServerPlace before =
        SettledOnServer(main, [&](const ServerPlace& p) { return p.frame.topLeft() == moved; });
    ASSERT_EQ(before.frame.topLeft(), moved) << DescribePlace(before);

    const auto expectBack = [&](const char* after) {
        const ServerPlace now = SettledOnServer(main, [&](const ServerPlace& p) { return p == before; });
        EXPECT_TRUE(now == before) << "after " << after << ": " << DescribePlace(now)
                                   << "; before: " << DescribePlace(before);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        FrmReport* report = env.open(MakeView(4, 4));
        ASSERT_NE(report, nullptr);
        const ServerPlace over = SettledOnServer(report, [](const ServerPlace&) { return true; });
        EXPECT_TRUE(over.viewable) << DescribePlace(over);
        EXPECT_FALSE(PlaceOnServer(main).viewable);
        auto* back = report->findChild<QPushButton*>(QStringLiteral("CmdBack"));
        ASSERT_NE(back, nullptr);
        back->click();
        expectBack("Report..., Back");
    }

    // Any other window that hides it goes the same way.
    QWidget other;
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(HideMainWindow());
    const ServerPlace over = SettledOnServer(&other, [](const ServerPlace&) { return true; });
    EXPECT_TRUE(over.viewable) << DescribePlace(over);
    ShowMainWindowAgain();
    other.hide();
    expectBack("another window");
#endif
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowPlace, ::testing::Values("1", "81"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QByteArray(info.param) == "1" ? "English" : "Japanese");
                         });

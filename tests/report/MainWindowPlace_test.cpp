// The main window comes back exactly where it stood after the report
// window (Report... then Back), in English and in Japanese, and after any
// other window that hides it. Only a window manager that frames windows
// moves a window that is shown again, so the test runs itself once more
// under Xvfb with openbox (xvfb-run starts the X server); where neither
// can be started it is skipped, saying so.
#include "ReportWindowEnv.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest/QTest>

namespace {

using namespace ReportTest;

constexpr const char* kUnderWindowManager = "HX_UNDER_WINDOW_MANAGER";

bool UnderWindowManager()
{
    return qEnvironmentVariableIsSet(kUnderWindowManager);
}

// Lets window events run until `done` holds or `seconds` have passed.
bool WaitUntil(const std::function<bool()>& done, int seconds = 20)
{
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A shown window that the window manager has framed, and whose place has
// stayed the same for half a second (a window manager may move it more
// than once while it maps it).
bool Settled(QWidget* w)
{
    if (!WaitUntil([w] { return w->isVisible() && w->frameGeometry() != w->geometry(); }))
        return false;
    QRect last = w->geometry();
    QDeadlineTimer steady(500);
    return WaitUntil([&] {
        if (w->geometry() != last || w->frameGeometry() == w->geometry()) {
            last = w->geometry();
            steady.setRemainingTime(500);
        }
        return steady.hasExpired();
    });
}

struct Place {
    QRect inside; // where its contents stand on the screen
    QRect frame;  // its frame's
    bool operator==(const Place&) const = default;
};

Place PlaceOf(const QWidget* w)
{
    return {w->geometry(), w->frameGeometry()};
}

std::string Describe(const Place& p)
{
    return QStringLiteral("contents (%1,%2) frame (%3,%4)")
        .arg(p.inside.x())
        .arg(p.inside.y())
        .arg(p.frame.x())
        .arg(p.frame.y())
        .toStdString();
}

class MainWindowPlace : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(MainWindowPlace, ComesBackWhereItWasAfterTheReportWindow)
{
    if (!UnderWindowManager()) {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfbRun.isEmpty() || openbox.isEmpty() || xvfb.isEmpty())
            GTEST_SKIP() << "needs an X server and a window manager that frames windows (Debian packages xvfb, "
                            "xauth and openbox, in scripts/packages.sh); not found: "
                         << (xvfb.isEmpty() ? "Xvfb " : "") << (xvfbRun.isEmpty() ? "xvfb-run " : "")
                         << (openbox.isEmpty() ? "openbox" : "");
        // This test once more, in an X server with the window manager.
        EnsureApp();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kUnderWindowManager), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The X keyboard library copies names with strndup within their
        // bounds; strict string checks take that for reading past them.
        QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
        sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        if (!sanitizer.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const QString filter = QStringLiteral("--gtest_filter=") +
                               QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                               u'.' +
                               QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                            QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("openbox >/dev/null 2>&1 & wm=$!; \"$@\"; rc=$?; kill $wm; exit $rc"),
                            QStringLiteral("sh"), QCoreApplication::applicationFilePath(), filter});
        if (!run.waitForStarted(30000))
            GTEST_SKIP() << "xvfb-run could not be started: " << run.errorString().toStdString();
        const bool ended = run.waitForFinished(240000);
        const QByteArray said = run.readAll();
        if (!ended) {
            run.kill();
            run.waitForFinished();
        }
        ASSERT_TRUE(ended) << said.toStdString();
        if (said.contains("xvfb-run: error") || said.contains("Cannot open display"))
            GTEST_SKIP() << "no X server could be started here: " << said.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
        return;
    }

    ReportWindowEnv env(QString::fromLatin1(GetParam()));
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FrmMain* main = env.main;
    ASSERT_TRUE(Settled(main)) << "the window manager did not frame the main window";
    const Place before = PlaceOf(main);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        FrmReport* report = env.open(MakeView(4, 4));
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(Settled(report));
        EXPECT_FALSE(main->isVisible());
        auto* back = report->findChild<QPushButton*>(QStringLiteral("CmdBack"));
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(Settled(main));
        EXPECT_EQ(PlaceOf(main), before) << "before: " << Describe(before) << ", after: " << Describe(PlaceOf(main));
    }

    // Any other window that hides it (the array configuration, the data
    // folder choice) goes the same way.
    QWidget other;
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(HideMainWindow());
    ASSERT_TRUE(Settled(&other));
    ShowMainWindowAgain();
    other.hide();
    ASSERT_TRUE(Settled(main));
    EXPECT_EQ(PlaceOf(main), before) << "before: " << Describe(before) << ", after: " << Describe(PlaceOf(main));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowPlace, ::testing::Values("1", "81"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '1' && info.param[1] == 0 ? "English" : "Japanese");
                         });

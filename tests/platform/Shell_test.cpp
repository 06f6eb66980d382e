// The one way to open things on the desktop: the opener is started and
// watched to its end without holding up the windows, and a failure is
// reported in plain words from the language files, naming what could not
// be opened and why.
#include "platform/Shell.h"

#include "common/AppGlobals.h"
#include "common/FrmMessWindow.h"
#include "support/StandInOpener.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        EnsureApp();
        folder = env.root() + QStringLiteral("/Documents folder");
        QDir().mkpath(folder);
    }
    QStringList boxes() const { return Boxes(*env.dialogs); }
    static bool boxCame(const TestEnv& e) { return !e.dialogs->log.isEmpty(); }

    TestEnv env;
    StandInOpener opener;
    QString folder;
};

QString English(const QString& target, const QString& why)
{
    return QStringLiteral("This could not be opened:\n\n") + target + QStringLiteral("\n\n") + why;
}

} // namespace

TEST_F(ShellTest, EachOpenerOutcomeIsAnOpenOrAFailureInPlainWords)
{
    struct Case {
        const char* name;
        QByteArray tail; // the stand-in's end; empty: no opener at all
        bool started;    // ShellOpen's answer
        QString why;     // the box's reason (%1: the opener), empty: no box
    };
    const Case cases[] = {
        {"exits 0", "exit 0", true, {}},
        {"no program for it", "exit 3", true,
         QStringLiteral("The desktop opener reported a failure. Exit status: 3 (%1)\nNo program to open it with was "
                        "found: install a file manager for folders and a web browser for web pages.")},
        {"the program failed", "exit 4", true,
         QStringLiteral("The desktop opener reported a failure. Exit status: 4 (%1)\nThe program that was to open it "
                        "failed.")},
        {"an unknown status", "exit 9", true,
         QStringLiteral("The desktop opener reported a failure. Exit status: 9 (%1)")},
        {"killed", "kill -TERM $$", true,
         QStringLiteral("The desktop opener was stopped by signal: 15 (%1)")},
        {"missing", {}, false,
         QStringLiteral("No desktop opener is installed. It comes with the package xdg-utils; opening folders also "
                        "needs a file manager, and web pages a web browser. Program looked for: %1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs->log.clear();
        QFile::remove(opener.log());
        const QString program = c.tail.isEmpty() ? opener.useMissing() : opener.use(QStringLiteral("opener"), c.tail);
        EXPECT_EQ(ShellOpen(folder), c.started);
        ASSERT_TRUE(opener.waitForOpeners());
        if (c.why.isEmpty()) {
            EXPECT_TRUE(boxes().isEmpty());
        } else {
            ASSERT_EQ(env.dialogs->log.size(), 1);
            EXPECT_EQ(env.dialogs->log[0].message.text, English(folder, c.why.arg(program)));
            EXPECT_EQ(env.dialogs->log[0].message.icon, vbExclamation);
            EXPECT_EQ(env.dialogs->log[0].message.title, AppTitle);
        }
        // The folder by its absolute path, as one argument.
        if (!c.tail.isEmpty()) {
            EXPECT_EQ(opener.calls(), QStringList{folder});
        }
    }
}

TEST_F(ShellTest, AnOpenerOnThePathIsFoundByNameAndAnAddressGoesAsWritten)
{
    opener.use(QStringLiteral("hx-stand-in-opener"), "exit 0");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(opener.dir.path()) + ':' + oldPath);
    Global::ShellOpenerOverride = QStringLiteral("hx-stand-in-opener");
    const QString page = QStringLiteral("https://www.example.com/maintenance/downloads");
    EXPECT_TRUE(ShellOpen(page));
    ASSERT_TRUE(opener.waitForOpeners());
    Global::ShellOpenerOverride = QStringLiteral("hx-no-such-opener");
    DesktopOpenResult missing;
    StartDesktopOpener(page, [&](const DesktopOpenResult& r) { missing = r; });
    EXPECT_EQ(missing.outcome, DesktopOpenResult::NoOpener);
    qputenv("PATH", oldPath);
    EXPECT_EQ(opener.calls(), QStringList{page});
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ShellTest, AnOpenerThatCannotBeStartedIsAFailureAtOnce)
{
    const QString plain = opener.use(QStringLiteral("not-executable"), "exit 0");
    QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (::access(QFile::encodeName(plain).constData(), X_OK) == 0)
        GTEST_SKIP() << "this user may run any file";
    EXPECT_FALSE(ShellOpen(folder));
    ASSERT_EQ(env.dialogs->log.size(), 1);
    const QString shown = env.dialogs->log[0].message.text;
    EXPECT_TRUE(shown.startsWith(English(folder, QStringLiteral("The desktop opener could not be started: ")) +
                                    plain + QStringLiteral(" (")))
        << shown.toStdString();
}

// A failure that comes while a modal window is up, or while long work
// runs, is shown after them.
TEST_F(ShellTest, AFailureBoxWaitsForAModalWindowAndForLongWork)
{
    opener.use(QStringLiteral("failing"), "exit 4");

    QDialog modal;
    QTimer::singleShot(0, &modal, [&] {
        EXPECT_TRUE(ShellOpen(folder));
        QTimer::singleShot(2000, &modal, [&] {
            EXPECT_EQ(DesktopOpenersRunning(), 0);
            EXPECT_TRUE(boxes().isEmpty()) << "no box over the modal window";
            modal.accept();
        });
    });
    modal.exec();
    ASSERT_TRUE(opener.waitUntil([&] { return boxCame(env); }, 30));

    env.dialogs->log.clear();
    {
        LongWork work;
        EXPECT_TRUE(ShellOpen(folder));
        QElapsedTimer t;
        t.start();
        while (DesktopOpenersRunning() > 0 && t.elapsed() < 30000) {
            QThread::msleep(10);
            LongWork::Pump(true);
        }
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(50);
            LongWork::Pump(true);
        }
        EXPECT_TRUE(boxes().isEmpty()) << "no box during the long work";
    }
    EXPECT_TRUE(opener.waitUntil([&] { return boxCame(env); }, 30));
}

// The texts come from the language in use; a language file that lacks
// them gives the English texts.
TEST_F(ShellTest, TheFailureIsInTheLanguageInUseWithEnglishWhereItHasNoText)
{
    const QString program = opener.useMissing();
    const DesktopOpenResult none{DesktopOpenResult::NoOpener, ENOENT, {}};
    TestEnv::loadUiText(QStringLiteral("Japanese"));
    EXPECT_EQ(DesktopOpenFailureText(folder, none),
              QStringLiteral("次を開けませんでした:\n\n") + folder +
                  QStringLiteral("\n\nデスクトップでファイルを開くプログラムがインストールされていません。パッケージ "
                                 "xdg-utils に含まれています。フォルダを開くにはファイルマネージャ、Webページを開く"
                                 "にはWebブラウザも必要です。探したプログラム: ") +
                  program);
    Global::UiText = QStringList(Global::UiTextCount); // a language file without these texts
    EXPECT_TRUE(DesktopOpenFailureText(folder, none).startsWith(QStringLiteral("This could not be opened:")));
}

// A name copied from Windows (code page 932 bytes) reaches the opener as
// those bytes, not as a UTF-8 spelling of its shown name.
TEST_F(ShellTest, AFolderIsHandedOverByTheBytesOfItsNameOnDisk)
{
    const QByteArray raw = QFile::encodeName(env.root()) + "/\x8e\x91\x97\xbf"; // "資料" in code page 932
    ASSERT_EQ(::mkdir(raw.constData(), 0700), 0);
    const QString argFile = opener.dir.path() + QStringLiteral("/argument");
    opener.use(QStringLiteral("opener"), "printf '%s' \"$1\" > '" + QFile::encodeName(argFile) + "'");
    EXPECT_TRUE(ShellOpen(env.root() + QStringLiteral("/資料")));
    ASSERT_TRUE(opener.waitForOpeners());
    QFile f(argFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), raw);
    EXPECT_TRUE(boxes().isEmpty());
    ::rmdir(raw.constData()); // a name Qt's own removal cannot reach
}

// The opener, and so the program it starts, gets none of the files this
// program holds open, and runs in a session of its own, so that it
// outlives the program.
TEST_F(ShellTest, TheOpenerGetsNoneOfTheProgramsOpenFiles)
{
    const QString held = env.root() + QStringLiteral("/held.dat");
    const int fd = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_CREAT, 0600); // not closed on exec
    ASSERT_GE(fd, 3);
    const QString fdLog = opener.dir.path() + QStringLiteral("/fds");
    const QString sessionLog = opener.dir.path() + QStringLiteral("/session");
    opener.use(QStringLiteral("opener"), "ls /proc/$$/fd > '" + QFile::encodeName(fdLog) +
                                             "'\nps -o sid= -p $$ > '" + QFile::encodeName(sessionLog) + "'");
    EXPECT_TRUE(ShellOpen(folder));
    ::close(fd);
    ASSERT_TRUE(opener.waitForOpeners());
    QFile f(fdLog);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList fds = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(fds.contains(QStringLiteral("0")));
    EXPECT_FALSE(fds.contains(QString::number(fd))) << fds.join(u' ').toStdString();
    QFile s(sessionLog);
    if (s.open(QIODevice::ReadOnly) && !s.peek(1).isEmpty()) {
        EXPECT_NE(s.readAll().trimmed().toInt(), int(::getsid(0)));
    }
}

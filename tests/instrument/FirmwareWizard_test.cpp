// The firmware update wizard's windows: their texts, the way from one to the
// next, and every way out.
#include "UsbTestSupport.h"

#include "common/FrmMessWindow.h"
#include "instrument/FirmwareWizard.h"
#include "support/WindowShot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>

namespace {

// Runs pending events, then destroys objects queued with deleteLater, so a window just closed or
// shown by a click stands as it now is before a caller looks at the top-level widgets.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The wizard windows on screen, by name.
QStringList shownWindows()
{
    settle();
    QStringList names;
    // Only visible top-level widgets whose object name begins with WMenu are counted, so hidden
    // wizard windows and unrelated windows are left out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("WMenu")))
            names << w->objectName();
    return names;
}

// Returns the first visible top-level widget with exactly this object name, cast to T. It returns
// null when none is shown or when qobject_cast finds a different type, which callers catch with
// ASSERT_TRUE.
template <class T> T* shown(const char* name)
{
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return qobject_cast<T*>(w);
    return nullptr;
}

QString text(int key)
{
    // The UI text the tests expect for this key, from the table SetUp loads.
    return Global::UiText.value(key);
}

} // namespace

class FirmwareWizardTest : public ::testing::Test {
  protected:
    // Each test starts with the UI texts loaded, the fixture firmware file copied into the program
    // folder and set as the firmware path, family 1, the wizard flagged active and the simulated
    // device open.
    void SetUp() override
    {
        TestEnv::loadUiText();
        const QString path = env.programFolder() + QStringLiteral("/KRX260.MOT");
        QFile::copy(QStringLiteral(HX_FIXTURES "/firmware/KRX260.MOT"), path);
        Global::FirmwareFilePath = path;
        Global::InstrumentFamily = 1;
        Global::FirmwareWizardActive = true;
        // An ASSERT in SetUp ends the test at once if the simulated device cannot be opened.
        ASSERT_TRUE(IV_TRACER_DEVICE_OPEN(false));
        // Clearing the log after the open leaves only the wizard's own traffic in sim's writes and
        // transcript.
        sim.log.clear();
    }
    void TearDown() override
    {
        // Deletes every WMenu top-level widget, shown or hidden, so no wizard window carries into
        // the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QStringLiteral("WMenu")))
                delete w;
        Global::FirmwareWizardActive = false;
    }
    // Walks from WMenuS to the transfer window.
    WMenu3* toTransferWindow()
    {
        ShowFirmwareWizard();
        shown<WMenuS>("WMenuS")->CmdBtn->click();
        shown<WMenu1>("WMenu1")->Command1->click();
        shown<WMenu2>("WMenu2")->Command1->click();
        // Returns null if WMenu3 is not shown. Its transfer timer is still running, so callers
        // stop it before calling Timer1_Timer themselves.
        return shown<WMenu3>("WMenu3");
    }
    TestEnv env;
    SimulatedLink link;
    // A reference into link, declared after it so link is built first; it is valid only while the
    // fixture lives.
    SimulatedInstrument& sim = *link.sim;
};

// The transfer starts from WMenu3's 300 ms timer. The test stops the timer and calls the slot
// directly, so the whole transfer runs inside that one call and does not depend on timing.
TEST_F(FirmwareWizardTest, UpdateRunsThroughAllSixWindows)
{
    ShowFirmwareWizard();
    auto* s = shown<WMenuS>("WMenuS");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Firmware update 【Ver8.8.3】"));
    EXPECT_EQ(s->TxtTitle->text(), text(750));
    EXPECT_EQ(s->TxtMess->toPlainText(), text(751));
    EXPECT_EQ(s->CmdBtn->text(), text(752));
    EXPECT_EQ(s->CmdBtn->objectName(), QStringLiteral("CmdBtn"));
    s->CmdBtn->click();

    auto* w1 = shown<WMenu1>("WMenu1");
    ASSERT_TRUE(w1);
    // The click on WMenuS hides it, so WMenu1 is the only wizard window shown.
    EXPECT_EQ(shownWindows(), QStringList{"WMenu1"});
    EXPECT_EQ(w1->windowTitle(), QStringLiteral("Firmware update"));
    EXPECT_TRUE(w1->OptSel[0]->isChecked());
    EXPECT_EQ(w1->OptSel[1]->objectName(), QStringLiteral("OptSel_1"));
    EXPECT_EQ((QStringList{w1->TxtMess->toPlainText(), w1->OptSel[0]->text(), w1->OptSel[1]->text(),
                           w1->Command1->text(), w1->Command2->text()}),
              (QStringList{text(753), text(754), text(755), text(756), text(757)}));
    w1->Command1->click();

    auto* w2 = shown<WMenu2>("WMenu2");
    ASSERT_TRUE(w2);
    EXPECT_EQ((QStringList{w2->TxtMess[0]->toPlainText(), w2->TxtMess[1]->toPlainText(), w2->Command1->text(),
                           w2->Command2->text()}),
              (QStringList{text(758), text(759), text(760), text(761)}));
    w2->Command1->click();

    auto* w3 = shown<WMenu3>("WMenu3");
    ASSERT_TRUE(w3);
    EXPECT_EQ(w3->TxtMess[0]->toPlainText(), text(762));
    EXPECT_EQ(w3->TxtMess[1]->toPlainText(), text(763));
    EXPECT_EQ(w3->ProgressBar1->maximum(), 100);
    EXPECT_TRUE(w3->Timer1->isActive());
    EXPECT_EQ(w3->Timer1->interval(), 300);
    EXPECT_TRUE(sim.writes().isEmpty()); // nothing before the timer
    w3->Timer1->stop();
    w3->Timer1_Timer();

    // When the slot returns, the transfer is over. The link is closed, the simulated instrument
    // holds ten firmware lines, and WMenu4 has replaced WMenu3 while the wizard stays active.
    EXPECT_EQ(shownWindows(), QStringList{"WMenu4"});
    EXPECT_FALSE(Global::UsbOpenFlag);
    EXPECT_FALSE(sim.isOpen());
    EXPECT_EQ(sim.firmwareLines.size(), 10);
    EXPECT_TRUE(Global::FirmwareWizardActive);
    auto* w4 = shown<WMenu4>("WMenu4");
    EXPECT_EQ(
        (QStringList{w4->TxtMess[0]->toPlainText(), w4->TxtMess[1]->toPlainText(), w4->Command1->text()}),
        (QStringList{text(764), text(765), text(766)}));
    w4->Command1->click();

    auto* w5 = shown<WMenu5>("WMenu5");
    ASSERT_TRUE(w5);
    EXPECT_EQ(w5->TxtMess->toPlainText(), text(767));
    EXPECT_EQ(w5->Command1->text(), text(768));
    // Only this last button on WMenu5 ends the wizard and leaves no window shown.
    w5->Command1->click();
    EXPECT_FALSE(Global::FirmwareWizardActive);
    EXPECT_TRUE(shownWindows().isEmpty());
}

TEST_F(FirmwareWizardTest, QtmFamilyTakesItsOwnTexts)
{
    // Family 0 takes its texts from other keys: the start title and WMenu2's messages come from
    // 650, 658 and 659 instead of 750, 758 and 759.
    Global::InstrumentFamily = 0;
    ShowFirmwareWizard();
    auto* s = shown<WMenuS>("WMenuS");
    EXPECT_EQ(s->TxtTitle->text(), text(650));
    s->CmdBtn->click();
    shown<WMenu1>("WMenu1")->Command1->click();
    auto* w2 = shown<WMenu2>("WMenu2");
    EXPECT_EQ(w2->TxtMess[0]->toPlainText(), text(658));
    EXPECT_EQ(w2->TxtMess[1]->toPlainText(), text(659));
}

TEST_F(FirmwareWizardTest, DecliningOrCancellingLeavesTheInstrumentAlone)
{
    // Each case leaves the wizard a different way. The loop reflags the wizard and reopens the
    // device before each one, so every case starts as SetUp leaves a test.
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"not now",
         [] {
             ShowFirmwareWizard();
             shown<WMenuS>("WMenuS")->CmdBtn->click();
             auto* w1 = shown<WMenu1>("WMenu1");
             // With the second option chosen, the first button declines the update the same way a
             // cancel does.
             w1->OptSel[1]->setChecked(true);
             w1->Command1->click();
         }},
        {"WMenu1 cancel",
         [] {
             ShowFirmwareWizard();
             shown<WMenuS>("WMenuS")->CmdBtn->click();
             shown<WMenu1>("WMenu1")->Command2->click();
         }},
        {"WMenu2 cancel",
         [] {
             ShowFirmwareWizard();
             shown<WMenuS>("WMenuS")->CmdBtn->click();
             shown<WMenu1>("WMenu1")->Command1->click();
             shown<WMenu2>("WMenu2")->Command2->click();
         }},
        {"WMenuS close box",
         [] {
             ShowFirmwareWizard();
             shown<WMenuS>("WMenuS")->close();
         }},
        {"WMenu2 close box",
         [] {
             ShowFirmwareWizard();
             shown<WMenuS>("WMenuS")->CmdBtn->click();
             shown<WMenu1>("WMenu1")->Command1->click();
             shown<WMenu2>("WMenu2")->close();
         }},
        {"WMenu3 closed before the transfer starts", [this] { toTransferWindow()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Global::FirmwareWizardActive = true;
        ASSERT_TRUE(IV_TRACER_DEVICE_OPEN(false));
        sim.log.clear();
        c.leave();
        EXPECT_FALSE(Global::FirmwareWizardActive);
        EXPECT_FALSE(Global::UsbOpenFlag);
        EXPECT_TRUE(shownWindows().isEmpty());
        // No way out writes to the instrument, and the third transcript entry is the device close,
        // so the link is shut even though nothing was sent.
        EXPECT_TRUE(sim.writes().isEmpty());
        EXPECT_EQ(sim.transcript().value(2), QStringLiteral("close device"));
        // None of these ways out shows a message box.
        EXPECT_TRUE(env.dialogs->log.isEmpty());
    }
}

TEST_F(FirmwareWizardTest, TheCloseBoxDoesNothingWhileTheTransferRuns)
{
    WMenu3* w3 = toTransferWindow();
    ASSERT_TRUE(w3);
    w3->Timer1->stop();
    int refused = 0;
    // Runs for each line written to the instrument. While the transfer runs, each line starting
    // with S1 triggers a close attempt, and each attempt after which the window is still visible
    // is counted. Returning nullopt lets the instrument answer as usual.
    sim.answerOverride = [&](const QByteArray& written, int) -> std::optional<QList<QByteArray>> {
        if (written.startsWith("S1") && w3->transferRunning()) {
            w3->close();
            if (w3->isVisible())
                ++refused;
        }
        return std::nullopt;
    };
    w3->Timer1_Timer();
    // Eight close attempts were refused, and the transfer still delivered all ten lines and went
    // on to WMenu4.
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(sim.firmwareLines.size(), 10);
    EXPECT_EQ(shownWindows(), QStringList{"WMenu4"});
    EXPECT_TRUE(Global::FirmwareWizardActive);

    // After the transfer the close box works again: WMenu4 closed by the user.
    shown<WMenu4>("WMenu4")->close();
    EXPECT_FALSE(Global::FirmwareWizardActive);
    EXPECT_TRUE(shownWindows().isEmpty());
}

TEST_F(FirmwareWizardTest, ARefusedFileEndsTheWizardAsACancelDoes)
{
    QFile f(Global::FirmwareFilePath);
    // Overwrites the firmware file with a single line that the wizard refuses before anything is
    // sent to the instrument.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("S00600004844521B\r\n");
    f.close();
    WMenu3* w3 = toTransferWindow();
    w3->Timer1->stop();
    w3->Timer1_Timer();
    // The only box shown is message 571, followed by the file name and the program folder that was
    // searched.
    EXPECT_EQ(Boxes(*env.dialogs), QStringList{LinkBox(571, QStringLiteral("\r\n\r\nFile: KRX260.MOT\r\nFolder "
                                                                           "looked in: ") +
                                                                env.programFolder())});
    EXPECT_TRUE(sim.writes().isEmpty());
    EXPECT_FALSE(Global::FirmwareWizardActive);
    EXPECT_FALSE(Global::UsbOpenFlag);
    EXPECT_TRUE(shownWindows().isEmpty());
}

TEST_F(FirmwareWizardTest, AFailedTransferEndsTheProgram)
{
    // The first #FLASH command is answered with #BUSY.
    sim.answerOnce("#FLASH", Bytes({"#BUSY"}));
    link.allowRefused = true;
    WMenu3* w3 = toTransferWindow();
    w3->Timer1->stop();
    // This failure ends the whole program: Timer1_Timer throws ProgramEnded after message 572. The
    // device is left closed, WMenu4 never appears and no long work remains running.
    EXPECT_THROW(w3->Timer1_Timer(), ProgramEnded);
    EXPECT_EQ(Boxes(*env.dialogs), QStringList{LinkBox(572, QStringLiteral("\r\n\r\n") + text(824))});
    EXPECT_FALSE(sim.isOpen());
    EXPECT_FALSE(shown<WMenu4>("WMenu4"));
    EXPECT_FALSE(LongWork::Running());
}

TEST_F(FirmwareWizardTest, AnUnacknowledgedWriteEndsTheWizardAndTheProgramGoesOn)
{
    // Two BUSY answers to #WRITE end only the wizard, with message 570 and no throw. No firmware
    // lines reach the instrument, and the program goes on.
    sim.answerOnce("#WRITE", Bytes({"BUSY", "BUSY"}));
    link.allowRefused = true;
    WMenu3* w3 = toTransferWindow();
    w3->Timer1->stop();
    w3->Timer1_Timer();
    EXPECT_EQ(Boxes(*env.dialogs), QStringList{LinkBox(570, QStringLiteral("\r\n\r\n") + text(824))});
    EXPECT_FALSE(Global::FirmwareWizardActive);
    EXPECT_FALSE(Global::UsbOpenFlag);
    EXPECT_FALSE(sim.isOpen());
    EXPECT_TRUE(shownWindows().isEmpty());
    EXPECT_TRUE(sim.firmwareLines.isEmpty());
    EXPECT_FALSE(LongWork::Running());
}

// Centred, and of a fixed size: a window manager draws a grip strip along
// the bottom of a window that may be resized.
TEST_F(FirmwareWizardTest, EveryWindowOpensCentredOnTheScreenAtAFixedSize)
{
    // Each window's centre must lie within two pixels (Manhattan distance) of the centre of the
    // usable screen area.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    ShowFirmwareWizard();
    auto check = [&](const char* name) {
        QWidget* w = shown<QWidget>(name);
        ASSERT_TRUE(w) << name;
        const QPoint c = w->geometry().center();
        EXPECT_LE((c - centre).manhattanLength(), 2) << name;
        // Equal minimum and maximum sizes make the window fixed-size, and it must open at that
        // size.
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << name;
        EXPECT_EQ(w->size(), w->minimumSize()) << name;
    };
    check("WMenuS");
    shown<WMenuS>("WMenuS")->CmdBtn->click();
    check("WMenu1");
    shown<WMenu1>("WMenu1")->Command1->click();
    check("WMenu2");
    shown<WMenu2>("WMenu2")->Command1->click();
    check("WMenu3");
    auto* w3 = shown<WMenu3>("WMenu3");
    w3->Timer1->stop();
    w3->Timer1_Timer();
    check("WMenu4");
    shown<WMenu4>("WMenu4")->Command1->click();
    check("WMenu5");
}

// The transfer is long work: its window repaints while the instrument takes
// its time to erase, and no window takes input meanwhile.
TEST_F(FirmwareWizardTest, TheTransferWindowRepaintsWhileTheInstrumentErases)
{
    // 15 answers of about two seconds in all: each one waited for in several
    // slices, however busy the machine.
    sim.ownTime = false;
    // With ownTime off and a 150 ms erase delay, the erase takes real time. The large erase
    // timeout keeps a slow machine from failing it.
    sim.eraseDelayMs = 150;
    Global::UsbEraseTimeoutMs = 10000;
    WMenu3* w3 = toTransferWindow();
    ASSERT_TRUE(w3);
    w3->Timer1->stop();
    // Counts paint events of any widget in WMenu3's window, but only mid-erase, while some blocks
    // are erased and the erase is not finished. It never swallows an event.
    struct Paints : QObject {
        QWidget* window = nullptr;
        int count = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window &&
                sim && !sim->eraseFinished && !sim->erasedBlocks.isEmpty())
                ++count;
            return false;
        }
        SimulatedInstrument* sim = nullptr;
    } paints;
    paints.window = w3;
    paints.sim = &sim;
    // Installed on the whole application so it sees the paint events of every child widget.
    qApp->installEventFilter(&paints);
    // The close box during the erase is the window system's close request.
    QTimer::singleShot(300, [w3] { QCoreApplication::postEvent(w3->windowHandle(), new QCloseEvent); });
    // Timer1_Timer must keep processing events while it waits. The paints and the posted close
    // reach the window only that way, and WMenu4 afterwards shows the close was ignored.
    w3->Timer1_Timer();
    qApp->removeEventFilter(&paints);
    // At least ten repaints during the erase show the window kept drawing.
    EXPECT_GE(paints.count, 10);
    EXPECT_EQ(sim.firmwareLines.size(), 10);
    EXPECT_EQ(shownWindows(), QStringList{"WMenu4"});
    EXPECT_TRUE(Global::FirmwareWizardActive);
}

TEST_F(FirmwareWizardTest, StartUpWaitsInAnEventLoopUntilTheWizardEnds)
{
    ShowFirmwareWizard();
    // The user's clicks arrive as events while start-up waits.
    // One click after the other, however slowly the machine runs.
    QTimer::singleShot(10, [] {
        shown<WMenuS>("WMenuS")->CmdBtn->click();
        // Nested, so the second click is scheduled only after the first has shown WMenu1.
        QTimer::singleShot(10, [] { shown<WMenu1>("WMenu1")->Command2->click(); });
    });
    // Returns only once the wizard has ended. The single-shot clicks are delivered from inside its
    // loop, and afterwards the global loop pointer is null again.
    WaitForFirmwareWizard();
    EXPECT_FALSE(Global::FirmwareWizardActive);
    EXPECT_FALSE(Global::UsbOpenFlag);
    EXPECT_EQ(Global::FirmwareWizardWaitLoop, nullptr);
}

// Walks the whole wizard as the user does, through the transfer, handing
// each window to `look` as it is shown.
static void WalkTheWizard(const std::function<void(QWidget*)>& look)
{
    ShowFirmwareWizard();
    auto* s = shown<WMenuS>("WMenuS");
    look(s);
    s->CmdBtn->click();
    auto* w1 = shown<WMenu1>("WMenu1");
    look(w1);
    w1->Command1->click();
    auto* w2 = shown<WMenu2>("WMenu2");
    look(w2);
    w2->Command1->click();
    auto* w3 = shown<WMenu3>("WMenu3");
    // Stopped so the transfer runs only when the walk calls the slot itself.
    w3->Timer1->stop();
    // A set progress value gives the bar something to draw when look inspects the transfer window.
    w3->ProgressBar1->setValue(42);
    look(w3);
    w3->Timer1_Timer();
    auto* w4 = shown<WMenu4>("WMenu4");
    look(w4);
    w4->Command1->click();
    auto* w5 = shown<WMenu5>("WMenu5");
    look(w5);
    w5->Command1->click();
}

// Each window shows its whole text at once, in both languages and for both
// families: no text box has anything to scroll to, the title, the options
// and the buttons show their whole captions, and the window fits a 1366 by
// 768 screen.
TEST_F(FirmwareWizardTest, EveryWindowShowsItsWholeTextWithoutScrolling)
{
    for (const char* language : {"English", "Japanese"}) {
        TestEnv::loadUiText(QString::fromLatin1(language));
        for (int family : {0, 1}) {
            SCOPED_TRACE(std::string(language) + " family " + std::to_string(family));
            Global::InstrumentFamily = std::uint8_t(family);
            Global::FirmwareWizardActive = true;
            // An instrument fresh for each update.
            SimulatedLink instrument;
            ASSERT_TRUE(IV_TRACER_DEVICE_OPEN(false));
            int boxes = 0;
            WalkTheWizard([&](QWidget* w) {
                ASSERT_TRUE(w);
                SCOPED_TRACE(w->objectName().toStdString());
                settle();
                EXPECT_LE(w->frameGeometry().width(), 1366);
                EXPECT_LE(w->frameGeometry().height(), 768);
                // Every text box must hold text and have no vertical scroll bar or scroll range.
                // The cursor at its end must lie within the viewport, and the box itself within
                // the window.
                for (QPlainTextEdit* t : w->findChildren<QPlainTextEdit*>()) {
                    SCOPED_TRACE(t->objectName().toStdString());
                    ++boxes;
                    EXPECT_FALSE(t->toPlainText().isEmpty());
                    EXPECT_FALSE(t->verticalScrollBar()->isVisible());
                    EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
                    // The last line stands inside the box.
                    QTextCursor end(t->document());
                    end.movePosition(QTextCursor::End);
                    EXPECT_LE(t->cursorRect(end).bottom(), t->viewport()->height());
                    EXPECT_TRUE(w->rect().contains(QRect(t->mapTo(w, QPoint(0, 0)), t->size())));
                }
                for (QLineEdit* e : w->findChildren<QLineEdit*>())
                    EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 8, e->width()) << e->text().toStdString();
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                    EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
            });
            // Nine text boxes over the six windows of one walk, counted afresh for each language
            // and family.
            EXPECT_EQ(boxes, 9);
            EXPECT_FALSE(Global::FirmwareWizardActive);
        }
    }
    // Reloads the default texts so later tests see the language SetUp loads.
    TestEnv::loadUiText();
}

// The windows as the window system shows them, in both languages, for
// docs/screens: firmware-update-<step>-<en|ja>.png, steps 1 to 6 (run under
// Xvfb with QT_QPA_PLATFORM=xcb and HX_SCREENS_DIR set).
TEST_F(FirmwareWizardTest, Screens)
{
    const QString dir = qEnvironmentVariable("HX_SCREENS_DIR");
    // Skipped unless a directory for the pictures is given.
    if (dir.isEmpty())
        GTEST_SKIP() << "HX_SCREENS_DIR not set";
    QDir().mkpath(dir);
    for (const char* language : {"English", "Japanese"}) {
        TestEnv::loadUiText(QString::fromLatin1(language));
        // Only English and Japanese are walked, so any language that is not English gets the ja
        // suffix.
        const QString suffix = QString::fromLatin1(language) == QLatin1String("English") ? QStringLiteral("en")
                                                                                         : QStringLiteral("ja");
        Global::FirmwareWizardActive = true;
        SimulatedLink instrument;
        ASSERT_TRUE(IV_TRACER_DEVICE_OPEN(false));
        int step = 0;
        WalkTheWizard([&](QWidget* w) {
            ASSERT_TRUE(w);
            // Let the window manager map and frame it before the picture.
            for (int i = 0; i < 20; ++i) {
                settle();
                QTest::qWait(25);
            }
            // Pictures are numbered in the order look is called, 1 for WMenuS through 6 for
            // WMenu5.
            EXPECT_TRUE(SaveWindowShot(*w, dir, QStringLiteral("firmware-update-%1-%2").arg(++step).arg(suffix)));
        });
        EXPECT_EQ(step, 6);
    }
    TestEnv::loadUiText();
}

// No box ends the program. The program runs in its own event loop, as
// main() runs it, and every box is a real one that a "user" closes with a
// button as soon as it is shown, so that whatever the window system does
// when a box goes happens as it does for a user. While a window that hides
// the main window is open (the array configuration, which belongs to the
// hidden main window, the report, the password window, the data-folder
// choice), a box closed over it once asked Qt to end the program: the
// window stays, with what the user typed, until the user leaves it.
#include "ProgramStartEnv.h"

#include "app/FrmFolderList.h"
#include "app/FrmPass.h"
#include "catalog/ArraySet.h"
#include "catalog/FrmArraySet.h"
#include "common/SeenFiles.h"
#include "customers/UserData.h"
#include "platform/FlexGrid.h"
#include "platform/QtDialogs.h"
#include "report/FrmReport.h"
#include "support/EventWait.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "support/WindowSystem.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QMessageBox::StandardButton ButtonOf(int answer)
{
    switch (answer) {
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    case vbCancel: return QMessageBox::Cancel;
    case vbRetry: return QMessageBox::Retry;
    case vbAbort: return QMessageBox::Abort;
    case vbIgnore: return QMessageBox::Ignore;
    default: return QMessageBox::Ok;
    }
}

// Real message boxes, each closed by the button of the script's answer (its
// default button when the script has none) once it is on the screen; the
// other dialogs are answered by the script alone.
class ClickedBoxes : public Dialogs {
  public:
    ScriptedDialogs script;
    QString lastText; // the text of the last box shown

    int message(const MessageRequest& r) override
    {
        lastText = r.text;
        const int answer = script.message(r);
        QTimer user;
        WhenModalShown(user, [answer](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                if (QAbstractButton* button = box->button(ButtonOf(answer)))
                    button->click();
        });
        return real.message(r);
    }
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& text) override
    {
        return script.input(prompt, title, text);
    }
    QString openFile(const FileRequest& r) override { return script.openFile(r); }
    std::optional<quint32> chooseColor(quint32 initial) override { return script.chooseColor(initial); }
    QString chooseFolder(const QString& title, const QString& start) override
    {
        return script.chooseFolder(title, start);
    }

  private:
    QtDialogs real;
};

// Sees the window system's request to end the program (Qt posts it to the
// application when it counts no window of the program's on screen) and
// keeps it from ending the test; notes the last box shown before it.
class QuitWatch : public QObject {
  public:
    explicit QuitWatch(const ClickedBoxes& boxes) : boxes(boxes) { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    QStringList asked;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            asked << boxes.lastText;
            return true;
        }
        return false;
    }

  private:
    const ClickedBoxes& boxes;
};

// Runs `steps` inside the program's event loop; the texts of the boxes
// after which something asked the program to end.
QStringList EndAskedWhile(const ClickedBoxes& boxes, const std::function<void()>& steps)
{
    QuitWatch watch(boxes);
    QTimer::singleShot(0, qApp, [&] {
        steps();
        // Whatever the window system posted when the last box went.
        QCoreApplication::processEvents();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return watch.asked;
}

class BoxesLeaveTheProgramRunning : public ::testing::TestWithParam<const char*> {
  protected:
    BoxesLeaveTheProgramRunning() : program(QString::fromLatin1(GetParam()))
    {
        main = program.startProgram();
        boxes = static_cast<ClickedBoxes*>(setDialogs(std::make_unique<ClickedBoxes>()));
    }
    ~BoxesLeaveTheProgramRunning() override { delete Global::PassForm; delete Global::FolderListForm; }

    void chooseCustomer()
    {
        auto* customers = program.control<FlexGrid>(QStringLiteral("MfgUserList"));
        ASSERT_GE(customers->Rows(), 2);
        customers->setRow(1);
        emit customers->Click();
    }
    // Array Configuration..., with `series` typed as group 1's first row's
    // modules in series.
    FrmArraySet* openArrayWindow(const QString& series)
    {
        program.control<QPushButton>(QStringLiteral("CmdBtn_10"))->click();
        auto* w = qobject_cast<FrmArraySet*>(ArraySetForm());
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_FALSE(main->isVisible());
        if (w) {
            w->TxtCnt[0]->clear();
            QTest::keyClicks(w->TxtCnt[0], series);
        }
        return w;
    }
    // The boxes shown since the last look, as "title|text", once the program
    // is back in its event loop after the user's action, where it meets
    // whatever the window system posted when a box went (a user's next
    // action comes only then).
    QStringList takeBoxes()
    {
        QCoreApplication::processEvents();
        const QStringList shown = Boxes(boxes->script);
        boxes->script.log.clear();
        return shown;
    }
    QString ui(int key) const { return Global::UiText.value(key); }

    QuietCustomerProgram program;
    FrmMain* main = nullptr;
    ClickedBoxes* boxes = nullptr;
};

// The typed text is still there and the window still shown, over the hidden
// main window.
void ExpectStillOpen(FrmArraySet* w, FrmMain* main, const QString& typed)
{
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TxtCnt[0]->text(), typed);
    EXPECT_FALSE(main->isVisible());
}

} // namespace

TEST_P(BoxesLeaveTheProgramRunning, ARefusedArraySaveKeepsTheWindowWithWhatWasTyped)
{
    ASSERT_NE(main, nullptr);
    const QString customer = program.customerFolder();
    const QString maker = customer + QStringLiteral("/MakerData.csv");
    // Another copy of the program saves the customer's array configuration.
    const auto saveElsewhere = [&] {
        ArrayConfigurationType a;
        const QByteArray before = TestFileBytes(maker);
        ParseMakerData(before, a);
        a.ExtMemo += QStringLiteral(" elsewhere");
        ASSERT_TRUE(WriteFileAtomic(maker, MakerDataBytes(a, before)));
    };
    const QString changedOutside = ui(UiChangedOutside) + QStringLiteral("\r\n\r\n") + maker;
    const QString renamed = customer + QStringLiteral(" (renamed)");

    const QStringList endAsked = EndAskedWhile(*boxes, [&] {
        chooseCustomer();
        FrmArraySet* w = openArrayWindow(QStringLiteral("12"));
        ASSERT_NE(w, nullptr);
        saveElsewhere();

        // Save: refused, named, and the window stays.
        w->CmdBtn[0]->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + changedOutside});
        ExpectStillOpen(w, main, QStringLiteral("12"));

        // Cancel, "save the changes?" Yes: the same.
        boxes->script.answer(vbYes);
        w->CmdBtn[1]->click();
        EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("Heliodex|") + ui(578),
                                            QStringLiteral("Heliodex|") + changedOutside}));
        ExpectStillOpen(w, main, QStringLiteral("12"));

        // The user gives the edit up, chooses the customer again (the
        // refused save left the customer marked as edited: its question is
        // answered No) and makes the change again: it is saved.
        boxes->script.answer(vbNo);
        w->CmdBtn[1]->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(578)});
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(main->isVisible());
        boxes->script.answer(vbNo);
        chooseCustomer();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(578)});
        openArrayWindow(QStringLiteral("12"));
        w->CmdBtn[0]->click();
        EXPECT_EQ(takeBoxes(), QStringList());
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(main->isVisible());
        ArrayConfigurationType saved;
        ParseMakerData(TestFileBytes(maker), saved);
        EXPECT_EQ(saved.StringRows[0].SeriesCount, QStringLiteral("12"));
        EXPECT_TRUE(saved.ExtMemo.endsWith(QStringLiteral(" elsewhere")));

        // The customer's folder renamed in a file manager while the window
        // is open: Save and Cancel answered Yes name it, and the window
        // stays.
        openArrayWindow(QStringLiteral("13"));
        ASSERT_TRUE(QDir().rename(customer, renamed));
        for (const bool viaCancel : {false, true}) {
            SCOPED_TRACE(viaCancel ? "Cancel, Yes" : "Save");
            if (viaCancel)
                boxes->script.answer(vbYes);
            w->CmdBtn[viaCancel ? 1 : 0]->click();
            const QStringList shown = takeBoxes();
            ASSERT_EQ(shown.size(), viaCancel ? 2 : 1);
            EXPECT_TRUE(shown.last().contains(QStringLiteral("ERROR No:76 "))) << shown.last().toStdString();
            EXPECT_TRUE(shown.last().endsWith(customer)) << shown.last().toStdString();
            ExpectStillOpen(w, main, QStringLiteral("13"));
        }
        // The close box leaves it as Cancel does.
        boxes->script.answer(vbNo);
        CloseBoxClick(w);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(578)});
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(main->isVisible());
    });
    EXPECT_EQ(endAsked, QStringList()) << "boxes whose closing asked the program to end";
    EXPECT_TRUE(QFileInfo::exists(renamed));
}

TEST_P(BoxesLeaveTheProgramRunning, EveryOtherWindowThatHidesTheMainWindowOutlivesItsBox)
{
    ASSERT_NE(main, nullptr);
    const QString notAPicture = program.env.root() + QStringLiteral("/not-a-picture.jpg");
    ASSERT_TRUE(WriteFileAtomic(notAPicture, QByteArray("text, not a picture")));

    const QStringList endAsked = EndAskedWhile(*boxes, [&] {
        // The report, over a ticked measurement: a logo that is no picture.
        chooseCustomer();
        auto* tabs = program.control<QTabWidget>(QStringLiteral("SSTab"));
        tabs->setCurrentIndex(1);
        ASSERT_EQ(tabs->currentIndex(), 1) << takeBoxes().join(u'\n').toStdString();
        program.control<FlexGrid>(QStringLiteral("MfgMeasList"))->setTick(2, true);
        program.control<QPushButton>(QStringLiteral("CmdReportMake"))->click();
        FrmReport* report = FrmReportWindow();
        ASSERT_NE(report, nullptr) << takeBoxes().join(u'\n').toStdString();
        EXPECT_FALSE(main->isVisible());
        takeBoxes();
        boxes->script.answerText(notAPicture);
        report->Image1_DblClick();
        EXPECT_EQ(takeBoxes().size(), 1);
        EXPECT_TRUE(report->isVisible());
        EXPECT_FALSE(main->isVisible());
        report->CmdBack_Click();
        EXPECT_TRUE(main->isVisible());

        // The password window: two passwords that differ.
        program.control<QAction>(QStringLiteral("MnuSaveFolderSel"))->trigger();
        FrmPass* pass = Global::PassForm;
        ASSERT_NE(pass, nullptr);
        EXPECT_FALSE(main->isVisible());
        pass->txtPassword[0]->setText(QStringLiteral("abc"));
        pass->txtPassword[1]->setText(QStringLiteral("abC"));
        pass->cmdOK_Click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(723)});
        EXPECT_TRUE(pass->isVisible());
        EXPECT_FALSE(main->isVisible());

        // The same passwords lead on to the data-folder choice, past a box
        // shown while the password window is still there.
        pass->txtPassword[1]->setText(QStringLiteral("abc"));
        pass->cmdOK_Click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(721)});
        QPointer<FrmFolderList> folders = Global::FolderListForm.data();
        ASSERT_TRUE(folders);
        EXPECT_TRUE(folders->isVisible());

        // The data-folder choice: a system folder.
        folders->TxtFolderIn->setText(QStringLiteral("/etc"));
        folders->CmdOK_Click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Heliodex|") + ui(594)});
        EXPECT_TRUE(folders->isVisible());
        EXPECT_FALSE(main->isVisible());
        folders->cmdCancel_Click();
        EXPECT_TRUE(main->isVisible());
    });
    EXPECT_EQ(endAsked, QStringList()) << "boxes whose closing asked the program to end";
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxesLeaveTheProgramRunning, ::testing::Values("1", "81"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QByteArray(info.param) == "1" ? "English" : "Japanese");
                         });

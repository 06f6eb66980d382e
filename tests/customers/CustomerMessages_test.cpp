// Every message box of the customer tab, as the user meets it: text, icon,
// buttons, default button and title, one row per box, each reached through
// the tab's controls.
#include "customers/support/CustomerTabEnv.h"

#include "common/FrmMessWindow.h"
#include "support/SweepShares.h"

#include <QFile>
#include <QFocusEvent>

#include <functional>

using namespace CustomerTabTest;

namespace {

// Each row of the box table starts from the same customer, K001 Kimura, in a new CustomerTabEnv.
// It runs the row's scenario through the tab's controls and reads the dialog that the scenario
// recorded at the row's index. That dialog's text, icon, buttons, default button and title are
// compared with the row. Any "%1" in the expected text is first replaced by the customer's folder.
// The rows are split over the SweepShares instances, so each instance checks only its own rows. A
// second test checks when the save notice window appears.
CustomerOnDisk Kimura()
{
    CustomerOnDisk c{"K001", "Kimura", "kimura", "Roof", "123-4567", "Osaka", "06-1", "2024/02/02", {}, "12.5"};
    // Later rows depend on these two histories. Typing "West" into the history field clashes with
    // history 2. The folder 1_East holds the picture list. Expected texts list them as "1_East"
    // and "2_West".
    c.histories = {{1, "East", "2024/03/01", "first", {"Alpha"}}, {2, "West", "2024/03/02", "", {}}};
    return c;
}

// The title defaults to AppTitle. The error rows name the routine that raised the box, and their
// text keeps "%1" for the customer folder.
struct Box {
    const char* what;
    // Brings the box up (scripting the answers of the boxes before it).
    std::function<void(CustomerTabEnv&)> scenario;
    // Every recorded dialog takes a slot in the log, answered ones included. Two scripted Yes
    // answers put the box that follows them at index 2.
    int index; // which box of the scenario
    QString text;
    // Error rows expect icon 0. The delete questions expect default button 1, and all other rows
    // expect 0.
    int icon, buttons, defaultButton;
    QString title = AppTitle;
};

void Choose(CustomerTabEnv& e)
{
    e.ClickCustomer("K001");
}

// The name goes in by Paste and not Type. A failed check stops the save before anything is
// written, so each row sees only the first box raised.
void TypeAndSave(CustomerTabEnv& e, const QString& code, const QString& name, const QString& history)
{
    Choose(e);
    e.Type("TxtIn", 0, code);
    e.Paste(Name("TxtIn", 1), name);
    e.Type("TxtIn", 11, history);
    e.Click("CmdBtn", 0);
}

// The boxes in shares that run side by side, each box in a main window of
// its own.
using CustomerMessageBoxes = SweepShares<::testing::Test, 4>;

} // namespace

TEST_P(CustomerMessageBoxes, EveryBoxHasItsTextIconButtonsAndDefault)
{
    // Ui(n) is evaluated while the table below is built, so the UI texts must be loaded before
    // that.
    EnsureApp();
    TestEnv::loadUiText(); // the texts the window loads, for the table
    const int question = vbQuestion, info = vbInformation, warn = vbExclamation;
    const QList<Box> boxes = {
        {"save question of a command", [](CustomerTabEnv& e) { Choose(e); e.Type("TxtIn", 3, "x"); e.Click("CmdBtn", 3); },
         0, Ui(578), question, vbYesNo, 0},
        {"first question before deleting the customer", [](CustomerTabEnv& e) { Choose(e); e.Click("CmdBtn", 1); },
         0, Ui(517), question, vbYesNo, 1},
        {"second question before deleting the customer",
         [](CustomerTabEnv& e) { Choose(e); e.Dialogs().answer(vbYes); e.Click("CmdBtn", 1); }, 1, Ui(518), question,
         vbYesNo, 1},
        {"customer deleted",
         [](CustomerTabEnv& e) {
             // The two queued Yes answers are used up in order by the two delete questions. The
             // information box comes third.
             Choose(e);
             e.Dialogs().answer(vbYes);
             e.Dialogs().answer(vbYes);
             e.Click("CmdBtn", 1);
         },
         2, Ui(677), info, vbOKOnly, 0},
        {"customer folder that cannot be deleted",
         [](CustomerTabEnv& e) {
             // There when the customer is shown: only what came in later
             // stops the deletion before it starts.
             WriteFileAtomic(e.Folder("K001_Kimura") + "/z.csv", "x");
             // The file can only be read by its owner, so deleting the folder fails on it. The
             // loop restores write permission after every row, so the environment can remove the
             // folder.
             QFile::setPermissions(e.Folder("K001_Kimura") + "/z.csv", QFileDevice::ReadOwner);
             Choose(e);
             e.Dialogs().answer(vbYes);
             e.Dialogs().answer(vbYes);
             e.Click("CmdBtn", 1);
         },
         2, "ERROR No:70 Permission denied: %1/z.csv", 0, vbOKOnly, 0, "DlFol"},
        {"no code", [](CustomerTabEnv& e) { TypeAndSave(e, "", "Kimura", "East"); }, 0, Ui(555), warn, vbOKOnly, 0},
        {"double-byte code", [](CustomerTabEnv& e) { TypeAndSave(e, "Ｋ1", "Kimura", "East"); }, 0, Ui(675), warn,
         vbOKOnly, 0},
        {"forbidden character in the code", [](CustomerTabEnv& e) { TypeAndSave(e, "K*1", "Kimura", "East"); }, 0,
         Ui(556), warn, vbOKOnly, 0},
        {"forbidden character in the name", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Ki|mura", "East"); }, 0,
         Ui(557), warn, vbOKOnly, 0},
        {"forbidden character in the history", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Kimura", "E<"); }, 0,
         Ui(558) + "\r\n\r\n1_East", warn, vbOKOnly, 0},
        {"history name twice", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Kimura", "West"); }, 0,
         Ui(559) + "\r\n\r\n1_East\r\n2_West", warn, vbOKOnly, 0},
        {"history name twice, one typed on the empty page",
         [](CustomerTabEnv& e) {
             Choose(e);
             // Two page turns from history 1 pass history 2 and reach the empty third page. That
             // is why the expected text names 2_West and page 3.
             e.Click("CmdScl", 1);
             e.Click("CmdScl", 1);
             e.Type("TxtIn", 11, "West");
             e.Click("CmdBtn", 0);
         },
         0, Ui(559) + "\r\n\r\n2_West\r\n" + Ui(375) + " 3", warn, vbOKOnly, 0},
        {"customer folder renamed while shown",
         [](CustomerTabEnv& e) {
             Choose(e);
             // The rename happens after the customer is chosen. The save then looks for a path
             // that no longer exists, and the box is titled after CmdBtn0_Click.
             QDir().rename(e.Folder("K001_Kimura"), e.Folder("K001_Kimura (copy)"));
             e.Click("CmdBtn", 0);
         },
         0, "ERROR No:76 Path not found: %1", 0, vbOKOnly, 0, "CmdBtn0_Click"},
        {"date without a history name", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Kimura", ""); }, 0, Ui(560),
         warn, vbOKOnly, 0},
        {"name no folder can hold", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Kimura ", "East"); }, 0, Ui(575),
         warn, vbOKOnly, 0},
        {"path too long", [](CustomerTabEnv& e) { TypeAndSave(e, "K001", "Kimura", QString(230, u'h')); }, 0, Ui(586),
         warn, vbOKOnly, 0},
        {"key of an existing customer",
         [](CustomerTabEnv& e) {
             // No customer is chosen here, so no save question comes before the duplicate warning.
             // The code and name typed match the customer written before the scenario.
             e.Click("CmdBtn", 3);
             e.Type("TxtIn", 0, "K001");
             e.Type("TxtIn", 1, "Kimura");
             e.Click("CmdBtn", 0);
         },
         0, Ui(687), warn, vbOKOnly, 0},
        {"array configuration of a listed customer not chosen", [](CustomerTabEnv& e) { e.Click("CmdBtn", 3); e.Click("CmdBtn", 10); },
         0, Ui(988), warn, vbOKOnly, 0},
        {"array configuration of a customer without a name", [](CustomerTabEnv& e) { e.Click("CmdBtn", 3); e.Type("TxtIn", 0, "Q"); e.Click("CmdBtn", 10); },
         0, Ui(519), warn, vbOKOnly, 0},
        {"documents of a customer not saved", [](CustomerTabEnv& e) { e.Click("CmdBtn", 3); e.Type("TxtIn", 0, "Q"); e.Type("TxtIn", 1, "Q"); e.Click("CmdBtn", 11); },
         0, Ui(519), warn, vbOKOnly, 0},
        {"save question of a page turn", [](CustomerTabEnv& e) { Choose(e); e.Type("TxtIn", 3, "x"); e.Click("CmdScl", 1); },
         0, Ui(578), question, vbYesNo, 0},
        {"history name changed",
         [](CustomerTabEnv& e) {
             Choose(e);
             e.Type("TxtIn", 11, "Other");
             // The change question comes when focus leaves the history field. The FocusOut event
             // is delivered straight to that control, without moving real focus.
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QCoreApplication::sendEvent(e.Ctl("TxtIn", 11), &out);
         },
         0, Ui(588), question, vbYesNo, 0},
        {"first question before deleting a history", [](CustomerTabEnv& e) { Choose(e); e.Click("CmdDelete"); }, 0,
         Ui(553), question, vbYesNo, 1},
        {"second question before deleting a history",
         [](CustomerTabEnv& e) { Choose(e); e.Dialogs().answer(vbYes); e.Click("CmdDelete"); }, 1, Ui(554), question,
         vbYesNo, 1},
        {"history deleted",
         [](CustomerTabEnv& e) {
             Choose(e);
             e.Dialogs().answer(vbYes);
             e.Dialogs().answer(vbYes);
             e.Click("CmdDelete");
         },
         2, Ui(677), info, vbOKOnly, 0},
        {"missing picture",
         [](CustomerTabEnv& e) {
             // The list names a.jpg, but no such file exists under Pictures. Choosing the customer
             // raises the warning, with the full path in brackets.
             WriteLinesAtomic(e.Folder("K001_Kimura") + "/1_East/PictureData.csv", {"a.jpg", "", "", ""});
             Choose(e);
         },
         0, Ui(571) + "   [" + QStringLiteral("%1/1_East/Pictures/a.jpg") + "]", warn, vbOKOnly, 0},
        {"picture list that cannot be written",
         [](CustomerTabEnv& e) {
             Choose(e);
             const QString source = e.w.env.root() + "/p.png";
             WritePicture(source);
             // The answered text prompt is dialog 0, which is why the error box is expected at
             // index 1.
             e.Dialogs().answerText(source);
             // Step 4 is the write of PictureData.csv. Reset runs before the checks, so the fault
             // cannot leak into the next row.
             FileIoFaults::FailAt(4); // the copy takes steps 1 to 3
             e.Click("CmdPicReg", 0);
             FileIoFaults::Reset();
         },
         1, "ERROR No:75 Path/File access error: %1/1_East/PictureData.csv", 0, vbOKOnly, 0, "CmdPicReg_Click"},
        {"damaged customer file in the list",
         [](CustomerTabEnv& e) {
             // A customer file of only two lines makes the reload read past its end. The error is
             // titled after UserListIni.
             WriteLinesAtomic(e.Folder("K001_Kimura") + "/UserData.csv", {"K001", "Kimura"});
             UserListIni(true);
         },
         0, "ERROR No:62 Input past end of file: %1/UserData.csv", 0, vbOKOnly, 0, "UserListIni"},
    };

    for (int i = 0; i < boxes.size(); ++i) {
        // Only rows given to this share run here. The other SweepShares instances cover the rest.
        if (!share().takes(i))
            continue;
        const Box& b = boxes[i];
        SCOPED_TRACE(b.what);
        // A fresh environment per row keeps each row's files, answers and dialog log apart from
        // the others.
        CustomerTabEnv e;
        e.Write(Kimura());
        e.Load();
        e.TakeMessages();
        b.scenario(e);
        const QList<RecordedDialog> log = e.Dialogs().log;
        // The index is checked before it is used, so a scenario that raised too few dialogs fails
        // this row instead of reading past the log.
        ASSERT_GT(log.size(), b.index);
        const RecordedDialog& d = log[b.index];
        ASSERT_EQ(d.kind, RecordedDialog::Message);
        // For example, "ERROR No:70 Permission denied: %1/z.csv" is expected with the folder of
        // K001_Kimura in place of %1.
        EXPECT_EQ(d.message.text, QString(b.text).replace("%1", e.Folder("K001_Kimura")));
        EXPECT_EQ(d.message.icon, b.icon);
        EXPECT_EQ(d.message.buttons, b.buttons);
        EXPECT_EQ(d.message.defaultButton, b.defaultButton);
        EXPECT_EQ(d.message.title, b.title);
        // This runs for every row. On rows where z.csv was never written, the call only fails.
        QFile::setPermissions(e.Folder("K001_Kimura") + "/z.csv", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}
INSTANTIATE_SWEEP_SHARES(CustomerMessageBoxes);

TEST(CustomerMessages, SaveOkOnlyAfterASaveThatWentThrough)
{
    CustomerTabEnv e;
    e.Write(Kimura());
    e.Load();
    e.ClickCustomer("K001");
    Global::MessWindowText.clear();
    e.Click("CmdBtn", 0);
    // The notice appears only on a save started from the button, and the window stays loaded until
    // Unload.
    EXPECT_EQ(Global::MessWindowText, "Save OK");
    EXPECT_TRUE(FrmMessWindow::IsLoaded());
    FrmMessWindow::Unload();

    // Saved without the notice (the history-name guard, the array window).
    Global::MessWindowText.clear();
    // Called with false, the save goes through and returns true, but the notice text stays empty.
    EXPECT_TRUE(CmdBtn0_Click(false));
    EXPECT_EQ(Global::MessWindowText, "");

    Global::MessWindowText.clear();
    e.Type("TxtIn", 1, "");
    // With the name field empty the save does not go through. The call returns false and no notice
    // text is set.
    EXPECT_FALSE(CmdBtn0_Click(true));
    EXPECT_EQ(Global::MessWindowText, "");
}

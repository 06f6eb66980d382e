// A command's look at its folders, kept by the one check, runs again after
// each of its waits for the user: a question or a file, folder, colour or
// input dialog, never an OK box; only for the procedure that asks, and
// only while it runs. A look that fails ends that procedure with its report
// before it acts on the answer.
#include "support/TestEnv.h"

#include "platform/AppError.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

TEST(LooksAfterWaits, EachWaitOfTheProcedureThatKeptTheLookRunsItAgain)
{
    TestEnv env;
    ScriptedDialogs& d = *env.dialogs;
    int looked = 0;
    const auto waits = [&] {
        MsgBox(QStringLiteral("question"), vbYesNo | vbQuestion);
        InputBox(QStringLiteral("prompt"));
        OpenFileBox({});
        ChooseFolderBox(QString(), QString());
        ChooseColorBox(0);
    };

    Guarded(QStringLiteral("Command"), [&] {
        waits();
        EXPECT_EQ(looked, 0) << "nothing kept yet";
        KeepLookingAfterWaits({QStringLiteral("folder"), [&] { ++looked; }});
        MsgBox(QStringLiteral("told"), vbOKOnly | vbInformation);
        EXPECT_EQ(looked, 0) << "an OK box decides nothing";
        waits();
        EXPECT_EQ(looked, 5);
        // A look of the same key replaces the one kept; another is added.
        KeepLookingAfterWaits({QStringLiteral("folder"), [&] { looked += 10; }});
        KeepLookingAfterWaits({QStringLiteral("other"), [&] { looked += 100; }});
        MsgBox(QStringLiteral("question"), vbYesNoCancel);
        EXPECT_EQ(looked, 115);

        // A procedure it calls waits with its own looks only.
        Guarded(QStringLiteral("Called"), [&] { MsgBox(QStringLiteral("question"), vbYesNo); });
        EXPECT_EQ(looked, 115);
        MsgBox(QStringLiteral("question"), vbRetryCancel);
        EXPECT_EQ(looked, 225);
    });
    // Ended with its procedure.
    waits();
    EXPECT_EQ(looked, 225);
    EXPECT_TRUE(Boxes(d).filter(QStringLiteral("ERROR")).isEmpty());
}

TEST(LooksAfterWaits, ALookThatFailsAfterAWaitEndsTheProcedureWithItsReport)
{
    TestEnv env;
    ScriptedDialogs& d = *env.dialogs;
    for (const bool fileDialog : {false, true}) {
        SCOPED_TRACE(fileDialog ? "a file dialog" : "a question");
        d.log.clear();
        bool changed = false;
        bool wentOn = false;
        Guarded(QStringLiteral("CmdThing_Click"), [&] {
            KeepLookingAfterWaits({QStringLiteral("folder"), [&] {
                                       if (changed)
                                           throw FileError(76, QStringLiteral("/data/USER_DATA/C001_x/2_Roof"));
                                   }});
            // Another copy of the program changes the folder meanwhile.
            if (fileDialog) {
                d.whileNextFileDialogOpen = [&] { changed = true; };
                d.answerText(QStringLiteral("/camera/blue.jpg"));
                OpenFileBox({});
            } else {
                d.whileNextMessageShown = [&] { changed = true; };
                d.answer(vbYes);
                MsgBox(QStringLiteral("Delete?"), vbYesNo | vbQuestion);
            }
            wentOn = true;
        });
        EXPECT_FALSE(wentOn);
        EXPECT_EQ(Boxes(d).value(fileDialog ? 0 : 1),
                  QStringLiteral("CmdThing_Click|ERROR No:76 Path not found: /data/USER_DATA/C001_x/2_Roof"));
    }
}

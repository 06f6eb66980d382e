// What the user saw is what the commands act on, whatever comes into the
// customer folder meanwhile (a history copied in by hand, read-out data
// another copy of the program moves into a history): both measurement tabs
// list the history the customer tab shows, found by its folder, and the
// move files read-outs into it or nowhere; a save on the way writes that
// history; Delete Customer and Delete History delete nothing that came in
// since the customer was shown, and name it. In a data folder of UTF-8
// names and in one copied from Windows (code page 932 bytes).
#include "SpelledDataFolder.h"

#include "customers/HistoryPages.h"
#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"

#include <chrono>
#include <filesystem>

using namespace MeasTabsTest;

namespace {

const QString kKey = QStringLiteral("C002_北村");

const SpelledHistory kRoof{"1_屋根", "屋根", "memo 屋根", {kA, kB}};
const SpelledHistory kBerry{"2_Berry", "Berry", "memo Berry", {kC}};
const QString kRead12 = QStringLiteral("240503_101500_0012-03-01.csv");
const QString kRead13 = QStringLiteral("240503_102000_0013-01-02.csv");

using Tree = QMap<QByteArray, QByteArray>;

// Customer C002 with 屋根 and Berry chosen on the customer tab, read-out
// data 0012 and 0013 waiting in the instrument-data folder.
class Shown : public SpelledDataFolder {
  public:
    explicit Shown(Spelling s) : SpelledDataFolder(s)
    {
        putCustomer(kKey, "C002", "北村");
        putHistory(kKey, kRoof);
        putHistory(kKey, kBerry);
        QDir().mkpath(forward());
        MeasRecord a = ReadOut("0012-03-01", "24/05/03", "10:15:00", "250");
        MeasRecord b = ReadOut("0013-01-02", "24/05/03", "10:20:00", "240");
        WriteReadOutMeasFile(forward(), a, 1184);
        WriteReadOutMeasFile(forward(), b, 1184);
        Load();
        ClickCustomer("C002");
        TakeMessages();
    }

    QString forward() const { return w.env.dataFolder() + QStringLiteral("/FORWARD_DATA"); }
    QString history(const QString& folder) const { return customer(kKey) + u'/' + folder; }
    // The history folders of C002 (its own files left out), each with
    // what lies below it.
    QMap<QByteArray, Tree> histories() const { return historiesIn(kKey); }

    // Another copy of the program moves the read-out files `names` into the
    // history folder `folder`, as its move does: each file into the
    // history, then the history's date.
    void moveAsAnotherCopy(const QStringList& names, const QString& folder) const
    {
        const QString target = history(folder);
        QString date;
        for (const QString& name : names) {
            const QString path = forward() + u'/' + name;
            MeasRecord rec = ReadMeasFile(path, MeasFileVariant::ReadOut);
            ASSERT_EQ(MoveReadOutFile(rec, path, target), ReadOutMoveResult::Moved) << name.toStdString();
            date = rec.F[MeasRecord::Date];
        }
        const QString measData = target + QStringLiteral("/MeasData.csv");
        WriteFileOrThrow(measData, MeasDataAfterMove(ReadFileBytes(measData).value_or(QByteArray()), date));
    }

    // The instrument-data tab with read-out `name` ticked, and Move into
    // History answered Yes.
    void moveOnThisTab(const QString& name)
    {
        for (int i = 0; i < Global::ForwardFileCount; ++i)
            if (QFileInfo(Global::ForwardFilePaths[std::size_t(i)]).fileName() == name)
                w.form->MfgForwardList->setTick(i + 1, true);
        Dialogs().answer(vbYes);
        Click("CmdDataControl", 5);
    }
};

QString CameInBox(const QStringList& paths)
{
    return Ui(883) + QStringLiteral("\r\n\r\n") + paths.join(QStringLiteral("\r\n"));
}
// The same box where some of `paths` are files rewritten since.
QString ChangedSinceBox(const QStringList& paths)
{
    return Ui(885) + QStringLiteral("\r\n\r\n") + paths.join(QStringLiteral("\r\n"));
}

class WhatTheUserSaw : public ::testing::TestWithParam<Spelling> {};

} // namespace

// Page 2, Berry, is shown; a whole history is copied in by hand before it
// (1_Apple, 2_Apple) or after it (3_Apple). Entering either measurement tab
// lists Berry, and the move files the read-out into Berry; every other
// history stays byte for byte.
TEST_P(WhatTheUserSaw, BothMeasurementTabsAndTheMoveGoToTheHistoryShownWhateverCameInBeforeIt)
{
    const SpelledHistory apples[] = {{"1_Apple", "Apple", "memo Apple", {kD, kE}},
                                     {"2_Apple", "Apple", "memo Apple", {kD}},
                                     {"3_Apple", "Apple", "memo Apple", {kF}}};
    for (const SpelledHistory& apple : apples)
        for (const bool throughTheMeasurementTab : {true, false}) {
            SCOPED_TRACE(apple.folder.toStdString() +
                         (throughTheMeasurementTab ? ", both tabs" : ", instrument tab"));
            Shown t(GetParam());
            t.turnTo(2);
            t.putHistory(kKey, apple);
            const auto before = t.histories();

            if (throughTheMeasurementTab) {
                t.goTo(1);
                EXPECT_EQ(t.TakeMessages(), QStringList());
                EXPECT_EQ(ChosenHistoryFolder(0), t.history(kBerry.folder));
                EXPECT_EQ(LoadedFiles(), QStringList{kC});
            }
            t.goTo(2);
            EXPECT_EQ(t.TakeMessages(), QStringList());
            ASSERT_EQ(ChosenHistoryFolder(1), t.history(kBerry.folder));
            t.moveOnThisTab(kRead12);
            EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});

            // Berry alone changed: the read-out and its date came in.
            auto now = t.histories();
            const QByteArray berry = t.spelled(kBerry.folder);
            EXPECT_TRUE(now.value(berry).contains(kRead12.toUtf8()));
            EXPECT_EQ(LineOf(t.history(kBerry.folder) + "/MeasData.csv", 1), "24/05/03");
            now.remove(berry);
            auto expected = before;
            expected.remove(berry);
            EXPECT_EQ(now, expected);
            EXPECT_EQ(t.Text("TxtIn", 11), "Berry") << "back on the customer tab, Berry shown";
        }
}

// The history name box was entered on Berry's page, so that the instrument
// tab saves the customer on the way; the measurement tab read the customer
// again after a history came in before Berry. The save writes Berry, and
// the instrument tab lists it; the other histories stay byte for byte.
TEST_P(WhatTheUserSaw, TheSaveOnTheWayToTheInstrumentTabWritesTheHistoryTheUserWasOn)
{
    Shown t(GetParam());
    // Berry's totals as its list gives them (none ticked): listing it
    // writes nothing.
    t.put("USER_DATA/" + kKey + "/2_Berry/MeasData.csv",
          AnsiCodec::joinLines({"Berry", "2024/05/10", "", "", "", "", "", "", "", kBerry.memo}));
    t.ClickCustomer("C002");
    t.turnTo(2);
    TxtIn_GotFocus(11);
    t.putHistory(kKey, {"1_Apple", "Apple", "memo Apple", {kD}});
    const auto before = t.histories();
    t.goTo(1);
    ASSERT_EQ(ChosenHistoryFolder(0), t.history(kBerry.folder));
    t.goTo(2);
    EXPECT_EQ(t.TakeMessages(), QStringList());
    EXPECT_EQ(t.Tabs().currentIndex(), 2);
    EXPECT_EQ(ChosenHistoryFolder(1), t.history(kBerry.folder));
    const auto now = t.histories();
    for (const char* other : {"1_Apple", "1_屋根"})
        EXPECT_EQ(now.value(t.spelled(other)), before.value(t.spelled(other))) << other;
    EXPECT_EQ(LineOf(t.history(kBerry.folder) + "/MeasData.csv", 0), "Berry");
    EXPECT_EQ(LineOf(t.history(kBerry.folder) + "/MeasData.csv", 9), kBerry.memo);
}

// Berry's folder, shown on the customer tab, renamed, removed or made anew
// by hand: renamed, it is still Berry and listed; otherwise neither tab
// lists a history, a box says why, and the move moves nothing.
TEST_P(WhatTheUserSaw, AHistoryWhoseFolderWentIsListedNowhereAndReceivesNothing)
{
    enum Change { Renamed, Removed, MadeAnew };
    for (const Change change : {Renamed, Removed, MadeAnew}) {
        SCOPED_TRACE(change);
        Shown t(GetParam());
        t.turnTo(2);
        if (change == Renamed) {
            t.rename(kKey + "/2_Berry", kKey + "/2_Berry (old)");
        } else {
            t.remove(kKey + "/2_Berry");
            if (change == MadeAnew)
                t.putHistory(kKey, {"2_Berry", "Berry", "another Berry", {kD}});
        }
        const auto before = t.tree();
        const QString gone = Ui(882) + "\r\n\r\n" + t.history(kBerry.folder);
        t.goTo(1);
        if (change == Renamed) {
            EXPECT_EQ(t.TakeMessages(), QStringList());
            EXPECT_EQ(ChosenHistoryFolder(0), t.history("2_Berry (old)"));
            continue;
        }
        EXPECT_EQ(t.TakeMessages(), QStringList{gone});
        EXPECT_EQ(t.combo("CmbHistorySel", 0).currentIndex(), -1);
        EXPECT_EQ(Global::MeasFileCount, 0);
        t.goTo(2);
        EXPECT_EQ(t.TakeMessages(), QStringList{gone});
        EXPECT_EQ(t.combo("CmbHistorySel", 1).currentIndex(), -1);
        t.moveOnThisTab(kRead12);
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiNoTargetHistory)});
        EXPECT_EQ(t.tree(), before);
    }
}

// Delete Customer after a history was copied into its folder, or read-out
// data moved into one of its histories by another copy of the program:
// before it is pressed, during its first or its second question. Nothing
// is deleted and the box names what came in (and the MeasData.csv the
// move rewrote); with nothing changed, the customer goes.
TEST_P(WhatTheUserSaw, DeleteCustomerDeletesNothingThatCameInSinceItWasShown)
{
    enum When { NothingChanges, Before, FirstQuestion, SecondQuestion };
    const SpelledHistory apple{"3_Apple", "Apple", "memo Apple", {kD, kE, kF}};
    for (const bool moved : {false, true})
        for (const When when : {NothingChanges, Before, FirstQuestion, SecondQuestion}) {
            SCOPED_TRACE(std::string(moved ? "read-outs moved into Berry" : "3_Apple copied in") + ", case " +
                         std::to_string(when));
            Shown t(GetParam());
            const auto change = [&] {
                if (moved)
                    t.moveAsAnotherCopy({kRead12, kRead13}, kBerry.folder);
                else
                    t.putHistory(kKey, apple);
            };
            if (when == Before)
                change();
            if (when == FirstQuestion)
                t.Dialogs().whileNextMessageShown = change;
            if (when == SecondQuestion)
                t.Dialogs().whileNextMessageShown = [&] { t.Dialogs().whileNextMessageShown = change; };
            t.Dialogs().answer(vbYes);
            t.Dialogs().answer(vbYes);
            t.Click("CmdBtn", 1);
            const QStringList boxes = t.TakeMessages();
            if (when == NothingChanges) {
                EXPECT_EQ(boxes, (QStringList{Ui(517), Ui(518), Ui(UiDataDeleted)}));
                EXPECT_TRUE(t.subtree(kKey).isEmpty());
                continue;
            }
            // The move rewrites Berry's MeasData.csv with the date as well.
            const QStringList came =
                moved ? QStringList{t.history(kBerry.folder) + u'/' + kRead12,
                                    t.history(kBerry.folder) + u'/' + kRead13,
                                    t.history(kBerry.folder) + QStringLiteral("/MeasData.csv")}
                      : QStringList{t.history(apple.folder)};
            QStringList asked;
            if (when != Before)
                asked = {Ui(517), Ui(518)};
            EXPECT_EQ(boxes, asked + QStringList{moved ? ChangedSinceBox(came) : CameInBox(came)});
            // Nothing went: the customer's histories, and what came in.
            QStringList folders = {"1_屋根", "2_Berry"};
            if (!moved)
                folders << apple.folder;
            EXPECT_EQ(t.histories().keys().size(), folders.size());
            for (const QString& f : folders)
                EXPECT_TRUE(t.histories().contains(t.spelled(f))) << f.toStdString();
            for (const QString& path : came)
                EXPECT_NE(KindOf(path), DiskKind::Missing) << path.toStdString();
            EXPECT_EQ(t.Text("TxtIn", 0), "C002") << "the customer stays chosen";
        }
}

// Delete History on 屋根 while another copy of the program moves read-outs
// 0012 and 0013 into it: before Delete History is pressed (its page shown
// from before the move), during its first question, or during the save
// question of an unsaved edit (whose save then finds 屋根's MeasData.csv
// changed, and refuses); or while a file manager copies a picture into it
// during that save question (the save goes through). Nothing is deleted or
// renumbered, what came in stays byte for byte and the box names it; with
// nothing changed, 屋根 goes.
TEST_P(WhatTheUserSaw, DeleteHistoryDeletesNothingThatCameInSinceThePageWasShown)
{
    enum When { NothingChanges, Before, FirstQuestion, SaveQuestion, PictureDuringSaveQuestion };
    for (const When when : {NothingChanges, Before, FirstQuestion, SaveQuestion, PictureDuringSaveQuestion}) {
        SCOPED_TRACE(when);
        Shown t(GetParam());
        ASSERT_EQ(t.Text("TxtIn", 11), "屋根");
        const bool edited = when == SaveQuestion || when == PictureDuringSaveQuestion;
        if (edited)
            t.Type("TxtIn", 6, "03-2222");
        QMap<QByteArray, Tree> expected;
        const QString roof = t.history(kRoof.folder) + u'/';
        const auto change = [&] {
            if (when == PictureDuringSaveQuestion)
                t.put("USER_DATA/" + kKey + "/1_屋根/Pictures/roof from above.jpg",
                      PictureBytes(32, 24, Qt::red));
            else
                t.moveAsAnotherCopy({kRead12, kRead13}, kRoof.folder);
            expected = t.histories();
        };
        if (when == Before)
            change();
        else if (when != NothingChanges)
            t.Dialogs().whileNextMessageShown = change;
        for (int k = 0; k < 3; ++k)
            t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");
        const QStringList boxes = t.TakeMessages();
        const QStringList asked = edited           ? QStringList{Ui(578), Ui(553), Ui(554)}
                                  : when == Before ? QStringList()
                                                   : QStringList{Ui(553), Ui(554)};
        switch (when) {
        case NothingChanges:
            EXPECT_EQ(boxes, asked + QStringList{Ui(UiDataDeleted)});
            EXPECT_EQ(PageFolders(), QStringList{"1_Berry"});
            continue;
        case SaveQuestion:
            EXPECT_EQ(boxes, (QStringList{Ui(578), Ui(867) + "\r\n\r\n" + roof + "MeasData.csv"}));
            break;
        case PictureDuringSaveQuestion:
            // Named before anything is asked about deleting.
            EXPECT_EQ(boxes, (QStringList{Ui(578), CameInBox({roof + "Pictures/roof from above.jpg"})}));
            EXPECT_EQ(LineOf(t.customer(kKey) + "/UserData.csv", 6), "03-2222") << "the edit saved";
            break;
        default:
            EXPECT_EQ(boxes, asked + QStringList{ChangedSinceBox(
                                         {roof + kRead12, roof + kRead13, roof + "MeasData.csv"})});
        }
        EXPECT_EQ(t.histories(), expected);
        EXPECT_EQ(PageFolders(), (QStringList{"1_屋根", "2_Berry"}));
    }
}

// The window's own work on the page since it was shown (a picture
// registered, the documents folder made) stops no delete.
TEST_P(WhatTheUserSaw, ThisWindowsOwnPicturesAndDocumentsStopNoDelete)
{
    for (const bool customer : {false, true}) {
        SCOPED_TRACE(customer ? "Delete Customer" : "Delete History");
        Shown t(GetParam());
        // Shown without its documents folder, which the button makes.
        t.remove(kKey + "/Documents");
        t.ClickCustomer("C002");
        const QString picture = t.w.env.root() + QStringLiteral("/chosen.png");
        WritePicture(picture);
        t.Dialogs().answerText(picture);
        t.Click("CmdPicReg", 0);
        t.Click("CmdBtn", 11);
        ASSERT_EQ(t.opened.size(), 1);
        EXPECT_EQ(t.TakeMessages(), QStringList());
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click(customer ? QStringLiteral("CmdBtn_1") : QStringLiteral("CmdDelete"));
        const QStringList asked = customer ? QStringList{Ui(517), Ui(518)} : QStringList{Ui(553), Ui(554)};
        EXPECT_EQ(t.TakeMessages(), asked + QStringList{Ui(UiDataDeleted)});
        EXPECT_FALSE(t.histories().contains(t.spelled(kRoof.folder)));
    }
}

// A file of the shown customer rewritten under its own name since it was
// shown: saved again by another copy of the program (a new file put in its
// place, of another size), or edited in place by hand (the same file, the
// same size, a later last write); before the delete is pressed or during
// its question. Nothing is deleted, the box names the file, and every byte
// stays. This window's own save, before the delete or on its save
// question, stops nothing.
TEST_P(WhatTheUserSaw, DeleteCustomerAndDeleteHistoryDeleteNothingRewrittenSinceShown)
{
    enum How { AnotherCopysSave, HandEditInPlace, OwnSave };
    enum When { Before, FirstQuestion };
    struct Case {
        const char* what;
        bool customer;
        QString file; // below the customer folder
        How how;
        When when;
    };
    const Case cases[] = {
        {"customer, 屋根's MeasData.csv saved by another copy during the question", true,
         "1_屋根/MeasData.csv", AnotherCopysSave, FirstQuestion},
        {"customer, Berry's MeasData.csv edited by hand before", true, "2_Berry/MeasData.csv",
         HandEditInPlace, Before},
        {"customer, UserData.csv edited by hand during the question", true, "UserData.csv", HandEditInPlace,
         FirstQuestion},
        {"history, 屋根's MeasData.csv edited by hand during the question", false, "1_屋根/MeasData.csv",
         HandEditInPlace, FirstQuestion},
        {"history, 屋根's picture saved again by another copy before", false, "1_屋根/Pictures/site.jpg",
         AnotherCopysSave, Before},
        {"history, a measurement of 屋根 edited by hand during the question", false, "1_屋根/" + kA,
         HandEditInPlace, FirstQuestion},
        {"customer, this window's save before", true, "", OwnSave, Before},
        {"history, this window's save before", false, "", OwnSave, Before},
        {"history, this window's save on its save question", false, "", OwnSave, FirstQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown t(GetParam());
        const QString path = t.customer(kKey) + u'/' + c.file;
        QMap<QByteArray, QByteArray> expected;
        const auto change = [&] {
            const QByteArray before = ReadFileBytes(path).value_or(QByteArray());
            ASSERT_FALSE(before.isEmpty());
            if (c.how == AnotherCopysSave) {
                WriteFileOrThrow(path, before + "memo of the other copy\r\n");
            } else {
                // The same length, another byte, and a last write that no
                // clock tick can take for the one shown.
                QByteArray edited = before;
                edited[edited.size() - 1] = edited.back() == 'x' ? 'y' : 'x';
                t.put("USER_DATA/" + kKey + u'/' + c.file, edited);
                const std::filesystem::path raw = (QFile::encodeName(t.w.env.dataFolder()) + '/' +
                                                   t.spelledPath("USER_DATA/" + kKey + u'/' + c.file))
                                                      .toStdString();
                std::filesystem::last_write_time(raw, std::filesystem::last_write_time(raw) +
                                                          std::chrono::seconds(2));
            }
            expected = t.subtree(kKey);
        };
        if (c.how == OwnSave) {
            t.Type("TxtIn", 6, "03-2222");
            if (c.when == Before) {
                t.Click("CmdBtn", 0);
                ASSERT_EQ(t.TakeMessages(), QStringList());
            }
        } else if (c.when == Before) {
            change();
        } else {
            t.Dialogs().whileNextMessageShown = change;
        }
        for (int k = 0; k < 3; ++k)
            t.Dialogs().answer(vbYes);
        if (c.customer)
            t.Click("CmdBtn", 1);
        else
            t.Click("CmdDelete");
        const QStringList boxes = t.TakeMessages();
        const QStringList asked = c.customer ? QStringList{Ui(517), Ui(518)} : QStringList{Ui(553), Ui(554)};
        if (c.how == OwnSave) {
            const QStringList saveQuestion = c.when == FirstQuestion ? QStringList{Ui(578)} : QStringList();
            EXPECT_EQ(boxes, saveQuestion + asked + QStringList{Ui(UiDataDeleted)});
            if (c.customer)
                EXPECT_TRUE(t.subtree(kKey).isEmpty());
            else
                EXPECT_EQ(PageFolders(), QStringList{"1_Berry"});
            continue;
        }
        const QStringList shownFirst = c.when == Before ? QStringList() : asked;
        EXPECT_EQ(boxes, shownFirst + QStringList{ChangedSinceBox({path})});
        EXPECT_EQ(t.subtree(kKey), expected) << "every byte kept";
        EXPECT_EQ(PageFolders(), (QStringList{"1_屋根", "2_Berry"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, WhatTheUserSaw, ::testing::Values(Spelling::Utf8, Spelling::CodePage932),
                         SpellingName);

// The in-place edit of a measurement of a construction history on the
// measurement-data tab: Enter writes the as-measured record under its new
// name, removes the old file and updates the four views (the corrected ones
// anew after a change of group), with the view shown chosen again; refused
// values, the total row, another measurement's file in the way, a failure
// half-way and the write faults.
#include "MeasTabWindow.h"

#include "app/MeasEditBox.h"
#include "common/SeenFiles.h"
#include "common/TextHelpers.h"
#include "customers/CustomerGlobals.h"
#include "instrument/MeasEdit.h"
#include "instrument/MeasFile.h"
#include "measview/Corrections.h"
#include "measview/MeasList.h"
#include "support/WriteFaults.h"

#include <QKeyEvent>
#include <QTime>

namespace {

const QString Record2 = QStringLiteral("240503_101500_0001-01-01.csv");

struct EditWindow : MeasTabWindow {
    // The history of customer 0 opened, unless `opened` is false.
    explicit EditWindow(bool opened = true)
    {
        if (opened)
            open(0);
    }
    QLineEdit* box() const { return control<QLineEdit>(QStringLiteral("TxtPoinrIn_0")); }
    // Opens the box over (row, col), types `text` and presses `key`.
    void edit(int row, int col, const QString& text, int key = Qt::Key_Return)
    {
        doubleClick(row, col);
        ASSERT_TRUE(box()->isVisible());
        box()->setText(text);
        press(key);
    }
    // A key pressed in the box.
    void press(int key) const
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box(), &event);
    }
    QString file(const QString& name) const { return historyFolder() + u'/' + name; }
    QStringList files() const { return QDir(historyFolder()).entryList(QDir::Files, QDir::Name); }
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> out;
        for (const QString& name : files())
            out.insert(name, FileBytes(file(name)));
        return out;
    }
};

QByteArray HistoryBytes(MeasRecord rec)
{
    MeasFileWriteOptions o;
    o.variant = MeasFileVariant::History;
    o.withSecondTemperature = true;
    return MeasFileBytes(rec, o);
}

// The four views of measurement r.
QList<std::array<QString, MeasRecord::FieldCount>> Views(int r)
{
    QList<std::array<QString, MeasRecord::FieldCount>> out;
    for (const auto* v : {&Global::MeasViewRecords, &Global::MeasRawRecords, &Global::MeasPmCorrRecords,
                          &Global::MeasStcRecords})
        out << (*v)[std::size_t(r)].F;
    return out;
}

} // namespace

TEST(MeasListEdit, TheFileGetsTheMeasuredValuesUnderItsNewNameAndTheViewShownStays)
{
    EditWindow t;
    t.form->SSTab3->setCurrentIndex(1); // Pm-corrected
    const QStringList before = t.files();
    t.edit(3, 1, QStringLiteral("10:16:0"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_FALSE(t.box()->isVisible());
    EXPECT_TRUE(t.grid()->isEnabled());

    const QString name = QStringLiteral("240503_101600_0001-01-01.csv");
    QStringList want = before;
    want.removeOne(Record2);
    want << name;
    want.sort();
    EXPECT_EQ(t.files(), want);
    EXPECT_EQ(Global::MeasFilePaths[1], t.file(name));
    for (const auto& v : Views(2))
        EXPECT_EQ(v[MeasRecord::Time], QStringLiteral("10:16:00"));
    EXPECT_EQ(FileBytes(t.file(name)), HistoryBytes(Global::MeasRawRecords[2]));
    // The Pm-corrected view is still shown, its rows written again.
    EXPECT_EQ(t.form->SSTab3->currentIndex(), 1);
    EXPECT_EQ(Global::MeasViewRecords[2].F, Global::MeasPmCorrRecords[2].F);
    EXPECT_EQ(t.grid()->TextMatrix(3, 1), QStringLiteral("10:16:00"));
    // The measuring position goes into the history file.
    t.edit(3, 5, QStringLiteral("屋根西"));
    const QList<QByteArray> lines = FileBytes(t.file(name)).split('\n');
    ASSERT_GT(lines.size(), 9);
    const MeasRecord& rec = Global::MeasRawRecords[2];
    EXPECT_EQ(lines[3], AnsiCodec::encode(Global::UiText.value(602) + QStringLiteral(",10:16:00\r")));
    EXPECT_EQ(lines[4], AnsiCodec::encode(Global::UiText.value(603) + QStringLiteral(",屋根西\r")));
    // The file's current of 60 and its negative one are written as the load holds them: 0.
    for (int k : {5, 6})
        EXPECT_TRUE(lines.contains(QStringLiteral("%1,%2,0\r").arg(k).arg(rec.IvPoints[std::size_t(k)][0]).toLatin1()))
            << k;
    EXPECT_EQ(lines[8], AnsiCodec::encode(Global::UiText.value(607) + u',' + rec.F[8] + u',' + rec.F[9] + u'\r'));
    EXPECT_EQ(t.files(), want);
}

TEST(MeasListEdit, ANewGroupCorrectsTheMeasurementWithThatGroupsCoefficients)
{
    EditWindow t;
    MakeCorrectedViews(true, true);
    const QString pmBefore = Global::MeasPmCorrRecords[2].F[15];
    ASSERT_FALSE(pmBefore.isEmpty());
    t.edit(3, 3, QStringLiteral("2"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(t.file(QStringLiteral("240503_101500_0001-02-01.csv"))));
    const CorrectionSet set = CorrectionSetOf(Global::ArrayConfiguration);
    EXPECT_EQ(Global::MeasPmCorrRecords[2].F, PmCorrected(Global::MeasRawRecords[2], set).F);
    EXPECT_EQ(Global::MeasStcRecords[2].F, StcCorrected(Global::MeasRawRecords[2], set).F);
    EXPECT_NE(Global::MeasPmCorrRecords[2].F[15], pmBefore);
    EXPECT_EQ(t.grid()->TextMatrix(3, 3), QStringLiteral("02"));
}

TEST(MeasListEdit, EscARefusedValueAndTheTotalRowChangeNothing)
{
    EditWindow t;
    t.form->SSTab3->setCurrentIndex(1);
    const auto contents = t.contents();
    const auto views = Views(2);
    const QStringList row = t.rowTexts(3);
    const auto unchanged = [&] {
        EXPECT_FALSE(t.box()->isVisible());
        EXPECT_TRUE(t.grid()->isEnabled());
        EXPECT_EQ(t.contents(), contents);
        EXPECT_EQ(Views(2), views);
        EXPECT_EQ(t.rowTexts(3), row);
        EXPECT_EQ(Global::MeasFilePaths[1], t.file(Record2));
    };
    // A refused value stays in the box over its cell, the list waiting,
    // until Esc drops it.
    const auto refused = [&](const QString& typed) {
        EXPECT_TRUE(t.box()->isVisible());
        EXPECT_EQ(t.box()->text(), typed);
        EXPECT_FALSE(t.grid()->isEnabled());
        t.press(Qt::Key_Escape);
        unchanged();
    };
    t.edit(3, 3, QStringLiteral("4"), Qt::Key_Escape);
    unchanged();
    const struct {
        int col;
        const char* typed;
    } cases[] = {{3, "0"}, {3, "11"}, {3, "x"}, {0, "2024/05/03"}, {5, "東,西"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        t.edit(3, c.col, QString::fromUtf8(c.typed));
        refused(QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(t.boxes(), QStringList{QStringLiteral("Heliodex|") + Global::UiText.value(UiMeasEditBadChar)});

    // The total row has no file: even with the box shown over it, Enter
    // writes nothing.
    t.dialogs().log.clear();
    const QStringList total = t.rowTexts(1);
    Global::CurMeasRow = 0;
    Global::EditColMeas = 0;
    t.box()->setText(QStringLiteral("24/06/01"));
    t.box()->show();
    int key = 13;
    TxtPoinrIn_KeyPress(0, key);
    EXPECT_EQ(key, 0);
    unchanged();
    EXPECT_EQ(t.rowTexts(1), total);
    EXPECT_TRUE(t.boxes().isEmpty());
}

TEST(MeasListEdit, ATickedMeasurementMovedInNameOrderKeepsItsTick)
{
    EditWindow t;
    ASSERT_EQ(t.tickedRows(), QList<int>({2, 4, 9}));
    // The measurement numbers of the ticked rows.
    const auto tickedNumbers = [] {
        QStringList numbers;
        for (int i = 0; i <= Global::MeasFileCount; ++i)
            if (Global::DisplayTick[std::size_t(i)] == 1)
                numbers << (i == 0 ? QStringLiteral("total") : Global::MeasRawRecords[std::size_t(i)].F[0]);
        numbers.sort();
        return numbers;
    };
    // Record 3 (ticked) dated after every other: its file goes last in name
    // order, and the rows after it move up at the next load.
    t.edit(4, 0, QStringLiteral("24/06/01"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(t.file(QStringLiteral("240601_102000_0002-02-01.csv"))));
    // Ticks changed after the edit, the total row's among them, are kept too.
    t.clickTick(3);
    t.grid()->setTick(1, true);
    const QStringList ticked = tickedNumbers();
    ASSERT_EQ(ticked.size(), 5);
    const QString total = Global::MeasViewRecords[0].F[15];

    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
    ASSERT_EQ(Global::MeasRawRecords[8].F[0], QStringLiteral("0002-02-01"));
    EXPECT_EQ(tickedNumbers(), ticked);
    EXPECT_EQ(t.tickedRows(), QList<int>({1, 2, 3, 8, 9}));
    EXPECT_EQ(Global::MeasViewRecords[0].F[15], total);
    EXPECT_EQ(FileBytes(t.file(QStringLiteral("CheckMemory.csv"))),
              QByteArray("True\r\nTrue\r\nTrue\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\nTrue\r\nTrue\r\n"));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
}

// Another measurement's file bears the name an edit of record 2 would give,
// or that name but for the letter case (a Windows disk holds one of the two).
TEST(MeasListEdit, AnotherMeasurementsFileIsNotReplaced)
{
    const struct {
        const char* what;
        const char* other; // the other measurement's file
        int col;
        const char* typed;
        const char* cell; // what the cell keeps
    } cases[] = {
        {"the same name", "240503_101600_0001-01-01.csv", 1, "10:16:00", "10:15:00"},
        {"the same name but for the case", "240503_101500_abcd-01-01.csv", 2, "ABCD", "0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditWindow t;
        const QString other = t.file(QLatin1String(c.other));
        ASSERT_TRUE(WriteFileAtomic(other, "another measurement"));
        const auto contents = t.contents();
        const MeasRecord before = Global::MeasRawRecords[2];
        t.edit(3, c.col, QLatin1String(c.typed));
        EXPECT_EQ(t.boxes(), QStringList{QStringLiteral("TxtPoinrIn_KeyPress|ERROR No:58 File already exists: ") + other});
        EXPECT_EQ(t.contents(), contents);
        EXPECT_EQ(Global::MeasRawRecords[2], before);
        EXPECT_EQ(Global::MeasFilePaths[1], t.file(Record2));
        EXPECT_EQ(t.grid()->TextMatrix(3, c.col), QLatin1String(c.cell));
        // The value typed waits in the box for another one.
        EXPECT_TRUE(t.box()->isVisible());
        EXPECT_EQ(t.box()->text(), QLatin1String(c.typed));
    }
}

// The edit writes the whole record as the list holds it. Edits in a row
// of one measurement each find the file as this window left it; once
// another copy of the program has saved the file (its measuring position
// set), the next edit names the file and writes nothing.
TEST(MeasListEdit, AFileSavedElsewhereSinceTheListWasLoadedIsNamedAndNotWritten)
{
    EditWindow t;
    const QString path = t.file(QStringLiteral("240503_101700_0001-01-01.csv"));
    t.edit(3, 1, QStringLiteral("10:16:00"));
    t.edit(3, 5, QStringLiteral("West"));
    t.edit(3, 1, QStringLiteral("10:17:00"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    ASSERT_EQ(Global::MeasFilePaths[1], path);
    EXPECT_EQ(FileBytes(path), HistoryBytes(Global::MeasRawRecords[2]));
    EXPECT_EQ(Global::MeasRawRecords[2].F[MeasRecord::Position], QStringLiteral("West"));

    // The other copy lists the file as the load reads it and saves its position.
    MeasRecord other = HistoryMeasRecord(ReadFileBytes(path));
    other.F[MeasRecord::Position] = QStringLiteral("BPOS");
    ASSERT_TRUE(WriteFileAtomic(path, HistoryBytes(other)));
    const auto contents = t.contents();
    const MeasRecord listed = Global::MeasRawRecords[2];
    t.edit(3, 1, QStringLiteral("10:18:00"));
    EXPECT_EQ(t.boxes(), QStringList{QStringLiteral("Heliodex|") + Global::UiText.value(UiChangedOutside) +
                                     QStringLiteral("\r\n\r\n") + path});
    EXPECT_EQ(t.contents(), contents);
    EXPECT_EQ(Global::MeasRawRecords[2], listed);
    EXPECT_EQ(Global::MeasFilePaths[1], path);
    EXPECT_EQ(t.grid()->TextMatrix(3, 1), QStringLiteral("10:17:00"));
    EXPECT_FALSE(t.box()->isVisible());
}

// A history of 805 files lists the first 800 by name. An edit that moves a
// ticked measurement's name past the 800th takes it out of the next load's
// list and brings the 801st in: no tick goes over to that one, and the
// totals stored are those of the rows ticked.
TEST(MeasListEdit, ARenamePastThe800thMovesNoTickOntoAnotherMeasurement)
{
    EditWindow t(false);
    MeasRecord rec = ReadMeasFile(t.file(Record2), MeasFileVariant::History);
    // 797 more, measured on 25/01/01 one second apart, each of its own Pm;
    // after the fixture's eight, the first 792 of them are listed.
    constexpr int Added = 797;
    const auto numberOf = [](int i) { return QStringLiteral("%1-01-01").arg(1000 + i, 4, 10, QLatin1Char('0')); };
    for (int i = 0; i < Added; ++i) {
        rec.F[MeasRecord::Number] = numberOf(i);
        rec.F[MeasRecord::Date] = QStringLiteral("25/01/01");
        rec.F[MeasRecord::Time] = QTime(0, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss"));
        rec.F[15] = QString::number(1000 + i);
        QFile f(t.file(MeasFileName(rec)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(HistoryBytes(rec));
    }
    t.open(0);
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    ASSERT_EQ(Global::MeasFileCount, 800);
    ASSERT_EQ(Global::MeasFilePaths[1], t.file(Record2));
    ASSERT_EQ(Global::MeasRawRecords[800].F[0], numberOf(791));

    // Record 2 and the last row ticked; record 2 dated after every other.
    t.grid()->setTick(3, true);
    t.grid()->setTick(801, true);
    t.edit(3, 0, QStringLiteral("26/01/01"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();

    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
    ASSERT_EQ(Global::MeasFileCount, 800);
    // The 801st came in unticked; the edited measurement left the list.
    EXPECT_EQ(Global::MeasRawRecords[800].F[0], numberOf(792));
    EXPECT_EQ(Global::DisplayTick[800], 0);
    QStringList ticked;
    for (int i = 0; i <= 800; ++i)
        if (Global::DisplayTick[std::size_t(i)] == 1)
            ticked << Global::MeasRawRecords[std::size_t(i)].F[0];
    EXPECT_EQ(ticked, QStringList{numberOf(791)});
    QByteArray memory = QByteArray("False\r\n").repeated(800 - 1);
    memory += "True\r\nFalse\r\n";
    EXPECT_EQ(FileBytes(t.file(QStringLiteral("CheckMemory.csv"))), memory);
    EXPECT_EQ(FileBytes(t.file(QStringLiteral("MeasData.csv"))).split('\n').value(2), QByteArray("SEL_OK,1791.00\r"));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
}

namespace {

// The date of record 2 edited to 24/06/01, from the box as the double-click
// leaves it.
Saver DateEdit(EditWindow& t)
{
    return {QStringLiteral("TxtPoinrIn_KeyPress (history)"), t.historyFolder(),
            [&t] {
                QDir(t.historyFolder()).removeRecursively();
                CopyHistoryFixture(t.historyFolder());
                // A folder made anew is another: its customer is chosen
                // again, and then the history.
                CmbCodeName_Click(0);
                CmbHistorySel_Click(0);
                Global::CurMeasRow = 2;
                Global::EditColMeas = 0;
                t.grid()->setEnabled(false);
                t.box()->setText(QStringLiteral("24/6/1"));
                t.box()->show();
            },
            [] {
                int key = 13;
                TxtPoinrIn_KeyPress(0, key);
                return key == 0;
            }};
}

// Each run of the edit lays its history out and chooses it again: the
// failure points in shares that run side by side.
using MeasListEditWriteFaults = SweepShares<::testing::Test, 2>;

} // namespace

TEST(MeasListEdit, AnEditFailingHalfWayLeavesFilesViewsAndListAsTheyWere)
{
    EditWindow t;
    const Saver edit = DateEdit(t);
    // The rename of the rewritten file to its new name fails.
    const int renameStep = StepNumberOf(edit, FileIoFaults::Step::Move, Record2);
    ASSERT_GT(renameStep, 0);
    edit.arrange();
    const auto contents = t.contents();
    const auto views = Views(2);
    const QStringList row = t.rowTexts(3);
    t.dialogs().log.clear();
    FileIoFaults::FailAt(renameStep);
    edit.run();
    FileIoFaults::Reset();
    ASSERT_EQ(t.boxes().size(), 1);
    EXPECT_TRUE(t.boxes()[0].startsWith(QStringLiteral("TxtPoinrIn_KeyPress|ERROR No:")));
    EXPECT_EQ(t.contents(), contents);
    EXPECT_EQ(Views(2), views);
    EXPECT_EQ(t.rowTexts(3), row);
    EXPECT_EQ(Global::MeasFilePaths[1], t.file(Record2));
    // Not taken, the date typed stays in the box.
    EXPECT_TRUE(t.box()->isVisible());
    EXPECT_EQ(t.box()->text(), QStringLiteral("24/6/1"));
    EXPECT_FALSE(t.grid()->isEnabled());
}

TEST_P(MeasListEditWriteFaults, EveryWriteOfTheEditSurvivesAFaultAndAFullDisk)
{
    EditWindow t;
    CheckWriteFaults(DateEdit(t), share());
}
INSTANTIATE_SWEEP_SHARES(MeasListEditWriteFaults);

TEST(MeasListEdit, APositionTheFileCannotHoldIsRefusedNamingItAndNothingIsWritten)
{
    EditWindow t;
    const auto contents = t.contents();
    const auto views = Views(2);
    const QStringList row = t.rowTexts(3);
    const QString typed = QStringLiteral("Müllerstraße");
    t.doubleClick(3, 5);
    ASSERT_TRUE(t.box()->isVisible());
    t.box()->selectAll();
    for (QChar ch : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(t.box(), &press);
    }
    ASSERT_EQ(t.box()->text(), typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(t.box(), &enter);

    ASSERT_EQ(t.boxes().size(), 1);
    EXPECT_TRUE(t.boxes()[0].startsWith(QStringLiteral("Heliodex|") + Global::UiText.value(UiTextNotHeld)));
    EXPECT_TRUE(t.boxes()[0].endsWith(Global::UiText.value(UiPositionField) + QStringLiteral(": \"ü\" (U+00FC)")))
        << t.boxes()[0].toStdString();
    // The box stays open with the text typed, for the user to correct.
    EXPECT_TRUE(t.box()->isVisible());
    EXPECT_EQ(t.box()->text(), typed);
    EXPECT_FALSE(t.grid()->isEnabled());
    EXPECT_EQ(t.contents(), contents);
    EXPECT_EQ(Views(2), views);
    EXPECT_EQ(t.rowTexts(3), row);

    // Corrected, Enter takes it.
    t.box()->setText(QStringLiteral("Muellerstrasse"));
    t.press(Qt::Key_Return);
    EXPECT_FALSE(t.box()->isVisible());
    EXPECT_TRUE(t.grid()->isEnabled());
    for (const auto& v : Views(2))
        EXPECT_EQ(v[MeasRecord::Position], QStringLiteral("Muellerstrasse"));
    EXPECT_EQ(t.boxes().size(), 1);
}

// A long history: the list holds no texts of its own for it but shows each
// row as its measurement gives it. Scrolled to its last row, that row is
// painted and edited in place like any other: the file, the views and the
// cell take the value.
TEST(MeasListEdit, TheLastRowOfALongHistoryScrolledToIsShownAndEdited)
{
    EditWindow t(false);
    MeasRecord rec = ReadMeasFile(t.file(Record2), MeasFileVariant::History);
    constexpr int Added = 150;
    for (int i = 0; i < Added; ++i) {
        rec.F[MeasRecord::Number] = QStringLiteral("%1-01-01").arg(100 + i, 4, 10, QLatin1Char('0'));
        rec.F[MeasRecord::Date] = QStringLiteral("24/06/01");
        rec.F[MeasRecord::Time] = QStringLiteral("10:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10,
                                                                                                    QLatin1Char('0'));
        ASSERT_TRUE(WriteFileAtomic(t.file(MeasFileName(rec)), HistoryBytes(rec)));
    }
    t.open(0);
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    const int count = Global::MeasFileCount;
    ASSERT_EQ(count, 8 + Added);
    const int last = count + 1;
    ASSERT_EQ(t.grid()->Rows(), last + 1);

    t.grid()->setTopRow(last);
    WaitForPaint();
    ASSERT_GT(t.grid()->TopRow(), count / 2);
    EXPECT_TRUE(t.grid()->viewport()->rect().contains(t.at(last, 5).toPoint()));
    EXPECT_EQ(t.rowTexts(last),
              MeasListCells(Global::MeasViewRecords[std::size_t(count)], false, MeasRowWriter::Load, false));
    EXPECT_EQ(t.grid()->TextMatrix(last, 1), QStringLiteral("10:02:29"));
    const QImage before = t.grid()->viewport()->grab().toImage();
    const int top = t.grid()->TopRow();

    t.edit(last, 5, QStringLiteral("北端"));
    ASSERT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(t.grid()->TextMatrix(last, 5), QStringLiteral("北端"));
    EXPECT_EQ(t.grid()->TopRow(), top);
    for (const auto& v : Views(count))
        EXPECT_EQ(v[MeasRecord::Position], QStringLiteral("北端"));
    const QString path = Global::MeasFilePaths[std::size_t(count) - 1];
    EXPECT_EQ(ReadMeasFile(path, MeasFileVariant::History).F[MeasRecord::Position], QStringLiteral("北端"));
    // The row on screen shows the new text.
    WaitForPaint();
    EXPECT_NE(t.grid()->viewport()->grab().toImage(), before);
}

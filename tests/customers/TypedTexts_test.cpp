// What the user types or pastes into the customer tab reaches the files as
// typed, or is refused with a message: a line break pasted into a one-line
// box becomes blanks and moves no field; a character code page 932 cannot
// hold is refused, naming the field and the character, with nothing
// written and the text left in its box; the history pages end at the 99th,
// the last history the files keep.
#include "customers/support/CustomerTabEnv.h"

#include "common/TextHelpers.h"
#include "customers/CustomerForm.h"
#include "customers/HistoryPages.h"
#include "customers/TabControls.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace CustomerTabTest;
using CustomerFixture::Bytes;
using CustomerFixture::Put;
using CustomerFixture::Snapshot;

namespace {

// The one-line boxes that are no folder names: the customer's fields from
// the reading to the registration date, and the 15 contractor boxes.
QStringList OneLineBoxes()
{
    QStringList boxes;
    for (int k = 2; k <= 9; ++k)
        boxes << Name("TxtIn", k);
    for (const char* column : {"TxtCompanyName", "TxtCompanyTel", "TxtCompanyCharge"})
        for (int i = 0; i < 5; ++i)
            boxes << Name(column, i);
    return boxes;
}

class TypedTextsTest : public ::testing::Test {
  protected:
    CustomerTabEnv t;
    QString customer;

    void Open(int histories) { customer = t.Open(Hayashi(histories)); }

    // A paste as the user makes it: the text on the clipboard, the box's
    // text selected, Ctrl+V.
    void RealPaste(const QString& box, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(t.Ctl(box));
        ASSERT_NE(edit, nullptr) << box.toStdString();
        QGuiApplication::clipboard()->setText(text);
        edit->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(edit, &release);
    }

    // Keys typed at the end of a box's text, as the user types them after
    // what the box shows.
    void TypeAtEnd(const QString& box, const QString& text)
    {
        QObject* o = t.Ctl(box);
        if (auto* e = qobject_cast<QLineEdit*>(o))
            e->end(false);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(o))
            m->moveCursor(QTextCursor::End);
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, ch.isLetterOrNumber() ? Qt::Key_A : 0, Qt::NoModifier,
                            QString(ch));
            QCoreApplication::sendEvent(o, &press);
        }
    }

    // Customer H001 with one history, the address (line 6 of UserData.csv)
    // and the history's memo replaced by `bytes`.
    void OpenWithBytes(const QByteArray& bytes)
    {
        customer = t.Write(Hayashi(1));
        QList<QByteArray> user = AnsiCodec::splitLineBytes(Bytes(customer + "/UserData.csv"));
        user[5] = bytes;
        Put(customer + "/UserData.csv", AnsiCodec::joinLineBytes(user));
        QList<QByteArray> meas = AnsiCodec::splitLineBytes(Bytes(customer + "/1_Job1/MeasData.csv"));
        meas[9] = bytes;
        Put(customer + "/1_Job1/MeasData.csv", AnsiCodec::joinLineBytes(meas));
        t.Load();
        t.ClickCustomer("H001");
        t.TakeMessages();
    }
};

} // namespace

TEST_F(TypedTextsTest, ALineBreakPastedIntoAOneLineBoxBecomesBlanksAndEveryFieldStaysInItsPlace)
{
    const struct {
        const char* name;
        QString lineBreak;
        QString blanks;
    } cases[] = {
        {"CR LF", QStringLiteral("\r\n"), QStringLiteral("  ")},
        {"lone CR", QStringLiteral("\r"), QStringLiteral(" ")},
    };
    Open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList boxes = OneLineBoxes();
        for (const QString& box : boxes) {
            RealPaste(box, box + c.lineBreak + QStringLiteral("second"));
            ASSERT_TRUE(t.Text(box).contains(u'\r')) << "the box keeps the pasted break: " << box.toStdString();
        }
        ASSERT_TRUE(Global::TabModified[0]);
        Global::MessWindowText.clear();
        t.Click("CmdBtn", 0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        EXPECT_EQ(Global::MessWindowText, "Save OK");

        // The files keep their shape: UserData.csv ten fields and the memo's
        // line, the contractors fifteen lines.
        const QStringList user = AnsiCodec::splitLines(Bytes(customer + "/UserData.csv"));
        ASSERT_EQ(user.size(), 11);
        EXPECT_EQ(user[6], QStringLiteral("TxtIn_6") + c.blanks + QStringLiteral("second"));
        EXPECT_EQ(user[9], QStringLiteral("TxtIn_9") + c.blanks + QStringLiteral("second"));
        EXPECT_EQ(user[10], QStringLiteral("memo of H001"));
        const QStringList firms = AnsiCodec::splitLines(Bytes(customer + "/1_Job1/ConstructionContractor.csv"));
        ASSERT_EQ(firms.size(), 15);
        EXPECT_EQ(firms[14], QStringLiteral("TxtCompanyCharge_4") + c.blanks + QStringLiteral("second"));

        // Read again from the files: every box shows its own text.
        t.ClickCustomer("H001");
        for (const QString& box : boxes)
            EXPECT_EQ(t.Text(box), box + c.blanks + QStringLiteral("second")) << box.toStdString();
        EXPECT_EQ(t.Text("TxtIn", 0), "H001");
        EXPECT_EQ(t.Text("TxtIn", 1), "Hayashi");
        EXPECT_EQ(t.Text("TxtIn", 10), "memo of H001");
        EXPECT_EQ(t.Text("TxtIn", 11), "Job1");
        EXPECT_EQ(t.Text("TxtIn", 12), "memo 1");
    }
}

TEST_F(TypedTextsTest, ALineBreakInTheControlNumberOrNameIsRefusedByTheNameCheck)
{
    Open(1);
    const auto before = Snapshot(customer);
    for (int box : {0, 1}) {
        for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\r")}) {
            SCOPED_TRACE(testing::Message() << "TxtIn_" << box << (lineBreak.size() == 2 ? " CR LF" : " CR"));
            const QString typed = QStringLiteral("H0") + lineBreak + QStringLiteral("01");
            RealPaste(Name("TxtIn", box), typed);
            t.Click("CmdBtn", 0);
            EXPECT_EQ(t.TakeMessages(), QStringList{Ui(CustomerUi::UiNameNotPortable)});
            EXPECT_EQ(t.Text("TxtIn", box), typed);
            EXPECT_TRUE(SameFiles(Snapshot(customer), before));
            RealPaste(Name("TxtIn", box), box == 0 ? QStringLiteral("H001") : QStringLiteral("Hayashi"));
        }
    }
}

TEST_F(TypedTextsTest, ACharacterTheFilesCannotHoldIsRefusedNamingTheFieldAndNothingIsWritten)
{
    const struct {
        const char* box;
        int index;
        const char* typed;
        QString field;
        const char* named; // the character as the message names it
    } cases[] = {
        {"TxtIn", 5, "Müllerstraße 5", Ui(17), "\"ü\" (U+00FC)"},
        {"TxtIn", 2, "Straße", Ui(14), "\"ß\" (U+00DF)"},
        {"TxtCompanyName", 0, "Müllerstraße", Ui(41) + QStringLiteral(" 1"), "\"ü\" (U+00FC)"},
        {"TxtCompanyCharge", 4, "Café", Ui(43) + QStringLiteral(" 5"), "\"é\" (U+00E9)"},
        {"TxtIn", 12, "Müllerstraße", Ui(37), "\"ü\" (U+00FC)"},
        {"TxtIn", 10, "Müllerstraße", Ui(22), "\"ü\" (U+00FC)"},
    };
    Open(2);
    const auto before = Snapshot(customer);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << '_' << c.index);
        const QString old = t.Text(c.box, c.index);
        const QString typed = QString::fromUtf8(c.typed);
        t.Type(c.box, c.index, typed);
        Global::MessWindowText.clear();
        t.Click("CmdBtn", 0);
        const QStringList messages = t.TakeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(Ui(UiTextNotHeld)));
        EXPECT_TRUE(messages[0].endsWith(c.field + QStringLiteral(": ") + QString::fromUtf8(c.named)))
            << messages[0].toStdString();
        EXPECT_NE(Global::MessWindowText, "Save OK");
        EXPECT_TRUE(Global::TabModified[0]);
        EXPECT_EQ(t.Text(c.box, c.index), typed);
        EXPECT_TRUE(SameFiles(Snapshot(customer), before));
        t.Type(c.box, c.index, old);
    }

    // The array configuration window's memo is saved with the customer.
    ASSERT_TRUE(Global::ArraySetForm);
    auto* equipment = Global::ArraySetForm->findChild<QPlainTextEdit*>(QStringLiteral("TxtExData"));
    ASSERT_NE(equipment, nullptr);
    const QString equipmentBefore = equipment->toPlainText();
    equipment->setPlainText(QStringLiteral("Müller inverter"));
    t.Click("CmdBtn", 0);
    const QStringList arrayMessages = t.TakeMessages();
    ASSERT_EQ(arrayMessages.size(), 1);
    EXPECT_TRUE(arrayMessages[0].endsWith(Ui(292) + QStringLiteral(": \"ü\" (U+00FC)"))) << arrayMessages[0].toStdString();
    EXPECT_EQ(equipment->toPlainText(), QStringLiteral("Müller inverter"));
    EXPECT_TRUE(SameFiles(Snapshot(customer), before));
    equipment->setPlainText(equipmentBefore);

    // A memo typed on another page is named with its history.
    t.Type("TxtIn", 12, QStringLiteral("Café"));
    t.Dialogs().answer(vbNo); // turn the page without saving
    t.Click("CmdScl", 1);
    t.Click("CmdBtn", 0);
    const QStringList messages = t.TakeMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].endsWith(Ui(37) + QStringLiteral(" (") + Ui(31) + QStringLiteral(" 1): \"é\" (U+00E9)")))
        << messages[1].toStdString();
    EXPECT_TRUE(SameFiles(Snapshot(customer), before));
}

TEST_F(TypedTextsTest, TheNinetyNinthHistoryPageIsTheLast)
{
    Open(98);
    for (int i = 0; i < 98; ++i)
        t.Click("CmdScl", 1);
    ASSERT_EQ(t.Text("LblPage"), "99");
    EXPECT_EQ(t.Text("TxtIn", 11), "") << "the empty page for a 99th history";
    t.Type("TxtIn", 11, QStringLiteral("Last"));
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_TRUE(QFileInfo(customer + "/99_Last/MeasData.csv").isFile());
    EXPECT_EQ(t.Text("LblTotalPage"), "99");

    // With 99 histories there is no page after the 99th.
    ASSERT_EQ(t.Text("LblPage"), "99");
    t.Click("CmdScl", 1);
    EXPECT_EQ(t.Text("LblPage"), "99");
    EXPECT_EQ(Global::HistoryPage, 98);
    EXPECT_EQ(t.Text("TxtIn", 11), "Last");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

TEST_F(TypedTextsTest, AHistoryOnAPagePastTheNinetyNinthIsRefusedNotDropped)
{
    Open(99);
    // A page past the last can only be reached by a reload that puts the
    // page shown back; a history named there is never saved as "Save OK".
    Global::HistoryPage = 99;
    MeasDataPageChange();
    const auto before = Snapshot(customer);
    t.Type("TxtIn", 11, QStringLiteral("Extra"));
    Global::MessWindowText.clear();
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(CustomerUi::UiHistoryPagePastLast)});
    EXPECT_NE(Global::MessWindowText, "Save OK");
    EXPECT_EQ(t.Text("TxtIn", 11), "Extra");
    EXPECT_TRUE(SameFiles(Snapshot(customer), before));
}

// Bytes that are no character (copied from another PC) in the address and
// a history's memo: the boxes and the customer list show them alike, and a
// save of another edit writes them back as they were, without a refusal.
TEST_F(TypedTextsTest, BytesThatAreNoCharacterStayAsTheyWereWhenAnotherFieldIsSaved)
{
    const QByteArray stray = "Osaka \x81\xFF Kita";
    OpenWithBytes(stray);
    const QString shown = t.Text("TxtIn", 5);
    EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Osaka ")) && shown.endsWith(QStringLiteral(" Kita")));
    EXPECT_EQ(t.Grid().TextMatrix(t.RowOf("H001"), 5), shown);
    EXPECT_EQ(t.Text("TxtIn", 12), shown);
    const auto before = Snapshot(customer);

    const struct {
        const char* what;
        const char* box;
        int index;
        QString typed;
        QString history; // the history's folder after the save
    } edits[] = {
        {"Phone 1", "TxtIn", 6, QStringLiteral("026-2"), QStringLiteral("1_Job1")},
        {"the history's name", "TxtIn", 11, QStringLiteral("Roof"), QStringLiteral("1_Roof")},
    };
    QList<QByteArray> user = AnsiCodec::splitLineBytes(before.value("UserData.csv"));
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        t.Type(e.box, e.index, e.typed);
        Global::MessWindowText.clear();
        t.Click("CmdBtn", 0);
        EXPECT_EQ(t.TakeMessages(), QStringList());
        EXPECT_EQ(Global::MessWindowText, "Save OK");

        if (e.index == 6)
            user[6] = "026-2";
        EXPECT_EQ(Bytes(customer + "/UserData.csv"), AnsiCodec::joinLineBytes(user));
        // The history's memo keeps its bytes; every other file is as it was.
        const QString h = customer + u'/' + e.history + u'/';
        QList<QByteArray> meas = AnsiCodec::splitLineBytes(before.value("1_Job1/MeasData.csv"));
        meas[0] = e.history.mid(2).toLatin1();
        EXPECT_EQ(Bytes(h + "MeasData.csv"), AnsiCodec::joinLineBytes(meas));
        EXPECT_EQ(Bytes(customer + "/MakerData.csv"), before.value("MakerData.csv"));
        for (const QString file : {"ConstructionContractor.csv", "PictureData.csv"})
            EXPECT_EQ(Bytes(h + file), before.value("1_Job1/" + file)) << file.toStdString();
        EXPECT_EQ(t.Text("TxtIn", 5), shown);
    }
}

// A line feed alone inside a memo line (a file from an editor that wrote
// one) shows as a line break in the memo box. A save of another edit writes
// both memos back byte for byte, the memo of the history not shown too;
// an edit of a memo keeps the line feed in the part the user left as it
// was.
TEST_F(TypedTextsTest, ALineFeedInsideAMemoLineStaysWhereTheMemoWasNotEdited)
{
    customer = t.Write(Hayashi(2));
    const QString user = customer + "/UserData.csv";
    QList<QByteArray> userLines = AnsiCodec::splitLineBytes(Bytes(user));
    userLines = userLines.mid(0, 10) + QList<QByteArray>{"note\none", "note two"};
    Put(user, AnsiCodec::joinLineBytes(userLines));
    const QString meas[] = {customer + "/1_Job1/MeasData.csv", customer + "/2_Job2/MeasData.csv"};
    for (const QString& m : meas) {
        QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(m));
        lines = lines.mid(0, 9) + QList<QByteArray>{"m1\nm1b", "m2"};
        Put(m, AnsiCodec::joinLineBytes(lines));
    }
    t.Load();
    t.ClickCustomer("H001");
    t.TakeMessages();
    const auto before = Snapshot(customer);
    ASSERT_EQ(t.Text("TxtIn", 12), "m1\nm1b\nm2");

    t.Type("TxtIn", 6, QStringLiteral("026-2"));
    Global::MessWindowText.clear();
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList());
    EXPECT_EQ(Global::MessWindowText, "Save OK");
    userLines[6] = "026-2";
    EXPECT_EQ(Bytes(user), AnsiCodec::joinLineBytes(userLines));
    for (const QString& m : meas)
        EXPECT_EQ(Bytes(m), before.value(m.mid(customer.size() + 1))) << m.toStdString();

    TypeAtEnd(Name("TxtIn", 12), QStringLiteral("x"));
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList());
    EXPECT_TRUE(Bytes(meas[0]).endsWith("\r\nm1\nm1b\r\nm2x\r\n"));
    EXPECT_EQ(Bytes(meas[1]), before.value("2_Job2/MeasData.csv"));
}

// A field whose last byte is the first of a character cut off: what the
// user types after it is saved as typed (it reads back as the box showed
// it), or refused naming the field; never saved as another character.
TEST_F(TypedTextsTest, TextTypedAfterALoneFirstByteIsSavedAsShownOrRefused)
{
    OpenWithBytes("Panel \x8A");
    const QString shown = t.Text("TxtIn", 5);
    ASSERT_EQ(t.Text("TxtIn", 12), shown);
    const struct {
        const char* box;
        QString field;
    } fields[] = {{"TxtIn_5", Ui(17)}, {"TxtIn_12", Ui(37)}};
    for (const auto& f : fields) {
        for (const QString& typed : {QStringLiteral("A"), QStringLiteral("@home")}) {
            SCOPED_TRACE(testing::Message() << f.box << " + " << typed.toStdString());
            const auto before = Snapshot(customer);
            TypeAtEnd(f.box, typed);
            ASSERT_EQ(t.Text(f.box), shown + typed);
            Global::MessWindowText.clear();
            t.Click("CmdBtn", 0);
            EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiKeptByteJoins) + QStringLiteral("\n\n") + f.field +
                                                    QStringLiteral(": \"Panel [8A]") + typed + u'"'});
            EXPECT_NE(Global::MessWindowText, "Save OK");
            EXPECT_TRUE(SameFiles(Snapshot(customer), before));
            EXPECT_EQ(t.Text(f.box), shown + typed);
            if (auto* e = qobject_cast<QLineEdit*>(t.Ctl(f.box)))
                e->setText(shown);
            else
                qobject_cast<QPlainTextEdit*>(t.Ctl(f.box))->setPlainText(shown);
        }
    }

    // A blank after the byte: saved, and read back as the box showed it.
    for (const auto& f : fields)
        TypeAtEnd(f.box, QStringLiteral(" A"));
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList());
    EXPECT_EQ(AnsiCodec::splitLineBytes(Bytes(customer + "/UserData.csv"))[5], "Panel \x8A A");
    EXPECT_EQ(AnsiCodec::splitLineBytes(Bytes(customer + "/1_Job1/MeasData.csv"))[9], "Panel \x8A A");
    t.ClickCustomer("H001");
    EXPECT_EQ(t.Text("TxtIn", 5), shown + " A");
    EXPECT_EQ(t.Text("TxtIn", 12), shown + " A");
}

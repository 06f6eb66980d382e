// Every box that names files or folders fits the program's target screen,
// 1366 x 768, in English and in Japanese, its buttons on it: it names ten
// of a long list and counts the rest. Each box is the real one, shown on a
// screen of that size and answered with a button once there; the texts are
// those the scripted dialogs record. And a box of any text, however long,
// is never taller or wider than the screen's free area: its text scrolls.
// With HX_SCREENS_DIR set, such a box is saved there as
// messagebox-long-<en|ja>.png.
#include "MeasTabsEnv.h"

#include "app/DataControl.h"
#include "common/FileHelpers.h"
#include "common/SeenFiles.h"
#include "customers/UserData.h"
#include "measview/MeasViewTab.h"
#include "measview/SecondMeasTab.h"
#include "measview/TickMemory.h"
#include "platform/PathText.h"
#include "platform/QtDialogs.h"
#include "support/EventWait.h"
#include "support/WindowSystem.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScrollArea>
#include <QTimer>

#include <functional>

using namespace MeasTabsTest;

namespace {

const QSize Target(1366, 768);

QMessageBox::StandardButton ButtonOf(int answer)
{
    switch (answer) {
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    case vbCancel:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// A message box as it stood on the screen.
struct ShownBox {
    QString text;
    QRect frame;          // the box in its frame
    QList<QRect> buttons; // each button, on the screen
    bool scrolls = false; // its text in an area that scrolls
    QPixmap look;         // what it showed
};

// Message boxes answered as the script says (and recorded by it), each also
// shown as the real box and closed with that answer's button once on the
// screen.
class RealBoxes : public ScriptedDialogs {
  public:
    QList<ShownBox> shown;

    int message(const MessageRequest& r) override
    {
        const int answer = ScriptedDialogs::message(r);
        ShownBox seen{r.text, {}, {}, false, {}};
        QTimer user;
        WhenModalShown(user, [&](QWidget* w) {
            seen.frame = w->frameGeometry();
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            seen.scrolls = box->findChild<QScrollArea*>(QStringLiteral("ScrolledText")) != nullptr;
            seen.look = box->grab();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            if (QAbstractButton* b = box->button(ButtonOf(answer)))
                b->click();
            else
                box->close();
        });
        QtDialogs().message(r);
        shown << seen;
        return answer;
    }
};

// The main window in language `code` over K001 Kimura (histories 1_East,
// 2_West, 3_North_roof), every box a real one.
class OnTheTargetScreen : public CustomerTabEnv {
  public:
    explicit OnTheTargetScreen(const QString& code)
    {
        Write(Kimura());
        Load(code);
        real = new RealBoxes;
        setDialogs(std::unique_ptr<::Dialogs>(real));
        w.env.dialogs = real;
    }
    ~OnTheTargetScreen() { FileIoFaults::Reset(); }

    QString history(const QString& folder) const
    {
        return Folder(QStringLiteral("K001_Kimura")) + u'/' + folder;
    }
    FlexGrid& measList() const { return *w.form->MfgMeasList; }

    // `n` measurement files in history `folder`, measured a minute apart:
    // their paths.
    QStringList measurements(const QString& folder, int n) const
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            MeasRecord r = ReadOut(
                QStringLiteral("%1-01-01").arg(i + 1, 4, 10, QChar(u'0')), QStringLiteral("24/05/03"),
                QTime(9, 0).addSecs(60 * i).toString(QStringLiteral("HH:mm:ss")), QStringLiteral("200"));
            paths << WriteMeasFile(history(folder), r, {MeasFileVariant::History});
        }
        return paths;
    }
    // History 2_West listed on the measurement-data tab.
    void listWest()
    {
        ClickCustomer(QStringLiteral("K001"));
        Click("CmdScl", 1);
        Tabs().setCurrentIndex(1);
        ASSERT_EQ(Global::MeasHistoryFolder, history(QStringLiteral("2_West")));
    }
    // 2_West listed with 31 measurements, all ticked; then thirty of them
    // deleted outside the program. Nothing shown so far is kept.
    void thirtyTickedGone()
    {
        const QStringList files = measurements(QStringLiteral("2_West"), 31);
        listWest();
        CmdDspAll_Click();
        ASSERT_EQ(TickedNumbers().size(), 32);
        for (const QString& path : files.mid(1))
            ASSERT_TRUE(QFile::remove(path));
        TakeMessages();
        real->shown.clear();
    }

    RealBoxes* real = nullptr;
};

// Every box shown lies within the screen's free area, 768 pixels high at
// most, each of its buttons on the screen.
void ExpectOnTheScreen(const QList<ShownBox>& boxes)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const ShownBox& b : boxes) {
        SCOPED_TRACE(b.text.left(120).toStdString());
        EXPECT_FALSE(b.frame.isEmpty());
        EXPECT_LE(b.frame.height(), Target.height());
        EXPECT_TRUE(screen.contains(b.frame))
            << b.frame.x() << ',' << b.frame.y() << ' ' << b.frame.width() << 'x' << b.frame.height();
        EXPECT_FALSE(b.buttons.isEmpty());
        for (const QRect& button : b.buttons)
            EXPECT_TRUE(screen.contains(button)) << button.x() << ',' << button.y();
    }
}

// The lines of `text` that name an entry below `folder`.
int NamesIn(const QString& text, const QString& folder)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        n += line.contains(folder) || line.contains(QDir::toNativeSeparators(folder)) ? 1 : 0;
    return n;
}

class BoxesFitTheScreen : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override
    {
        if (!UseOffscreenScreen(Target))
            GTEST_SKIP() << "no screen of 1366 x 768 here";
    }
    QString code() const { return QString::fromLatin1(GetParam()); }
};

// What each box that names many files or folders says: at most ten of
// them, and the count of the others, in the language in use.
struct NamingBox {
    QString words;  // the text it begins with
    QString folder; // below which its names lie
    int named = 0;  // how many it names in all
};

void ExpectNamesCounted(const QStringList& texts, const NamingBox& box)
{
    const auto it =
        std::find_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(box.words); });
    ASSERT_NE(it, texts.end()) << "no box of " << box.words.toStdString() << " among:\n"
                               << texts.join(u'\n').toStdString();
    EXPECT_EQ(NamesIn(*it, box.folder), NamesInABox) << it->toStdString();
    EXPECT_TRUE(it->endsWith(Ui(UiTextMoreNames) + u' ' + QString::number(box.named - NamesInABox)))
        << it->toStdString();
}

} // namespace

TEST_P(BoxesFitTheScreen, HistoryFoldersOnNoPageAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    const QString c = t.Folder(QStringLiteral("K001_Kimura"));
    // Thirty copies of 1_East made in a file manager, and thirty histories
    // numbered 99, of which the first has page 99 and the others none.
    for (int k = 2; k <= 31; ++k)
        ASSERT_TRUE(QDir(c).mkdir(QStringLiteral("1_East (%1)").arg(k)));
    for (int k = 0; k < 31; ++k)
        OnTheTargetScreen::WriteHistory(
            c, {99, QStringLiteral("Z%1").arg(k, 2, 10, QChar(u'0')), "2024/03/09", "", {}});
    t.TakeMessages();

    t.ClickCustomer(QStringLiteral("K001"));
    const QStringList texts = t.TakeMessages();
    ASSERT_EQ(texts.size(), 1) << "one box for both";
    const QStringList parts = texts[0].split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(parts.size(), 4);
    ExpectNamesCounted({parts[0] + u'\n' + parts[1]}, {Ui(UiHistoryCopies), c, 30});
    ExpectNamesCounted({parts[2] + u'\n' + parts[3]}, {Ui(UiHistoriesNotShown), c, 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, TickedFilesTheListDidNotShowAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    t.measurements(QStringLiteral("2_West"), 1);
    t.listWest();
    // Another copy of the program lists thirty more files brought in, and
    // ticks them all; the next tick here lists the history again.
    t.measurements(QStringLiteral("2_West"), 31);
    SecondMeasTab other(t.measList());
    other.as([] {
        CmbHistorySel_Click(0);
        CmdDspAll_Click();
    });
    t.TakeMessages();
    t.real->shown.clear();
    t.measList().setTick(2, true);
    ExpectNamesCounted(t.TakeMessages(), {Ui(UiHistoryListedAgain), t.history(QStringLiteral("2_West")), 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, TicksClearedAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    // Listed again, the history's ticks on the files gone are cleared, and
    // the files named.
    t.thirtyTickedGone();
    CmbHistorySel_Click(0);
    ExpectNamesCounted(t.TakeMessages(), {Ui(UiTicksCleared), QStringLiteral("240503_"), 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, TickedFilesGoneAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    // Delete Ticked Data names the files gone.
    t.thirtyTickedGone();
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    ExpectNamesCounted(t.TakeMessages(),
                       {QStringLiteral("ERROR No:53"), t.history(QStringLiteral("2_West")), 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, FilesChangedOutsideTheWindowAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    const CustomerOnDisk h = Hayashi(30);
    const QString c = t.Write(h);
    UserListIni(true);
    t.ClickCustomer(QStringLiteral("H001"));
    // Another copy of the program saved every history.
    for (const HistorySpec& s : h.histories) {
        const QString meas = c + QStringLiteral("/%1_%2/MeasData.csv").arg(s.number).arg(s.name);
        Put(meas, Bytes(meas) + "elsewhere\r\n");
    }
    t.TakeMessages();
    t.real->shown.clear();
    t.Click("CmdBtn", 0);
    ExpectNamesCounted(t.TakeMessages(), {Ui(UiChangedOutside), c, 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, CustomersWhoseRecordsAreNoFilesAreNamedTenAtATime)
{
    OnTheTargetScreen t(code());
    // Thirty customers whose UserData.csv is a folder.
    for (int k = 0; k < 30; ++k) {
        const QString file =
            t.Write({QStringLiteral("B%1").arg(k, 3, 10, QChar(u'0')), "Baba", "baba", "Farm", "200-0002", "Gifu",
                     "058-1", "2024/01/02", {}, "5"}) +
            QStringLiteral("/UserData.csv");
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file));
    }
    t.TakeMessages();
    t.real->shown.clear();
    UserListIni(true);
    ExpectNamesCounted(t.TakeMessages(), {QStringLiteral("ERROR No:75"), t.Folder(QStringLiteral("B0")), 30});
    ExpectOnTheScreen(t.real->shown);
}

TEST_P(BoxesFitTheScreen, ABoxOfAnyTextStaysOnTheScreenWithItsButtons)
{
    TestEnv env;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << (code() == QStringLiteral("1")
                      ? QStringLiteral("/home/user/SOLAR_DATA/Heliodex/USER_DATA/K001_Kimura/%1_West").arg(i)
                      : QStringLiteral("施工履歴のフォルダ%1はほかのフォルダと同じ番号です").arg(i));
    // And a line wider than the screen that cannot be broken.
    lines << QString(400, u'W');
    auto* real = static_cast<RealBoxes*>(setDialogs(std::make_unique<RealBoxes>()));
    for (const QString& text : {lines.join(QStringLiteral("\r\n")), lines.first()}) {
        for (const int style : {vbOKOnly | vbExclamation, vbYesNo | vbQuestion | vbDefaultButton2}) {
            SCOPED_TRACE(style);
            real->shown.clear();
            MsgBox(text, style, QStringLiteral("Title"));
            ExpectOnTheScreen(real->shown);
            ASSERT_EQ(real->shown.size(), 1);
            EXPECT_EQ(real->shown[0].scrolls, text != lines.first())
                << "only a text too long for the screen scrolls";
            const QString dir = qEnvironmentVariable("HX_SCREENS_DIR");
            if (!dir.isEmpty() && real->shown[0].scrolls &&
                style == (vbYesNo | vbQuestion | vbDefaultButton2)) {
                EXPECT_TRUE(real->shown[0].look.save(dir + QStringLiteral("/messagebox-long-") +
                                                     (code() == QStringLiteral("1") ? "en" : "ja") +
                                                     QStringLiteral(".png")));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxesFitTheScreen, ::testing::Values("1", "81"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "1" ? "English" : "Japanese";
                         });

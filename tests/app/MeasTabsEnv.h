#pragma once
// The main window over two customers with construction histories and a few
// read-out files waiting in FORWARD_DATA, for the tests of the main tab
// switch and of the data-control buttons.
#include "customers/support/CustomerTabEnv.h"

#include "app/MeasEditBox.h"
#include "catalog/ArraySet.h"
#include "catalog/FrmArraySet.h"

#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasFile.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/MeasViewGlobals.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

#include <functional>
#include <tuple>

namespace MeasTabsTest {

using namespace CustomerTabTest;

inline CustomerOnDisk Kimura()
{
    CustomerOnDisk c{"K001", "Kimura", "kimura", "Roof", "123-4567", "Osaka", "06-1", "2024/02/02", {}, "12.5"};
    c.histories = {{1, "East", "2024/03/01", "first memo", {"Alpha"}},
                   {2, "West", "2024/03/02", "second memo", {"Bravo"}},
                   {3, "North_roof", "2024/03/03", "", {}}};
    return c;
}

inline CustomerOnDisk Abe()
{
    return {"A100", "Abe", "abe", "Site 2", "500-0001", "Gifu", "058-1", "2024/01/15", {}, "20"};
}

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file as a test's set-up (not through the program's write path).
inline void Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A read-out measurement: number `number`, measured on `date` at `time`.
inline MeasRecord ReadOut(const QString& number, const QString& date, const QString& time, const QString& pm)
{
    MeasRecord r;
    r.F[0] = number;
    r.F[1] = date;
    r.F[2] = time;
    r.F[8] = QStringLiteral("45.5");
    r.F[12] = QStringLiteral("950");
    r.F[15] = pm;
    r.F[16] = QStringLiteral("40");
    r.F[17] = QStringLiteral("8.5");
    r.F[40] = QStringLiteral("3");
    r.F[42] = QStringLiteral("8.3");
    for (int k = 0; k < 120; ++k) {
        r.IvPoints[std::size_t(k)][0] = QString::number(k * 0.25);
        r.IvPoints[std::size_t(k)][1] = QString::number(8.5 - k * 0.05);
    }
    return r;
}

// History measurements numbered 00nn-01-01, measured on 24/05/dd at tt, one
// per {nn, dd, tt}, of Pm `pm` (or 200); their file names.
inline QStringList
WriteHistoryMeasurements(const QString& folder,
                         std::initializer_list<std::tuple<int, const char*, const char*>> rows,
                         const std::function<QString(int)>& pm = {})
{
    QStringList names;
    for (const auto& [n, day, time] : rows) {
        MeasRecord r =
            ReadOut(QStringLiteral("00%1-01-01").arg(n), QStringLiteral("24/05/") + QLatin1String(day),
                    QLatin1String(time), pm ? pm(n) : QStringLiteral("200"));
        names << QFileInfo(WriteMeasFile(folder, r, {MeasFileVariant::History})).fileName();
    }
    return names;
}

// The numbers of the measurements the loaded list has ticked, "total" for
// the total row.
inline QStringList TickedNumbers()
{
    QStringList numbers;
    for (int i = 0; i <= Global::MeasFileCount && i < int(Global::DisplayTick.size()); ++i)
        if (Global::DisplayTick[std::size_t(i)] == 1)
            numbers << (i == 0 ? QStringLiteral("total") : Global::MeasRawRecords[std::size_t(i)].F[0]);
    return numbers;
}

// Enter in the measurement list's edit box of the main window of `env`,
// opened over column `col` of measurement `r` and holding `typed`.
inline void EditMeasurement(const CustomerTabEnv& env, int r, int col, const QString& typed)
{
    Global::CurMeasRow = r;
    Global::EditColMeas = col;
    auto* box = qobject_cast<QLineEdit*>(env.Ctl("TxtPoinrIn", 0));
    env.w.form->MfgMeasList->setEnabled(false);
    box->setText(typed);
    box->show();
    int key = 13;
    TxtPoinrIn_KeyPress(0, key);
}

// The array configuration window opened from the customer tab of `env`
// and saved, as a refused save leaves it: still open with its edits. It
// is closed then.
inline void SaveRefusedInArrayWindow(const CustomerTabEnv& env)
{
    auto* arraySet = qobject_cast<FrmArraySet*>(ArraySetForm());
    ASSERT_NE(arraySet, nullptr);
    env.Click("CmdBtn", 10);
    arraySet->CmdBtn[0]->click();
    EXPECT_TRUE(arraySet->isVisible()) << "the window stays with its edits";
    arraySet->CmdBtn[1]->click();
}

// The three read-out files the tests start with, in list order.
inline const QStringList ReadOutNames = {QStringLiteral("240503_101500_0012-03-01.csv"),
                                         QStringLiteral("240503_102000_0013-01-02.csv"),
                                         QStringLiteral("240504_080000_0016-01-01.csv")};

class MeasTabsEnv : public CustomerTabEnv {
  public:
    MeasTabsEnv() : MeasTabsEnv([](const MeasTabsEnv&) {}) {}
    // With `arrange` laying out more of the data folder before the window
    // loads (a catalogue, which the load reads).
    explicit MeasTabsEnv(const std::function<void(const MeasTabsEnv&)>& arrange)
    {
        Write(Kimura());
        Write(Abe());
        writeReadOuts();
        arrange(*this);
        Load();
    }
    ~MeasTabsEnv() { FileIoFaults::Reset(); }

    QString forward() const { return w.env.dataFolder() + QStringLiteral("/FORWARD_DATA"); }
    QString history(const QString& folder) const { return Folder(QStringLiteral("K001_Kimura")) + u'/' + folder; }

    void writeReadOuts() const
    {
        QDir().mkpath(forward());
        MeasRecord a = ReadOut(QStringLiteral("0012-03-01"), QStringLiteral("24/05/03"), QStringLiteral("10:15:00"),
                               QStringLiteral("250"));
        MeasRecord b = ReadOut(QStringLiteral("0013-01-02"), QStringLiteral("24/05/03"), QStringLiteral("10:20:00"),
                               QStringLiteral("240"));
        MeasRecord c = ReadOut(QStringLiteral("0016-01-01"), QStringLiteral("24/05/04"), QStringLiteral("08:00:00"),
                               QStringLiteral("230"));
        for (MeasRecord* r : {&a, &b, &c})
            WriteReadOutMeasFile(forward(), *r, 1184);
    }

    // Read-out measurements `numbers` (measured on 24/05/06 at 09:nn:00, Pm
    // the number) written into FORWARD_DATA; their file names.
    QStringList writeReadOutsNumbered(const QList<int>& numbers) const
    {
        QStringList names;
        for (int n : numbers) {
            MeasRecord r = ReadOut(
                QStringLiteral("%1-01-01").arg(n, 4, 10, QLatin1Char('0')), QStringLiteral("24/05/06"),
                QStringLiteral("09:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')), QString::number(n));
            names << QFileInfo(WriteReadOutMeasFile(forward(), r, 1184)).fileName();
        }
        return names;
    }
    // The instrument-data tab with the read-out files `names` ticked.
    void tickReadOuts(const QStringList& names)
    {
        goTo(2);
        for (int i = 0; i < Global::ForwardFileCount; ++i)
            if (names.contains(QFileInfo(Global::ForwardFilePaths[std::size_t(i)]).fileName()))
                forwardList().setTick(i + 1, true);
    }

    FlexGrid& forwardList() const { return *w.form->MfgForwardList; }
    FlexGrid& measList() const { return *w.form->MfgMeasList; }
    QComboBox& combo(const char* name, int index) const { return *qobject_cast<QComboBox*>(Ctl(name, index)); }
    bool importShown() const { return qobject_cast<QAction*>(Ctl(QStringLiteral("MnuInport")))->isVisible(); }

    void goTo(int tab) { Tabs().setCurrentIndex(tab); }
    // Customer `code` chosen on the customer tab with history page `page` shown.
    void choose(const QString& code, int page)
    {
        ClickCustomer(code);
        for (int p = 0; p < page; ++p)
            Click("CmdScl", 1);
    }
    // Ticks data rows `rows` of `list` as the tick cells do.
    static void tick(FlexGrid& list, std::initializer_list<int> rows)
    {
        for (int row : rows)
            list.setTick(row, true);
    }

    // Enter in the measurement list's edit box, opened over column `col`
    // of measurement `r` and holding `typed`.
    void editMeasurement(int r, int col, const QString& typed) const
    {
        EditMeasurement(*this, r, col, typed);
    }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace MeasTabsTest

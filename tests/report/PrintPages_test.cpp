// The printed pages as page models, from hand-made records: page labels,
// print date, totals, rows, model list, the P-V and judgement columns, the
// twenty-row limit, photos, the ten groups of the equipment page; and a PDF
// job per page through the PDF folder.
#include "ReportTestSupport.h"

#include "common/AppGlobals.h"
#include "customers/CustomerGlobals.h"
#include "platform/AppError.h"
#include "platform/PrintJob.h"
#include "report/CurveColors.h"
#include "report/PrintPages.h"
#include "report/ReportContents.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

// Lets gtest print QString values in failure messages as quoted UTF-8 text; without it, a failed
// EXPECT_EQ on page texts would not show the strings it compared.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace ReportTest;

namespace {

// The language file's text with this number, as currently loaded by TestEnv::loadUiText. Expected
// captions are built from it, so the tests hold for whichever language is loaded.
QString Ui(int key)
{
    return Global::UiText.value(key);
}

// Names a member of a control array on the page, e.g. Arr("LblData", 12) gives "LblData_12"; every
// indexed item on the page models is looked up this way.
QString Arr(const char* name, int index)
{
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

class PrintPages : public ::testing::Test {
  protected:
    // Every print function reads the shared globals set here: UI text, customer record, history
    // records, array configuration and curve colours. Each test therefore starts from the same
    // values, whatever an earlier test left behind.
    void SetUp() override
    {
        EnsureApp();
        TestEnv::loadUiText();
        // The first ten fields are the ones ReportPageHeaderAndTotals expects as LblData_0 to
        // LblData_9; the eleventh, the memo, is not checked there.
        Global::UserDataRecord = {QStringLiteral("C001"),    QStringLiteral("Sample Farm"),
                                  QStringLiteral("SAMPLE"),  QStringLiteral("Barn"),
                                  QStringLiteral("100-0001"), QStringLiteral("1-2 Hill Road"),
                                  QStringLiteral("03-111"),  QStringLiteral("090-222"),
                                  QStringLiteral("farm@example.jp"), QStringLiteral("2024/01/15"),
                                  QStringLiteral("memo")};
        // Clears every history record first, so names and photo paths from another test cannot
        // leak in. Only index 1 is filled, matching the historyIndex that Inputs sets.
        for (auto& h : Global::HistoryRecords)
            h = {};
        Global::HistoryRecords[1].HistoryName = QStringLiteral("South roof");
        Global::HistoryRecords[1].MeasDate = QStringLiteral("2024/06/02");
        Global::HistoryRecords[1].HistoryMemo = QStringLiteral("After the storm");
        Global::ArrayConfiguration = {};
        // Both colour sets go back to their defaults, because the row swatches are compared with
        // CurveColorOf and an earlier change would shift them.
        for (int q = 0; q < CurveColor::Rows; ++q) {
            Global::CurveColors[0][std::size_t(q)] = DefaultCurveColor(q);
            Global::CurveColors[1][std::size_t(q)] = DefaultCurveColor(q);
        }
    }

    // Builds the inputs of all three pages from one view. The fixed date and en_US locale keep the
    // printed date predictable, and the logo is a plain 150 by 30 image.
    static PrintInputs Inputs(const View& v)
    {
        PrintInputs in;
        in.view = v.records;
        in.measFileCount = v.count;
        in.ticks = v.ticks;
        in.historyIndex = 1;
        in.pvView = true;
        in.date = QDate(2026, 3, 7);
        in.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QImage logo(150, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        in.logo = logo;
        // The totals come from the same records and ticks as the rows, so the page totals agree
        // with the rows it prints.
        const ReportTotals t = ReportTotalsOf(v.records, v.count, v.ticks);
        in.pmTotal = t.pmTotal;
        in.vocMean = t.vocMean;
        in.iscTotal = t.iscTotal;
        return in;
    }

    // The curves that the page's plot draws.
    static std::set<int> DrawnCurves(const PageModel& page)
    {
        // Counts only IvSegment items, and only their curve numbers; a curve drawn as many
        // segments counts once. A page without a plot gives an empty set.
        std::set<int> drawn;
        if (page.plot)
            for (const PlotItem& it : page.plot->items)
                if (it.kind == PlotItem::IvSegment)
                    drawn.insert(it.curve);
        return drawn;
    }
};

} // namespace

TEST_F(PrintPages, PageLabelsAndPrintDate)
{
    // One report page is labelled 1/1; when the equipment page follows, they are 1/2 and 2/2.
    EXPECT_EQ(ReportPageLabel(false), Ui(375) + QStringLiteral(":1/1"));
    EXPECT_EQ(ReportPageLabel(true), Ui(375) + QStringLiteral(":1/2"));
    EXPECT_EQ(EquipmentPageLabel(), Ui(412) + QStringLiteral(":2/2"));

    // The date is always printed year, month, day; only the separator follows the locale.
    struct Case {
        QLocale locale;
        const char* date;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "2026/03/07"},
        {QLocale(QLocale::German, QLocale::Germany), "2026.03.07"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "2026-03-07"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026/03/07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The caption number passed in chooses the prefix, so 340 gives Ui(340) followed by ':'
        // and the date.
        EXPECT_EQ(PrintDateText(340, QDate(2026, 3, 7), c.locale), Ui(340) + u':' + QString::fromLatin1(c.date));
    }

    PrintInputs in = Inputs(MakeView(3, 3));
    // A German locale differs from the default en_US, so the dotted date shows that the pages use
    // in.locale.
    in.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(PrintReportPage(in, ReportPageLabel(true)).text(QStringLiteral("LblPage")), ReportPageLabel(true));
    EXPECT_EQ(PrintReportPage(in, ReportPageLabel(true)).text(QStringLiteral("LblPrintDate")),
              Ui(340) + QStringLiteral(":2026.03.07"));
    EXPECT_EQ(PrintEquipmentPage(in, EquipmentPageLabel()).text(QStringLiteral("LblPrintDate")),
              Ui(390) + QStringLiteral(":2026.03.07"));
    EXPECT_EQ(PrintEquipmentPage(in, EquipmentPageLabel()).text(QStringLiteral("LblPage")), EquipmentPageLabel());
    EXPECT_EQ(PrintWavePage(in).text(QStringLiteral("LblPrintDate")), Ui(340) + QStringLiteral(":2026.03.07"));
    // The wave page carries no page label at all; item gives nullptr for a name not on the page.
    EXPECT_EQ(PrintWavePage(in).item(QStringLiteral("LblPage")), nullptr);
}

TEST_F(PrintPages, ReportPageHeaderAndTotals)
{
    // The existing comment's three totals (201 + 202 + 203 W) show that this view puts three
    // records on the report.
    const View v = MakeView(4, 3);
    const PageModel page = PrintReportPage(Inputs(v), ReportPageLabel(false));
    EXPECT_EQ(page.orientation, QPageLayout::Portrait);
    const char* customer[10] = {"C001",   "Sample Farm", "SAMPLE",  "Barn",           "100-0001",
                                "1-2 Hill Road", "03-111", "090-222", "farm@example.jp", "2024/01/15"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(page.text(Arr("LblData", i)), QString::fromLatin1(customer[i])) << i;
        // The ten customer captions use consecutive language-file numbers, 342 to 351.
        EXPECT_EQ(page.text(Arr("LblRepoMess", i)), Ui(342 + i)) << i;
    }
    // The history fields go to LblData_10, 11 and 15; numbers 12 to 14 are held for the totals
    // checked below.
    EXPECT_EQ(page.text(QStringLiteral("LblData_10")), QStringLiteral("2024/06/02"));
    EXPECT_EQ(page.text(QStringLiteral("LblData_11")), QStringLiteral("South roof"));
    EXPECT_EQ(page.text(QStringLiteral("LblData_15")), QStringLiteral("After the storm"));
    EXPECT_EQ(page.text(QStringLiteral("FraData")), Ui(341));
    EXPECT_EQ(page.text(QStringLiteral("FraJob")), Ui(352));
    EXPECT_EQ(page.text(QStringLiteral("LblReportTitle")), Ui(504));
    EXPECT_EQ(page.text(QStringLiteral("LblStamp_0")), Ui(380));
    EXPECT_EQ(page.text(QStringLiteral("LblMemo")), Ui(382));

    // The totals the report window shows, from the same code (version 8.3:
    // one and three decimals): 201 + 202 + 203 W, Voc 40.1..40.3 rounded
    // to 40, Isc 8.0 each.
    EXPECT_EQ(page.text(QStringLiteral("LblData_12")), QStringLiteral("606"));
    // The mean Voc prints with one decimal.
    EXPECT_EQ(page.text(QStringLiteral("LblData_13")), QStringLiteral("40.0"));
    // Three Isc of 8.0 each sum to 24.0, printed with three decimals.
    EXPECT_EQ(page.text(QStringLiteral("LblData_14")), QStringLiteral("24.000"));

    // Totals the window left empty print empty, never 0.
    PrintInputs none = Inputs(v);
    // clear() leaves the totals as null strings, as the window leaves them; the page must pass the
    // blank through rather than print 0.
    none.pmTotal.clear();
    none.vocMean.clear();
    none.iscTotal.clear();
    const PageModel empty = PrintReportPage(none, ReportPageLabel(false));
    for (int i = 12; i <= 14; ++i)
        EXPECT_EQ(empty.text(Arr("LblData", i)), QString()) << i;

    // No history chosen: customer fields only.
    PrintInputs noHistory = Inputs(v);
    // -1 chooses no history, so the history fields stay blank while the customer fields still
    // print.
    noHistory.historyIndex = -1;
    const PageModel bare = PrintReportPage(noHistory, ReportPageLabel(false));
    EXPECT_EQ(bare.text(QStringLiteral("LblData_0")), QStringLiteral("C001"));
    // 11 is a history field, so it shows that history data was left out.
    EXPECT_EQ(bare.text(QStringLiteral("LblData_11")), QString());
}

TEST_F(PrintPages, RowsModelsAndColumnsOnBothPages)
{
    View v = MakeView(5, 3);
    // The model codes of the rows feed the model list checked below.
    v.records[2].F[MeasRecord::Model] = QStringLiteral("A");
    v.records[3].F[MeasRecord::Model] = QStringLiteral("2");
    // Record 4 stays unticked, so the rows are packed: page row 3 shows record 5, not an empty
    // gap.
    v.ticks[5] = 1; // rows: 1, 2, 3, 5
    v.records[5].F[MeasRecord::Model] = QStringLiteral("Z");
    const PrintInputs in = Inputs(v);
    // The report page and the wave page share the row table, so one set of expectations covers
    // both.
    for (const PageModel& page : {PrintReportPage(in, ReportPageLabel(false)), PrintWavePage(in)}) {
        SCOPED_TRACE(page.jobName.toStdString());
        const int records[4] = {1, 2, 3, 5};
        for (int r = 0; r < 4; ++r) {
            // Expected cells come from ReportRowTextsOf, so the test checks which record lands in
            // which row, not how values are formatted.
            const ReportRowTexts want = ReportRowTextsOf(v.records[std::size_t(records[r])], true);
            EXPECT_EQ(page.text(Arr("LblCode", r)), want[Report::Code]);
            EXPECT_EQ(page.text(Arr("LblPm", r)), want[Report::Pm]);
            EXPECT_EQ(page.text(Arr("LblDataJudge", r)), want[Report::DataJudge]);
            // Swatch colours follow the row position r, not the record number, so record 5 gets
            // the fourth colour.
            EXPECT_EQ(page.item(Arr("PicIV", r))->backColor, CurveColorOf(CurveColor::IV, r));
        }
        // The rows after the last stay empty, their swatches white.
        for (int r = 4; r < 20; ++r) {
            EXPECT_EQ(page.text(Arr("LblDate", r)), QString()) << r;
            // The table always has twenty rows; unused swatches are white (0xFFFFFF), not left in
            // a curve colour.
            EXPECT_EQ(page.item(Arr("PicIV", r))->backColor, 0xFFFFFFu) << r;
        }
        EXPECT_EQ(page.text(QStringLiteral("LblMeasMachine")),
                  ModelListHead() + QStringLiteral("QTM-310 QTM-520 KRX-210 --"));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_0")), Ui(405));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_3")), Ui(363));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_7")), Ui(368));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_10")), Ui(373));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_13")), Ui(377));
        EXPECT_EQ(page.text(QStringLiteral("LblTitle_16")), Ui(507));
        // Column 12 has no heading item on these pages.
        EXPECT_EQ(page.item(QStringLiteral("LblTitle_12")), nullptr);
        EXPECT_EQ(page.text(QStringLiteral("LblLineTitle_0")), QStringLiteral("IV"));
        EXPECT_TRUE(page.shown(QStringLiteral("LblLineTitle_1")));
        EXPECT_TRUE(page.shown(QStringLiteral("PicPV_0")));
        EXPECT_TRUE(page.shown(QStringLiteral("LblJudgeView")));
        EXPECT_EQ(page.text(QStringLiteral("LblMeasType")), Ui(505));
        // Curves are numbered by row, 0 to 3, so the four ticked records give exactly four curves.
        EXPECT_EQ(DrawnCurves(page), (std::set<int>{0, 1, 2, 3}));
    }

    // P-V column off, judgement display off, Pm-corrected view.
    PrintInputs off = in;
    // Turning off P-V hides the P-V heading and all twenty P-V swatches while keeping I-V. Turning
    // off judgement blanks headings 13 to 15 and the capacity cells, and resultView 1 switches the
    // type caption from 505 to 506.
    off.pvView = false;
    off.judgementOn = false;
    off.resultView = 1;
    for (const PageModel& page : {PrintReportPage(off, ReportPageLabel(false)), PrintWavePage(off)}) {
        SCOPED_TRACE(page.jobName.toStdString());
        EXPECT_FALSE(page.shown(QStringLiteral("LblLineTitle_1")));
        for (int r = 0; r < 20; ++r)
            EXPECT_FALSE(page.shown(Arr("PicPV", r))) << r;
        EXPECT_TRUE(page.shown(QStringLiteral("PicIV_0")));
        EXPECT_FALSE(page.shown(QStringLiteral("LblJudgeView")));
        for (int t : {13, 14, 15})
            EXPECT_EQ(page.text(Arr("LblTitle", t)), QString()) << t;
        EXPECT_EQ(page.text(QStringLiteral("LblCapa_0")), QString());
        EXPECT_EQ(page.text(QStringLiteral("LblMeasType")), Ui(506));
    }
}

TEST_F(PrintPages, TwentyFirstRowIsLeftOffWithoutError)
{
    // The total element and 20 measurements: 21 report rows.
    const View v = MakeView(22, 20, true);
    // Twenty-one rows arrive but the table holds twenty: row 0 is the total, row 19 the last
    // printed one, and the twenty-first row is dropped without a plot error.
    const PrintInputs in = Inputs(v);
    for (const PageModel& page : {PrintReportPage(in, ReportPageLabel(true)), PrintWavePage(in)}) {
        SCOPED_TRACE(page.jobName.toStdString());
        EXPECT_EQ(page.text(QStringLiteral("LblCode_0")), QStringLiteral("TOTAL"));
        EXPECT_EQ(page.text(QStringLiteral("LblCode_19")), QStringLiteral("0019-01-01"));
        EXPECT_EQ(page.item(QStringLiteral("LblCode_20")), nullptr);
        ASSERT_TRUE(page.plot.has_value());
        EXPECT_FALSE(page.plot->error.has_value());
        EXPECT_FALSE(page.plot->curveError.has_value());
        const std::set<int> drawn = DrawnCurves(page);
        EXPECT_EQ(drawn.size(), 20u);
        // Twenty curves numbered from 0 end at 19, so no curve is drawn for the dropped row.
        EXPECT_EQ(*drawn.rbegin(), 19);
    }
}

TEST_F(PrintPages, UnreadablePhotoLeavesItsBoxEmpty)
{
    // Each photo box gets a different case: a file that is not a picture, a good PNG, an empty
    // path, a path that does not exist and another empty path.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    const QString bad = dir.filePath(QStringLiteral("bad.jpg"));
    ASSERT_TRUE(WritePicture(good, 640, 240));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    Global::HistoryRecords[1].PicturePaths = {bad, good, QString(), dir.filePath(QStringLiteral("gone.jpg")),
                                              QString()};
    const PageModel page = PrintReportPage(Inputs(MakeView(2, 2)), ReportPageLabel(false));
    // The unreadable file hides its picture but keeps the frame, so the box prints empty instead
    // of failing the page.
    EXPECT_FALSE(page.shown(QStringLiteral("ImgPic_0")));
    EXPECT_TRUE(page.shown(QStringLiteral("ImgPicFrame_0")));
    // 640 by 240 pixels are 9600 by 3600 twips: fitted to the box's width.
    ASSERT_TRUE(page.shown(QStringLiteral("ImgPic_1")));
    // The box is 2560 twips wide, so the scale is 2560 / 9600; the height becomes 3600 × 2560 /
    // 9600 = 960, keeping the picture's 8 : 3 shape.
    EXPECT_EQ(page.item(QStringLiteral("ImgPic_1"))->twips.size(), QSize(2560, 960));
    EXPECT_FALSE(page.shown(QStringLiteral("ImgPic_2")));
    EXPECT_FALSE(page.shown(QStringLiteral("ImgPic_3")));
    // The rest of the page is filled.
    EXPECT_EQ(page.text(QStringLiteral("LblCode_1")), QStringLiteral("0002-01-01"));
    // A failed photo must not stop the rest of the page; both curves of the two-row view are still
    // drawn.
    EXPECT_EQ(DrawnCurves(page).size(), 2u);
}

TEST_F(PrintPages, EquipmentPageHasTenGroups)
{
    // Ten groups of five string rows make fifty rows, which is why StringRows[49] is the last one.
    ArrayConfigurationType& a = Global::ArrayConfiguration;
    a.TotalPm = QStringLiteral("5400");
    a.ExtMemo = QStringLiteral("Monitor\r\nBreaker");
    a.GroupMaker[0] = QStringLiteral("SunMaker");
    a.StringRows[0] = {QStringLiteral("SM-215"), QStringLiteral("8"), QStringLiteral("2"),
                       QStringLiteral("215.00"), QStringLiteral("36.9"), QStringLiteral("7.95")};
    a.StringRows[49] = {QStringLiteral("LAST"), QStringLiteral("1"), QStringLiteral("1"),
                        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    a.GroupPowCon[9] = {QStringLiteral("10"), QStringLiteral("PcMaker"), QStringLiteral("PC-55")};
    // The zero and the text that is not a number print blank, while "3440" and "1234.5" print as
    // given.
    a.GroupRatedPm = {QStringLiteral("3440"), QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("1234.5")};
    a.GroupPmTempCoef[0] = QStringLiteral("-0.45");
    a.GroupK[9] = QStringLiteral("0.0012");
    const PageModel page = PrintEquipmentPage(Inputs(MakeView(1, 1)), EquipmentPageLabel());
    EXPECT_EQ(page.orientation, QPageLayout::Portrait);
    EXPECT_EQ(page.text(QStringLiteral("FraArray")), Ui(391));
    EXPECT_EQ(page.text(QStringLiteral("LblRepoMess_0")), Ui(392));
    EXPECT_EQ(page.text(QStringLiteral("LblCalcPmMax")), QStringLiteral("5400"));
    EXPECT_EQ(page.text(QStringLiteral("LblExtData")), QStringLiteral("Monitor\r\nBreaker"));
    for (int g = 0; g < 10; ++g) {
        SCOPED_TRACE(g);
        // The group number is padded to two digits and followed by a space, e.g. g = 0 gives "01 "
        // and g = 9 gives "10 ".
        EXPECT_EQ(page.text(Arr("FraGroup", g)), QStringLiteral("%1 ").arg(g + 1, 2, 10, QLatin1Char('0')) + Ui(394));
        EXPECT_EQ(page.text(Arr("FraPowCon", g)), Ui(401));
        EXPECT_EQ(page.text(Arr("FraPmCorrect", g)), Ui(421));
        // Each group holds ten column captions at LblRepoMess_(10g+1) to (10g+10), e.g. g = 2 uses
        // 21 to 30. LblRepoMess_0 is the array frame caption.
        const int heads[10] = {395, 396, 397, 300, 398, 399, 400, 402, 403, 404};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(page.text(Arr("LblRepoMess", 10 * g + 1 + k)), Ui(heads[k])) << k;
        EXPECT_EQ(page.text(Arr("LblStringPm", g)), Ui(420));
        EXPECT_EQ(page.text(Arr("LblPmTempCorrectTitle", g)), Ui(422));
        EXPECT_EQ(page.text(Arr("LblKTitle", g)), Ui(686));
        // Each group owns five string-row items, 5g to 5g+4, matching the five StringRows slots
        // per group.
        for (int k = 5 * g; k < 5 * g + 5; ++k)
            EXPECT_NE(page.item(Arr("LblModuleIsc", k)), nullptr) << k;
    }
    EXPECT_EQ(page.text(QStringLiteral("LblModuleMaker_0")), QStringLiteral("SunMaker"));
    EXPECT_EQ(page.text(QStringLiteral("LblModuleCode_0")), QStringLiteral("SM-215"));
    // The count shown is the row's third field, "2", not the second.
    EXPECT_EQ(page.text(QStringLiteral("LblModuleCntH_0")), QStringLiteral("2"));
    EXPECT_EQ(page.text(QStringLiteral("LblModulePm_0")), QStringLiteral("215.00"));
    EXPECT_EQ(page.text(QStringLiteral("LblModuleCode_49")), QStringLiteral("LAST"));
    EXPECT_EQ(page.text(QStringLiteral("LblModuleCode_1")), QString());
    EXPECT_EQ(page.text(QStringLiteral("LblPowConNo_9")), QStringLiteral("10"));
    EXPECT_EQ(page.text(QStringLiteral("LblPowConSerial_9")), QStringLiteral("PC-55"));
    EXPECT_EQ(page.text(QStringLiteral("LblStringTotalPm_0")), QStringLiteral("3440"));
    EXPECT_EQ(page.text(QStringLiteral("LblStringTotalPm_1")), QString());
    EXPECT_EQ(page.text(QStringLiteral("LblStringTotalPm_2")), QString());
    EXPECT_EQ(page.text(QStringLiteral("LblStringTotalPm_3")), QStringLiteral("1234.5"));
    EXPECT_EQ(page.text(QStringLiteral("LblPmTemp_0")), QStringLiteral("-0.45"));
    EXPECT_EQ(page.text(QStringLiteral("LblK_9")), QStringLiteral("0.0012"));
}

TEST_F(PrintPages, EachJobIsOnePdfFileInThePdfFolder)
{
    QTemporaryDir dir;
    // The PDF folder comes from this environment variable, so the three jobs land in the temporary
    // folder that is listed below.
    qputenv(PrintJob::PdfDirVariable, dir.path().toLocal8Bit());
    const PrintInputs in = Inputs(MakeView(3, 3));
    PrintPage(PrintReportPage(in, ReportPageLabel(true)));
    PrintPage(PrintEquipmentPage(in, EquipmentPageLabel()));
    PrintPage(PrintWavePage(in));
    // Name order only makes the loop stable; the test needs exactly one file per job.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    for (const QString& name : files) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF")) << name.toStdString();
        // Each of the three endings after "/Type /Page" excludes "/Type /Pages", so the sum counts
        // the PDF's page objects, and each job must hold exactly one.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1)
            << name.toStdString();
    }

    // A folder that is not there: the classic error, no file anywhere.
    qputenv(PrintJob::PdfDirVariable, dir.filePath(QStringLiteral("missing")).toLocal8Bit());
    // A missing folder must raise AppError 76; any other exception escapes and fails the test, and
    // no exception reaches ADD_FAILURE.
    try {
        PrintPage(PrintWavePage(in));
        ADD_FAILURE() << "printed into a missing folder";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 76);
    }
    // Cleared so later tests do not print into a folder that is deleted when dir goes out of
    // scope.
    qunsetenv(PrintJob::PdfDirVariable);
}

// Every text of the three pages fits its box in the font measured where it
// is printed (a PDF at 1200 dots per inch), in English and in Japanese,
// with names longer than their boxes: a box grows only into room nothing
// else is printed on, never off the page; what room cannot give, the font
// gives. A logo far wider than its box is scaled into the box.
TEST_F(PrintPages, EveryTextIsWholeInItsBoxInBothLanguages)
{
    ArrayConfigurationType& a = Global::ArrayConfiguration;
    // Groups 0 and 7 get names longer than their boxes, so the fitting has to widen boxes or
    // shrink fonts.
    for (int g : {0, 7}) {
        const auto at = std::size_t(g);
        a.GroupMaker[at] = QStringLiteral("Tolvane Solar Power Systems");
        a.StringRows[5 * at] = {QStringLiteral("TS-215-BLACK-HALF-CUT"), QStringLiteral("12"), QStringLiteral("2"),
                                QStringLiteral("215.00"), QStringLiteral("36.90"), QStringLiteral("7.950")};
        a.GroupPowCon[at] = {QStringLiteral("10"), QStringLiteral("Sanrise Power Electronics"),
                             QStringLiteral("SR-5500-HV-OUTDOOR")};
        a.GroupRatedPm[at] = QStringLiteral("12345.67");
        a.GroupAlpha[at] = QStringLiteral("0.0012");
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The PDF writer goes into a memory buffer: it is only the device whose font metrics the
    // fitting and the checks measure in.
    QPdfWriter device(&buffer);
    device.setResolution(1200);
    const double sx = 1200.0 / 1440;

    for (const char* language : {"English", "Japanese"}) {
        SCOPED_TRACE(language);
        TestEnv::loadUiText(QString::fromLatin1(language));
        PrintInputs in = Inputs(MakeView(4, 3));
        // At 15 twips per pixel, 1500 by 300 pixels would be 22500 by 4500 twips; the box holds at
        // most 2250 by 450, the same 5 : 1 shape.
        QImage wide(1500, 300, QImage::Format_RGB32);
        wide.fill(Qt::darkGreen);
        in.logo = wide;
        const PageModel pages[3] = {PrintReportPage(in, ReportPageLabel(true)),
                                    PrintEquipmentPage(in, EquipmentPageLabel()), PrintWavePage(in)};
        // Counts texts whose box or font the fitting changed, per language.
        int fitted = 0;
        for (const PageModel& page : pages) {
            SCOPED_TRACE(page.jobName.toStdString());
            ASSERT_TRUE(page.frame.isValid());
            const PageItem* logo = page.item(QStringLiteral("Image1_0"));
            ASSERT_NE(logo, nullptr);
            EXPECT_LE(logo->twips.width(), 2250);
            EXPECT_LE(logo->twips.height(), 450);
            EXPECT_TRUE(page.frame.contains(logo->twips));

            // FitPage gives one fitted result per page item, in the same order, so fits[k] belongs
            // to page.items[k].
            const std::vector<FittedText> fits = FitPage(page, &device, sx);
            ASSERT_EQ(fits.size(), page.items.size());
            // What each item prints on its line: a text its text's span in
            // its fitted box and font, anything else its box.
            std::vector<QRect> printed;
            for (std::size_t k = 0; k < page.items.size(); ++k) {
                const PageItem& it = page.items[k];
                // Only plain single-line labels without wrap, border or background are measured by
                // their text. Other items occupy their whole box, the fitted box for texts and the
                // designed box for everything else.
                const bool text = it.kind == PageItem::Text && !it.wrap && !it.border && !it.backColor;
                if (!it.visible || (it.kind == PageItem::Text && it.text.isEmpty()) || !text) {
                    printed.push_back(it.kind == PageItem::Text ? fits[k].twips : it.twips);
                    continue;
                }
                const FittedText& fit = fits[k];
                const QFontMetricsF fm(fit.font, &device);
                double width = 0;
                for (const QString& line :
                     QString(it.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
                    width = std::max(width, fm.horizontalAdvance(line) / sx);
                // Rounded up, so a text is never taken as narrower than it prints.
                const int w = int(std::ceil(width));
                const QRect& r = fit.twips;
                // Text sits 30 twips inside its box. With a box at 1000, 600 wide and a 400-wide
                // text, left alignment gives 1030, right alignment 1170 and centring 1100.
                const int left = (it.align & Qt::AlignLeft)    ? r.left() + 30
                                 : (it.align & Qt::AlignRight) ? r.left() + r.width() - 30 - w
                                                               : r.left() + (r.width() - w) / 2;
                printed.push_back(QRect(left, r.top(), w, r.height()));
            }
            for (std::size_t k = 0; k < page.items.size(); ++k) {
                const PageItem& it = page.items[k];
                // Only visible, non-empty, unwrapped labels and frame titles are checked; wrapped
                // texts break lines instead of needing width.
                if (!it.visible || it.text.isEmpty() || it.wrap ||
                    (it.kind != PageItem::Text && it.kind != PageItem::Frame))
                    continue;
                SCOPED_TRACE(it.name.toStdString() + " " + it.text.toStdString());
                const FittedText& fit = fits[k];
                // Adds one when either the box or the font changed.
                fitted += fit.twips != it.twips || fit.font.pointSizeF() < it.font.points;
                const QFontMetricsF fm(fit.font, &device);
                double width = 0;
                for (const QString& line :
                     QString(it.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
                    width = std::max(width, fm.horizontalAdvance(line) / sx);
                // A frame title needs 240 twips of margin, a label 60 (30 on each side). The +1
                // allows for the rounding of the fitted box.
                const int margins = it.kind == PageItem::Frame ? 240 : 60;
                EXPECT_LE(width + margins, fit.twips.width() + 1);
                // However much a text must shrink, its font stays at 3 points or more.
                EXPECT_GE(fit.font.pointSizeF(), 3.0);
                // A box that kept its design cannot have grown into a neighbour, so only widened
                // boxes are checked further.
                if (fit.twips == it.twips)
                    continue;
                EXPECT_TRUE(page.frame.contains(fit.twips));
                // Boxes grow only along their line: top and height stay as designed.
                EXPECT_EQ(fit.twips.top(), it.twips.top());
                EXPECT_EQ(fit.twips.height(), it.twips.height());
                // Nothing printed on its line runs into its text, unless
                // the two were designed one over the other.
                for (std::size_t o = 0; o < page.items.size(); ++o) {
                    const PageItem& other = page.items[o];
                    const bool drawn = other.visible && (other.kind != PageItem::Text || !other.text.isEmpty());
                    // Items that already overlap in the design, such as a label on a frame, are
                    // meant to be stacked and are left out.
                    if (o == k || !drawn || other.twips.intersects(it.twips) || other.twips.contains(it.twips))
                        continue;
                    // Compares what is actually printed, so a widened box may reach past a
                    // neighbour's box as long as no ink meets.
                    EXPECT_FALSE(printed[o].intersects(printed[k])) << other.name.toStdString();
                }
            }
        }
        // The narrow captions of the Parts are among those fitted.
        EXPECT_GT(fitted, 5);
    }
    // Restores the default language for the tests that follow.
    TestEnv::loadUiText();
}

namespace {

// The headings, captions and frame titles of the pages: texts of the
// language file, not of the data.
bool IsCaption(const PageItem& it)
{
    // Anchored at both ends, so a name must match a whole pattern; compiled once for all calls.
    static const QRegularExpression names(QStringLiteral(
        "^(Fra.*|LblRepoMess_\\d+|LblTitle_\\d+|LblJudgeView|LblStamp_\\d|LblMemo|LblLineTitle_\\d|LblStringPm_\\d+|"
        "Lbl\\w+Title_\\d+|LblReportTitle)$"));
    // Hidden or empty captions are not counted, so they cannot keep their size by printing
    // nothing.
    return it.visible && !it.text.isEmpty() && names.match(it.name).hasMatch();
}

} // namespace

// Every heading, caption and frame title prints whole at the size it was
// designed in, the size of its neighbours, in both languages, whatever is
// filled in beside it: nothing, short values or long ones. A table's
// heading too narrow for its column widens the column out of what its
// neighbours spare; the table keeps its outer edges, its columns stay
// columns and the judgement heading spans the judgement columns.
TEST_F(PrintPages, HeadingsAndCaptionsKeepTheirSizeWhateverIsBesideThem)
{
    // The same 1200 dpi PDF measuring device and twip scale as the previous test.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter device(&buffer);
    device.setResolution(1200);
    const double sx = 1200.0 / 1440;

    // Each fill is applied to every group, so captions are tested beside empty, short and overlong
    // values alike.
    const struct Fill {
        const char* name;
        int rows;
        QString groupNo, maker, model, ratedPm, series, coefficient;
    } fills[] = {
        {"nothing", 0, {}, {}, {}, {}, {}, {}},
        {"short values", 3, QStringLiteral("1"), QStringLiteral("PcMaker"), QStringLiteral("PC-55"),
         QStringLiteral("5160"), QStringLiteral("8"), QStringLiteral("-0.45")},
        {"long values", 20, QStringLiteral("10"), QStringLiteral("Sanrise Power Electronics Co., Ltd."),
         QStringLiteral("SR-5500-HV-OUTDOOR-TYPE"), QStringLiteral("12345.67"), QStringLiteral("12"),
         QStringLiteral("-0.0123456")},
    };
    for (const char* language : {"English", "Japanese"}) {
        TestEnv::loadUiText(QString::fromLatin1(language));
        for (const Fill& fill : fills) {
            SCOPED_TRACE(std::string(language) + ", " + fill.name);
            ArrayConfigurationType& a = Global::ArrayConfiguration;
            // Reset for each fill so values of an earlier fill cannot remain in fields this one
            // leaves blank.
            a = {};
            a.TotalPm = fill.ratedPm;
            for (int g = 0; g < Customer::GroupCount; ++g) {
                const auto at = std::size_t(g);
                a.GroupMaker[at] = fill.maker;
                a.GroupPowCon[at] = {fill.groupNo, fill.maker, fill.model};
                a.GroupRatedPm[at] = fill.ratedPm;
                for (auto* c : {&a.GroupPmTempCoef, &a.GroupAlpha, &a.GroupBeta, &a.GroupRs, &a.GroupK})
                    (*c)[at] = fill.coefficient;
                // Only the first of each group's five string rows is filled.
                a.StringRows[5 * at] = {fill.model, fill.series, fill.series, fill.ratedPm, fill.ratedPm, fill.ratedPm};
            }
            // With zero rows the view still holds one record, none of them ticked, so the table
            // prints empty.
            const PrintInputs in = Inputs(MakeView(std::max(1, fill.rows), fill.rows));
            const PageModel pages[3] = {PrintReportPage(in, ReportPageLabel(true)),
                                        PrintEquipmentPage(in, EquipmentPageLabel()), PrintWavePage(in)};
            for (const PageModel& page : pages) {
                SCOPED_TRACE(page.jobName.toStdString());
                const std::vector<FittedText> fits = FitPage(page, &device, sx);
                int captions = 0;
                for (std::size_t k = 0; k < page.items.size(); ++k) {
                    const PageItem& it = page.items[k];
                    if (!IsCaption(it))
                        continue;
                    ++captions;
                    // Compared exactly: a caption's font must never shrink, whatever happens to
                    // its box.
                    EXPECT_DOUBLE_EQ(fits[k].font.pointSizeF(), it.font.points)
                        << it.name.toStdString() << " " << it.text.toStdString();
                }
                // The floor of captions depends on orientation, so a page that lost most of its
                // headings fails.
                EXPECT_GT(captions, page.orientation == QPageLayout::Portrait ? 20 : 15);

                // The row table: its columns under their headings, side by
                // side within the designed outer edges.
                const auto fitOf = [&](const QString& name) {
                    // The index is found by pointer difference into page.items. A missing name
                    // gives a null rectangle, so the equipment page, which has no row table, is
                    // skipped below.
                    const PageItem* it = page.item(name);
                    return it ? fits[std::size_t(it - page.items.data())].twips : QRect();
                };
                const QRect first = fitOf(QStringLiteral("LblTitle_0"));
                if (first.isNull())
                    continue;
                // The swatches' columns (P-V, I-V), then the measurements'.
                const std::pair<QString, const char*> columns[] = {
                    {QStringLiteral("LblLineTitle_1"), "PicPV"}, {QStringLiteral("LblLineTitle_0"), "PicIV"},
                    {Arr("LblTitle", 0), "LblDate"},      {Arr("LblTitle", 1), "LblTime"},
                    {Arr("LblTitle", 2), "LblCode"},      {Arr("LblTitle", 3), "LblPoint"},
                    {Arr("LblTitle", 4), "LblPm"},        {Arr("LblTitle", 5), "LblVoc"},
                    {Arr("LblTitle", 6), "LblIsc"},       {Arr("LblTitle", 16), "LblFF"},
                    {Arr("LblTitle", 7), "LblCellT"},     {Arr("LblTitle", 8), "LblOutT"},
                    {Arr("LblTitle", 9), "LblE"},         {Arr("LblTitle", 10), "LblDust"},
                    {Arr("LblTitle", 11), "LblDeg"},      {Arr("LblTitle", 13), "LblCapa"},
                    {Arr("LblTitle", 14), "LblDataMeas"}, {Arr("LblTitle", 15), "LblDataJudge"}};
                // Starts at the designed left edge of the P-V heading. Each heading must begin
                // where the previous one ends, so columns may trade width but stay side by side,
                // with rows 0 and 19 as wide as their heading.
                int left = page.item(columns[0].first)->twips.left();
                for (const auto& [heading, cells] : columns) {
                    const QRect head = fitOf(heading);
                    EXPECT_EQ(head.left(), left) << heading.toStdString();
                    left += head.width();
                    for (int r : {0, 19}) {
                        const QRect cell = fitOf(Arr(cells, r));
                        EXPECT_EQ(cell.left(), head.left()) << cells << r;
                        EXPECT_EQ(cell.width(), head.width()) << cells << r;
                    }
                }
                const PageItem* last = page.item(Arr("LblTitle", 15));
                // After the last column the running edge must equal the designed right edge of
                // heading 15, so widening one column takes room only from its neighbours.
                EXPECT_EQ(left, last->twips.left() + last->twips.width());
                const QRect judge = fitOf(QStringLiteral("LblJudgeView"));
                // The judgement heading starts over column 13, the first of the judgement columns.
                EXPECT_EQ(judge.left(), fitOf(QStringLiteral("LblTitle_13")).left());
            }
        }
    }
    // Clears the array configuration and reloads the default language, since the last fill leaves
    // long values in every group.
    Global::ArrayConfiguration = {};
    TestEnv::loadUiText();
}

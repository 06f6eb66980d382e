#include "platform/FlexGrid.h"

#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

class FlexGridTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApp(); }

    // A grid of `rows` rows (header included) and 3 columns, column c of
    // data row r holding "r.c".
    static void fill(FlexGrid& g, int rows)
    {
        g.setCols(3);
        g.setRows(rows);
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                g.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    }

    // The text the view is given for model cell (row, col).
    static QString Shown(const FlexGrid& g, int row, int col)
    {
        return g.model()->index(row, col).data().toString();
    }
    // The tick box of grid row `row` as the view shows it.
    static Qt::CheckState Box(const FlexGrid& g, int row)
    {
        return Qt::CheckState(g.model()->index(row - 1, 0).data(Qt::CheckStateRole).toInt());
    }
    // The user's click ticks the box of grid row `row` (the view sets it so).
    static void UserTicks(FlexGrid& g, int row)
    {
        EXPECT_TRUE(g.model()->setData(g.model()->index(row - 1, 0), Qt::Checked, Qt::CheckStateRole));
    }

    static int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const AppError& e) {
            return e.number;
        }
        return 0;
    }
};

TEST_F(FlexGridTest, HeaderIsRowZeroAndDataRowsFollow)
{
    FlexGrid g;
    EXPECT_EQ(g.Rows(), 1);
    fill(g, 4);
    g.setTextMatrix(0, 1, QStringLiteral("Name"));
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.model()->rowCount(), 3);
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(Shown(g, 0, 2), QStringLiteral("1.2"));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("3.0"));
    // A fresh header is empty, not numbered.
    EXPECT_EQ(g.TextMatrix(0, 0), QString());

    g.setRows(2);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1.1"));
}

TEST_F(FlexGridTest, CurrentCellMovesFreelyIncludingTheHeader)
{
    FlexGrid g;
    fill(g, 4);
    g.setRow(0);
    g.setCol(2);
    g.setText(QStringLiteral("Head"));
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("Head"));
    g.setRow(3);
    EXPECT_EQ(g.Text(), QStringLiteral("3.2"));
    EXPECT_EQ(g.currentIndex().row(), 2); // the view's own current cell follows data rows
    g.setCellBackColor(0xFFFFC0);
    g.setCellForeColor(0x000080);
    EXPECT_EQ(g.cellBackColor(3, 2), 0xFFFFC0u);
    EXPECT_EQ(g.CellForeColor(), 0x000080u);
    EXPECT_EQ(g.model()->index(2, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xC0, 0xFF, 0xFF));
}

TEST_F(FlexGridTest, OutOfRangeCellsAreRefused)
{
    FlexGrid g;
    fill(g, 3);
    struct Case {
        const char* what;
        std::function<void()> f;
        int error;
    };
    const Case cases[] = {
        {"row past the end", [&] { g.setRow(3); }, 30009},
        {"negative row", [&] { g.setRow(-1); }, 30009},
        {"column past the end", [&] { g.setCol(3); }, 30010},
        {"text of a missing row", [&] { (void)g.TextMatrix(5, 0); }, 30009},
        {"text of a missing column", [&] { g.setTextMatrix(1, 7, QString()); }, 30010},
        {"top row past the end", [&] { g.setTopRow(9); }, 30009},
        {"tick of a missing row", [&] { (void)g.Tick(4); }, 30009},
        {"a valid cell",
         [&] {
             g.setRow(2);
             g.setCol(2);
         },
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.f), c.error) << c.what;
}

TEST_F(FlexGridTest, ColumnWidthsAreInTwipsAtTheLogicalDpi)
{
    FlexGrid g;
    fill(g, 2);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    g.setColWidth(1, 1440);
    EXPECT_EQ(g.columnWidth(1), qRound(dpi));
    EXPECT_NEAR(g.ColWidth(1), 1440, 1440.0 / dpi);
    EXPECT_EQ(TwipsToPixelsY(720), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 2));
}

TEST_F(FlexGridTest, FormatStringSetsColumnsAlignmentsHeadersAndWidths)
{
    FlexGrid g;
    g.setFormatString(QStringLiteral("^    |<        |>  "));
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.ColAlignment(0), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(1), FlexGrid::flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(2), FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("    "));
    EXPECT_GT(g.columnWidth(1), g.columnWidth(0));
    EXPECT_GT(g.columnWidth(0), g.columnWidth(2));
    // A cell's own alignment wins over its column's.
    g.setRows(2);
    g.setCellAlignment(1, 0, FlexGrid::flexAlignRightBottom);
    EXPECT_EQ(g.cellAlignment(1, 0), FlexGrid::flexAlignRightBottom);
    EXPECT_EQ(g.cellAlignment(1, 1), FlexGrid::flexAlignLeftCenter);
}

TEST_F(FlexGridTest, FormatWidensAColumnToItsLeastWidthOnceAndKeepsTheWiderOnes)
{
    FlexGrid g;
    const QString format = QStringLiteral("^  |^  |^  ");
    g.setFormatString(format);
    const int narrow = g.ColWidth(1);
    int resizes = 0;
    QObject::connect(g.horizontalHeader(), &QHeaderView::sectionResized, [&] { ++resizes; });
    // Column 1 at least 2000 twips, column 2 at least less than it has.
    const std::vector<double> least{0, 2000, 10};
    g.setFormatString(format, least);
    EXPECT_EQ(g.ColWidth(0), narrow);
    EXPECT_NEAR(g.ColWidth(1), 2000, 15);
    EXPECT_EQ(g.ColWidth(2), narrow);
    EXPECT_EQ(resizes, 1);
    // Laid out again the same way, no column moves.
    g.setFormatString(format, least);
    EXPECT_EQ(resizes, 1);
}

TEST_F(FlexGridTest, AListFilledInABatchIsDrawnOnce)
{
    FlexGrid g;
    g.resize(400, 300);
    g.show();
    fill(g, 3);
    QCoreApplication::processEvents();
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    g.viewport()->installEventFilter(&paints);
    {
        const GridBatch batch(&g);
        g.setRows(1);
        g.setRows(200);
        for (int r = 1; r < 200; ++r)
            g.setTextMatrix(r, 0, QString::number(r));
    }
    // The posted paint, and any timer the table keeps, have run.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(g.verticalScrollBar()->maximum() > 0, true);
}

TEST_F(FlexGridTest, ColourValuesAreWindowsColours)
{
    EXPECT_EQ(ColorFromValue(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromValue(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorValue(QColor(0, 0, 128)), 0x800000u);
    EXPECT_EQ(ColorFromValue(0x8000000F), QGuiApplication::palette().color(QPalette::Button));
}

TEST_F(FlexGridTest, ClearEmptiesTextsFormatsTicksAndRowDataButKeepsTheSize)
{
    FlexGrid g;
    g.setTickable(true);
    fill(g, 3);
    g.setTextMatrix(0, 0, QStringLiteral("H"));
    g.setCellBackColor(1, 0, 0x0000FF);
    g.setTick(2, true);
    g.setRowData(2, QStringLiteral("folder"));
    g.Clear();
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 0), QString());
    EXPECT_EQ(g.TextMatrix(1, 1), QString());
    EXPECT_EQ(g.cellBackColor(1, 0), 0u);
    EXPECT_EQ(g.Tick(2), 0);
    EXPECT_FALSE(g.RowData(2).isValid());
}

TEST_F(FlexGridTest, TicksAreFlagsBehindCheckBoxesOutsideTheColumns)
{
    FlexGrid g;
    fill(g, 4);
    g.setTickable(true);
    fill(g, 4);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.model()->columnCount(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1.0"));
    EXPECT_EQ(Shown(g, 0, 1), QStringLiteral("1.0"));

    std::vector<std::pair<int, bool>> spy;
    QObject::connect(&g, &FlexGrid::TickChanged, [&](int row, bool on) { spy.emplace_back(row, on); });
    g.setTick(2, true);
    g.setTick(2, true); // unchanged: no second signal
    ASSERT_EQ(spy.size(), 1u);
    EXPECT_EQ(spy[0], std::make_pair(2, true));
    EXPECT_EQ(Box(g, 2), Qt::Checked);

    // The user's click on a box changes the flag the same way.
    UserTicks(g, 3);
    ASSERT_EQ(spy.size(), 2u);
    EXPECT_EQ(spy[1], std::make_pair(3, true));
    EXPECT_EQ(g.Tick(3), 1);
    EXPECT_EQ(g.Tick(1), 0);

    // New rows come unticked with their box.
    g.setRows(6);
    EXPECT_EQ(g.Tick(5), 0);
    EXPECT_EQ(Box(g, 5), Qt::Unchecked);
}

TEST_F(FlexGridTest, TicksPutBackTogetherRaiseNoTickEvents)
{
    FlexGrid g;
    fill(g, 5);
    g.setTickable(true);
    g.setTick(4, true);
    std::vector<std::pair<int, bool>> spy;
    QObject::connect(&g, &FlexGrid::TickChanged, [&](int row, bool on) { spy.emplace_back(row, on); });

    // Rows 2 on: flags past the last row are left out.
    g.setTicks(2, {1, 0, 0, 1, 1});
    EXPECT_TRUE(spy.empty());
    for (int r = 1; r < 5; ++r) {
        EXPECT_EQ(g.Tick(r), r == 2 ? 1 : 0) << r;
        EXPECT_EQ(Box(g, r), r == 2 ? Qt::Checked : Qt::Unchecked) << r;
    }
    // The user's click afterwards is heard as before.
    UserTicks(g, 3);
    ASSERT_EQ(spy.size(), 1u);
    EXPECT_EQ(spy[0], std::make_pair(3, true));

    // An empty list, or one without tick boxes, takes nothing.
    FlexGrid empty;
    empty.setTickable(true);
    empty.setTicks(1, {1});
    EXPECT_EQ(empty.Rows(), 1);
}

TEST_F(FlexGridTest, ABatchDrawsOnceAtItsEndAndTheViewSeesEveryCell)
{
    FlexGrid g;
    g.setTickable(true);
    g.resize(400, 300);
    g.show();
    fill(g, 3);
    int changes = 0;
    QObject::connect(g.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    {
        const GridBatch outer(&g);
        {
            const GridBatch inner(&g);
            // Rows may come and go within a batch: the view hears of them.
            g.setRows(40);
            EXPECT_EQ(g.model()->rowCount(), 39);
            for (int r = 1; r < 40; ++r)
                for (int c = 0; c < 3; ++c) {
                    g.setTextMatrix(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
                    g.setCellBackColor(r, c, 0x00FFFF);
                }
            g.setTextMatrix(0, 1, QStringLiteral("head"));
        }
        EXPECT_FALSE(g.Redraw());
        EXPECT_EQ(changes, 0);
    }
    EXPECT_TRUE(g.Redraw());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.TextMatrix(39, 2), QStringLiteral("39/2"));
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("head"));
    EXPECT_EQ(g.model()->data(g.model()->index(38, 3)).toString(), QStringLiteral("39/2"));
    EXPECT_EQ(g.cellBackColor(20, 1), 0x00FFFFu);

    // A list kept from drawing by its caller stays so after a batch.
    g.setRedraw(false);
    {
        const GridBatch batch(&g);
        g.setTextMatrix(1, 0, QStringLiteral("x"));
    }
    EXPECT_FALSE(g.Redraw());
    g.setRedraw(true);
}

TEST_F(FlexGridTest, ARowWrittenAtOnceEqualsItsCellsWrittenOneByOne)
{
    FlexGrid byCell, atOnce;
    for (FlexGrid* g : {&byCell, &atOnce}) {
        g->setTickable(true);
        fill(*g, 4);
    }
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b")};
    // Row 2 over cells that exist, with colours; row 3 without; a new row 4
    // made whole.
    byCell.setRows(5);
    atOnce.setRows(5);
    for (int c = 0; c < 2; ++c) {
        byCell.setTextMatrix(2, c, texts[c]);
        byCell.setTextMatrix(3, c, texts[c]);
        byCell.setTextMatrix(4, c, texts[c]);
    }
    byCell.setRowColors(2, 0xC0FFFF, 0x0000FF);
    byCell.setRowColors(4, 0xFFFFC0, 0x000000);
    const std::pair<quint32, quint32> cyan{0xC0FFFF, 0x0000FF}, pale{0xFFFFC0, 0x000000};
    atOnce.setRowCells(2, texts, &cyan);
    atOnce.setRowCells(3, texts);
    atOnce.setRowCells(4, texts, &pale);
    for (int r = 1; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(atOnce.TextMatrix(r, c), byCell.TextMatrix(r, c)) << r << c;
            EXPECT_EQ(atOnce.cellBackColor(r, c), byCell.cellBackColor(r, c)) << r << c;
            EXPECT_EQ(atOnce.cellForeColor(r, c), byCell.cellForeColor(r, c)) << r << c;
        }
    EXPECT_EQ(atOnce.TextMatrix(2, 2), QStringLiteral("2.2")); // past the texts: kept
    // Cells made at once are the grid's: no tick event, the tick boxes stay.
    EXPECT_EQ(atOnce.Tick(4), 0);
    EXPECT_EQ(Box(atOnce, 4), Qt::Unchecked);
}

// Every change of a cell reaches the view and is read back, and the same
// value again changes nothing; within a batch the view hears of them all
// once, at its end.
TEST_F(FlexGridTest, EveryChangeIsToldOnceAndTheSameValueAgainNotAtAll)
{
    FlexGrid g;
    g.setTickable(true);
    g.setCols(2);
    g.setRows(2);
    const std::pair<quint32, quint32> cyan{0xC0FFFF, 0x0000FF};
    g.setRowCells(1, {QStringLiteral("1.5"), QStringLiteral("x")}, &cyan);
    int changes = 0;
    QObject::connect(g.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });

    g.setTextMatrix(1, 0, QStringLiteral("1.5"));
    g.setCellBackColor(1, 0, 0xC0FFFF);
    g.setRowColors(1, 0xC0FFFF, 0x0000FF);
    EXPECT_EQ(changes, 0);

    g.setTextMatrix(1, 0, QStringLiteral("2.5"));
    g.setCellForeColor(1, 1, 0x00FF00);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("2.5"));
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(g.model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0xFF, 0));
    EXPECT_EQ(g.cellForeColor(1, 1), 0x00FF00u);
    EXPECT_EQ(g.cellForeColor(1, 0), 0x0000FFu);

    // The tick box changes, and says so, the same way.
    UserTicks(g, 1);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(g.Tick(1), 1);
    EXPECT_EQ(Box(g, 1), Qt::Checked);
    UserTicks(g, 1);
    EXPECT_EQ(changes, 3);

    {
        const GridBatch batch(&g);
        g.setTextMatrix(1, 1, QStringLiteral("y"));
        g.setCellForeColor(1, 0, 0x123456);
        g.setTick(1, false);
        EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("y"));
        EXPECT_EQ(changes, 3);
    }
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(g.model()->index(0, 2).data().toString(), QStringLiteral("y"));
    EXPECT_EQ(g.cellForeColor(1, 0), 0x123456u);
    EXPECT_EQ(Box(g, 1), Qt::Unchecked);
}

// Rows given by a source show its texts without the grid holding them: the
// view asks for the rows it paints, a cell written holds its own text, the
// rows keep their colours and ticks, and the source goes with its rows.
TEST_F(FlexGridTest, ARowSourceGivesTheTextsOfTheRowsRead)
{
    FlexGrid g;
    g.setTickable(true);
    g.setCols(3);
    g.setRows(1002);
    g.resize(300, 200);
    QString mark = QStringLiteral("b");
    std::vector<int> reads;
    const auto source = [&](int row) {
        reads.push_back(row);
        return QStringList{QString::number(row), mark};
    };
    g.setRowSource(2, 1001, source);
    g.setTextMatrix(1, 0, QStringLiteral("total"));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // The rows painted, each read once.
    EXPECT_FALSE(reads.empty());
    EXPECT_LT(reads.size(), 100u);
    EXPECT_EQ(std::set<int>(reads.begin(), reads.end()).size(), reads.size());
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("total"));
    EXPECT_EQ(g.TextMatrix(1000, 0), QStringLiteral("1000"));
    EXPECT_EQ(Shown(g, 998, 2), QStringLiteral("b"));
    EXPECT_EQ(g.TextMatrix(1000, 2), QString()); // past the source's texts

    g.setTextMatrix(1000, 1, QStringLiteral("x"));
    g.setRowColors(1000, 0xFFFFC0, 0x000000);
    g.setTick(1000, true);
    EXPECT_EQ(g.TextMatrix(1000, 1), QStringLiteral("x"));
    EXPECT_EQ(g.TextMatrix(1000, 0), QStringLiteral("1000"));

    // Given again, every row is read afresh and a written cell gives way;
    // colours and ticks stay.
    mark = QStringLiteral("c");
    g.setRowSource(2, 1001, source);
    EXPECT_EQ(g.TextMatrix(1000, 1), QStringLiteral("c"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
    EXPECT_EQ(g.cellBackColor(1000, 2), 0xFFFFC0u);
    EXPECT_EQ(g.Tick(1000), 1);

    // A sort holds the texts the rows showed.
    g.Sort([&](int a, int b) { return g.TextMatrix(b, 0).toInt() - g.TextMatrix(a, 0).toInt(); });
    mark = QStringLiteral("d");
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1001"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
    EXPECT_EQ(g.Tick(2), 1);
    EXPECT_EQ(g.TextMatrix(1001, 0), QStringLiteral("total"));

    // Rows taken away take their part of the source; new rows are empty.
    g.setRowSource(2, 1001, source);
    g.setRows(10);
    g.setRows(20);
    EXPECT_EQ(g.TextMatrix(9, 1), QStringLiteral("d"));
    EXPECT_EQ(g.TextMatrix(15, 0), QString());
    g.Clear();
    EXPECT_EQ(g.TextMatrix(5, 0), QString());
}

TEST_F(FlexGridTest, CustomSortReordersWholeRowsStablyWithTheirTicksAndRowData)
{
    FlexGrid g;
    g.setTickable(true);
    g.setCols(2);
    g.setRows(5);
    const QString keys[] = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                            QStringLiteral("A")};
    for (int r = 1; r <= 4; ++r) {
        g.setTextMatrix(r, 0, keys[r - 1]);
        g.setTextMatrix(r, 1, QString::number(r));
    }
    g.setTick(3, true);
    g.setCellBackColor(3, 1, 0x00FF00);
    for (int r = 1; r <= 4; ++r)
        g.setRowData(r, r * 10);
    g.Sort([&](int a, int b) {
        return QString::compare(g.TextMatrix(a, 0), g.TextMatrix(b, 0), Qt::CaseInsensitive);
    });
    QStringList order;
    for (int r = 1; r <= 4; ++r)
        order << g.TextMatrix(r, 1);
    EXPECT_EQ(order, (QStringList{"2", "4", "1", "3"}));
    EXPECT_EQ(g.Tick(4), 1);
    EXPECT_EQ(g.Tick(3), 0);
    EXPECT_EQ(g.cellBackColor(4, 1), 0x00FF00u);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g.RowData(r).toInt(), g.TextMatrix(r, 1).toInt() * 10) << r;
    // Rows removed take their data with them.
    g.setRows(3);
    g.setRows(5);
    EXPECT_FALSE(g.RowData(4).isValid());
}

TEST_F(FlexGridTest, TopRowScrollsByWholeRowsAndTheWheelAloneDoesNot)
{
    FlexGrid g;
    fill(g, 60);
    g.resize(300, 200);
    g.show();
    QApplication::processEvents();
    EXPECT_EQ(g.TopRow(), 1);

    int scrolled = 0;
    QObject::connect(&g, &FlexGrid::Scroll, [&] { ++scrolled; });
    g.setTopRow(10);
    EXPECT_EQ(g.TopRow(), 10);
    EXPECT_GE(scrolled, 1);

    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
    EXPECT_EQ(g.TopRow(), 10);
    // Not over its scroll bar either.
    QApplication::sendEvent(g.verticalScrollBar(), &wheel);
    EXPECT_EQ(g.TopRow(), 10);
}

TEST_F(FlexGridTest, AClickMakesTheDataCellCurrentAndAHeaderClickDoesNot)
{
    FlexGrid g;
    fill(g, 10);
    g.resize(300, 300);
    g.show();
    QApplication::processEvents();
    g.setRow(1);
    g.setCol(0);
    int clicks = 0;
    QObject::connect(&g, &FlexGrid::Click, [&] { ++clicks; });

    const QRect cell = g.CellRect(3, 1);
    const QRect head = g.CellRect(0, 1);
    EXPECT_LT(head.bottom(), cell.top() + 1);
    const QPointF at = g.viewport()->mapFrom(&g, cell.center());
    QMouseEvent press(QEvent::MouseButtonPress, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &press);
    QApplication::sendEvent(g.viewport(), &release);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.MouseRow(), 3);
    EXPECT_EQ(clicks, 1);

    emit g.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(g.Row(), 3);
}

} // namespace

// The header row made current from code (as a list's header is written)
// leaves the table no current cell, so that a click on the first data row,
// the cell the table had as current before, still moves the grid there; a
// click never chooses the header.
TEST_F(FlexGridTest, AClickOnTheFirstRowAfterTheHeaderWasCurrentChoosesIt)
{
    FlexGrid g;
    fill(g, 4);
    g.resize(300, 300);
    g.show();
    QApplication::processEvents();
    int clicks = 0;
    int clickedRow = -1;
    QObject::connect(&g, &FlexGrid::Click, [&] {
        ++clicks;
        clickedRow = g.Row();
    });
    auto click = [&](int row, int col) {
        const QPoint at = g.viewport()->mapFrom(&g, g.CellRect(row, col).center());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };

    g.setRow(1);
    g.setCol(0);
    g.setRow(0);
    g.setText(QStringLiteral("Head"));
    EXPECT_FALSE(g.currentIndex().isValid());
    // On the header, or below the rows, while the header is current: no click.
    emit g.horizontalHeader()->sectionClicked(0);
    g.setRows(2);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, g.viewport()->height() - 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(g.Row(), 0);
    g.setRows(4);

    click(1, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedRow, 1);
    EXPECT_EQ(g.Col(), 0);

    // Rows taken away under the current cell: the table follows the grid.
    g.setRow(3);
    g.setRows(3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.currentIndex().row(), 1);
    click(2, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(clickedRow, 2);
}

// A grid used from another thread than its own ends the program with a
// message naming what was called: a view and its model are the GUI
// thread's alone, and a race there shows in no sanitizer.
TEST_F(FlexGridTest, AGridUsedFromAnotherThreadEndsTheProgramSayingWhat)
{
#if defined(HX_GUI_THREAD_CHECKS)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto offThread = [](const std::function<void(FlexGrid&)>& use) {
        FlexGrid g;
        g.setRows(3);
        std::thread worker([&] { use(g); });
        worker.join();
    };
    EXPECT_DEATH(offThread([](FlexGrid& g) { (void)g.TextMatrix(1, 0); }), "TextMatrix.*GUI thread");
    EXPECT_DEATH(offThread([](FlexGrid& g) { g.setRowColors(1, 0xFFFFC0, 0); }), "GUI thread");
    EXPECT_DEATH(offThread([](FlexGrid& g) { (void)g.model()->index(0, 0).data(); }), "data.*GUI thread");
#else
    GTEST_SKIP() << "built without HX_GUI_THREAD_CHECKS";
#endif
}

// A cell with its text and colours is drawn straight from them, as a cell
// drawn the style's way looks; and a list's scroll bar, drawn from the
// pictures of its states, looks as a plain scroll bar in the same state.
TEST_F(FlexGridTest, HeldCellsAndScrollBarsLookAsTheStyleDrawsThem)
{
    QWidget window;
    window.resize(420, 300);
    FlexGrid g(&window);
    g.resize(400, 200);
    g.setTickable(true);
    g.setCols(3);
    g.setColAlignment(1, FlexGrid::flexAlignRightCenter);
    g.setRows(60);
    const std::pair<quint32, quint32> cyan{0xC0FFFF, 0x0000FF};
    for (int r = 1; r < 60; ++r)
        g.setRowCells(r, {QStringLiteral("left"), QStringLiteral("12.5"), QStringLiteral("W")}, &cyan);
    // Row 2 the style's way: an alignment of the cells' own (the column's).
    for (int c = 0; c < 3; ++c)
        g.setCellAlignment(2, c, c == 1 ? FlexGrid::flexAlignRightCenter : FlexGrid::flexAlignLeftCenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage view = g.viewport()->grab().toImage();
    const int h = g.rowHeight(0);
    // The data cells (the tick boxes differ: the first row's is current).
    const int left = g.columnViewportPosition(1);
    const int width = g.columnViewportPosition(3) + g.columnWidth(3) - left;
    const QImage held = view.copy(left, g.rowViewportPosition(0), width, h);
    const QImage styleWay = view.copy(left, g.rowViewportPosition(1), width, h);
    EXPECT_EQ(held, styleWay);
    // Drawn at all: background, text and grid lines.
    QSet<QRgb> colours;
    for (int y = 0; y < held.height(); ++y)
        for (int x = 0; x < held.width(); ++x)
            colours.insert(held.pixel(x, y));
    EXPECT_GT(colours.size(), 3);

    QScrollBar* bar = g.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // A plain table's bar, in a scroll area as the list's is.
    QTableWidget table(60, 3, &window);
    table.setGeometry(0, 0, g.width(), g.height());
    table.show();
    QScrollBar& plain = *table.verticalScrollBar();
    ASSERT_EQ(plain.size(), bar->size());
    const auto same = [&] {
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        plain.setValue(bar->value());
        return bar->grab().toImage() == plain.grab().toImage();
    };
    const QImage top = bar->grab().toImage();
    EXPECT_TRUE(same());
    g.setTopRow(30);
    EXPECT_NE(bar->grab().toImage(), top);
    EXPECT_TRUE(same());
    g.setTopRow(1);
    EXPECT_EQ(bar->grab().toImage(), top);
    EXPECT_TRUE(same());
}

// The tick boxes, drawn from pictures of their looks, look as a plain table
// view draws the same cells: ticked and not, on a row's colour and on the
// list's own background.
TEST_F(FlexGridTest, TickBoxesLookAsAPlainTableDrawsThem)
{
    QWidget window;
    window.resize(640, 300);
    FlexGrid g(&window);
    g.setGeometry(0, 0, 300, 260);
    g.setTickable(true);
    g.setCols(2);
    g.setRows(8);
    const std::pair<quint32, quint32> cyan{0xC0FFFF, 0x0000FF};
    for (int r = 1; r < 8; ++r)
        g.setRowCells(r, {QStringLiteral("a"), QStringLiteral("1.5")}, r % 2 ? &cyan : nullptr);
    for (int r : {2, 3, 6})
        g.setTick(r, true);
    // A plain view of the same cells, laid out alike, beside it.
    QTableView plain(&window);
    plain.setGeometry(320, 0, 300, 260);
    plain.setModel(g.model());
    plain.setFont(g.font());
    plain.verticalHeader()->hide();
    plain.horizontalHeader()->setMinimumSectionSize(4);
    plain.setShowGrid(g.showGrid());
    plain.setGridStyle(g.gridStyle());
    for (int c = 0; c < g.model()->columnCount(); ++c)
        plain.setColumnWidth(c, g.columnWidth(c));
    for (int r = 0; r < g.model()->rowCount(); ++r)
        plain.setRowHeight(r, g.rowHeight(r));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    g.clearFocus();
    plain.clearFocus();

    const QImage mine = g.viewport()->grab().toImage();
    const QImage theirs = plain.viewport()->grab().toImage();
    // Rows 3 to 7 of the grid (model rows 1 to 5): not the current one.
    for (int row = 1; row <= 5; ++row) {
        const QModelIndex at = g.model()->index(row, 0);
        const QRect cell = g.visualRect(at);
        ASSERT_EQ(cell, plain.visualRect(at)) << row;
        EXPECT_EQ(mine.copy(cell), theirs.copy(cell)) << row;
    }
}

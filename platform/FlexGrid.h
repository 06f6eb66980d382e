#pragma once
// The list grid every list of the program uses, a table view over a model of
// its own, keeping the grid model the program's code is written against:
//   - row 0 is the header row (shown as the table's header), data rows are
//     1 .. Rows() - 1; Rows() counts the header row, so Rows() == 1 is a
//     list with no data;
//   - a current cell (Row, Col) that code moves freely, the header row
//     included, and that a click moves to the clicked data cell; the
//     view's own current cell always follows it (none on the header row);
//   - TopRow, the first data row shown;
//   - texts, back and fore colours (Windows colour values 0x00BBGGRR) and
//     alignments per cell, alignments and widths (in twips) per column;
//   - optional tick marks: a check box at the start of every data row, with
//     a tick flag (0 or 1) per row behind it.
// The cells are plain values in one array; the view asks for those of the
// rows it paints. A long list of records need not copy its texts into the
// grid at all: a row source gives the texts of a range of rows when they
// are read (setRowSource).
// The grid does not scroll with the mouse wheel by itself; the main window
// hooks the wheel of the list it shows (app/GridWheel.h).
// Out-of-range rows and columns throw AppError 30009 / 30010.
// Every method runs on the thread the grid was made on (the GUI thread);
// with HX_GUI_THREAD_CHECKS defined, a call from any other thread ends the
// program with a message naming the method.
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QWidget;
class FlexGridModel;

// Twips (1/1440 inch) and pixels at the screen's logical DPI (of `w`'s
// screen when given, else the primary screen).
int TwipsToPixelsX(double twips, const QWidget* w = nullptr);
int TwipsToPixelsY(double twips, const QWidget* w = nullptr);
double PixelsToTwipsX(double pixels, const QWidget* w = nullptr);
double PixelsToTwipsY(double pixels, const QWidget* w = nullptr);

// A Windows colour value: 0x00BBGGRR, or with the high bit set a system
// colour (0x8000000F button face, 0x80000005 window, 0x80000008 window text,
// 0x80000012 button text, ...), taken from the application's palette.
QColor ColorFromValue(quint32 value);
// The 0x00BBGGRR value of a colour.
quint32 ColorValue(const QColor& c);

// The font the program names by its Windows family ("MS Gothic", "MS UI
// Gothic", ...), mapped to the Japanese fonts installed here.
QFont ProgramFont(const QString& family, double pointSize);

// Ends the program with a message naming `where` when called on another
// thread than `object`'s, where HX_GUI_THREAD_CHECKS is defined; nothing
// otherwise.
void CheckOwnThread(const QObject* object, const char* where);

class FlexGrid : public QTableView {
    Q_OBJECT
  public:
    enum Alignment {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9,
    };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Size. Rows counts the header row (at least 1).
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    static constexpr int FixedRows = 1;

    // The current cell.
    int Row() const { return curRow; }
    void setRow(int row);
    int Col() const { return curCol; }
    void setCol(int col);
    // First data row shown below the header (1 at the top).
    int TopRow() const;
    void setTopRow(int row);

    // Texts.
    QString Text() const { return TextMatrix(curRow, curCol); }
    void setText(const QString& text) { setTextMatrix(curRow, curCol, text); }
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // The texts of data rows `firstRow` to `lastRow` given by `texts`(row)
    // (entry c for column c, missing entries empty) instead of held by the
    // grid: the view asks for the rows it paints, TextMatrix for the cell it
    // reads. A cell of those rows written with setTextMatrix (or
    // setRowCells) holds its own text from then on. The rows keep their
    // colours, alignments and ticks. The source goes with its rows (setRows
    // below them, Clear, Sort, another source): the caller keeps what
    // `texts` reads unchanged meanwhile, or gives the source again, which
    // reads every row afresh. `texts` runs on the grid's thread only.
    using RowTexts = std::function<QStringList(int row)>;
    void setRowSource(int firstRow, int lastRow, RowTexts texts);

    // Formats of the current cell.
    quint32 CellBackColor() const { return cellBackColor(curRow, curCol); }
    void setCellBackColor(quint32 color) { setCellBackColor(curRow, curCol, color); }
    quint32 CellForeColor() const { return cellForeColor(curRow, curCol); }
    void setCellForeColor(quint32 color) { setCellForeColor(curRow, curCol, color); }
    int CellAlignment() const { return cellAlignment(curRow, curCol); }
    void setCellAlignment(int alignment) { setCellAlignment(curRow, curCol, alignment); }
    // Formats of any cell (0 = white back / black text when never set).
    quint32 cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, quint32 color);
    quint32 cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, quint32 color);
    // Every cell of `row` in background `back` and text colour `fore`.
    void setRowColors(int row, quint32 back, quint32 fore);
    // A row written at once: `texts[c]` into column c (columns past the
    // texts keep theirs), and with `colors` (background, text colour) every
    // cell of the row in them, as setTextMatrix and setRowColors would.
    void setRowCells(int row, const QStringList& texts, const std::pair<quint32, quint32>* colors = nullptr);
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);

    // Columns.
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int ColWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    // "^ text|< text|> text": one segment per column (Cols follows the
    // count); the sign aligns the column (^ centre, < left, > right), the
    // segment's text becomes the header text and sets the column's width.
    // `minTwips[c]`, where given, widens column c to at least that many
    // twips: a list laid out again and again then sets each width once.
    void setFormatString(const QString& format, const std::vector<double>& minTwips = {});

    // The grid's font, by the program's family name.
    void setGridFont(const QString& family, double pointSize);

    // Drawing on or off while many cells change.
    bool Redraw() const { return updatesEnabled(); }
    void setRedraw(bool on) { setUpdatesEnabled(on); }

    // Empties every cell (texts, colours, alignments), the header included,
    // and unticks every row. Size and column widths stay.
    void Clear();

    // Sorts the data rows in place by `compare`(row1, row2) (negative: row1
    // first); rows that compare equal keep their order.
    void Sort(const std::function<int(int, int)>& compare);

    // The cell under the last mouse position (-1 when none).
    int MouseRow() const { return mouseRow; }
    int MouseCol() const { return mouseCol; }
    // The cell's rectangle in this widget's pixels (the header row too).
    QRect CellRect(int row, int col) const;

    // A value the program keeps with each data row (none until set): it
    // moves with its row when the rows are sorted, and goes with Clear and
    // with the rows removed by setRows.
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& value);

    // Tick marks.
    void setTickable(bool on);
    bool Tickable() const { return tickCol == 1; }
    std::uint8_t Tick(int row) const;
    // Changes the flag and the box; emits TickChanged when it changed.
    void setTick(int row, bool ticked);
    // The flags and boxes of rows `firstRow` on (as far as the grid goes)
    // from `flags`, without TickChanged: for code that puts back ticks it
    // keeps itself (a list filled again with the ticks it had).
    void setTicks(int firstRow, const std::vector<std::uint8_t>& flags);

    // Many cells changed at once (a long list filled, its rows coloured):
    // from beginBatch to the matching endBatch the grid does not draw and
    // its view is not told of each cell; the outermost endBatch tells it of
    // all cells at once and draws (when drawing was on before). Rows and
    // columns may be added or removed meanwhile. GridBatch below holds one
    // for a scope.
    void beginBatch();
    void endBatch();
    bool InBatch() const { return batchDepth > 0; }

  signals:
    // A click on the grid, after a clicked data cell became current (a click
    // on the header or below the rows leaves the current cell). Never while
    // the header row is current: a click chooses a data row or nothing.
    void Click();
    void DblClick();
    // The visible part moved (TopRow or the horizontal position).
    void Scroll();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, QPoint pos);
    // A row's tick flag changed, by the user or by code.
    void TickChanged(int row, bool ticked);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    int qtCol(int col) const { return col + tickCol; }
    // Both also check the thread, naming the caller (a builtin of gcc and
    // clang alike: clang 14 cannot build std::source_location).
    void checkRow(int row, const char* caller = __builtin_FUNCTION()) const;
    void checkCol(int col, const char* caller = __builtin_FUNCTION()) const;
    void trackMouse(QPoint viewportPos);
    void syncCurrent();
    void placeCurrent();
    void clicked();
    // A tick box changed, by code or by the user (through the view).
    void userTicked(int row, bool ticked);

    FlexGridModel* cells;
    int curRow = 0;
    int curCol = 0;
    int mouseRow = -1;
    int mouseCol = -1;
    int tickCol = 0; // 1 when the tick column leads the row
    bool internalChange = false;
    int batchDepth = 0;
    bool batchDrawing = true; // drawing before the outermost batch
    friend class FlexGridDelegate;
    friend class FlexGridModel;
};

// A list that an action walks row by row: it does not draw while the
// object lives; drawing comes back (once, by the outermost scope) on every
// way out.
class ListHidden {
  public:
    explicit ListHidden(FlexGrid* grid) : grid(grid), wasDrawing(grid && grid->Redraw())
    {
        if (wasDrawing)
            grid->setRedraw(false);
    }
    ~ListHidden()
    {
        if (wasDrawing) {
            grid->setRedraw(true);
            grid->viewport()->update();
        }
    }
    ListHidden(const ListHidden&) = delete;
    ListHidden& operator=(const ListHidden&) = delete;

  private:
    FlexGrid* grid;
    bool wasDrawing;
};

// FlexGrid::beginBatch for the life of the object (nothing for no grid);
// the batch ends on every way out.
class GridBatch {
  public:
    explicit GridBatch(FlexGrid* grid) : grid(grid)
    {
        if (grid)
            grid->beginBatch();
    }
    ~GridBatch()
    {
        if (grid)
            grid->endBatch();
    }
    GridBatch(const GridBatch&) = delete;
    GridBatch& operator=(const GridBatch&) = delete;

  private:
    FlexGrid* grid;
};

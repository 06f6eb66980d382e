#pragma once
// One measurement of the instrument: the header values of one I-V trace and
// its curve points, every value held as text exactly as it was decoded or
// read from a measurement file. Texts are converted to numbers (NumText::Val)
// only where something is computed with them; an empty text means no value.
// (Curve points read from a file or computed keep their bytes or numbers
// until their texts are first read, which gives the same texts; see
// IvPointTable.)
#include "platform/NumText.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The 121 curve points of a measurement, each a row of three texts (volt,
// amp, watt), used like an array of rows: points[k][MeasRecord::Amp].
//
// Copies share their texts until one of them is changed, and a curve read
// from a file or computed (a corrected view) may hold its bytes or numbers
// and write their texts only when they are first read: a history load reads
// up to 800 measurements and computes two corrected curves of each, which
// are mostly never looked at point by point.
// Reading through a const object is safe from several threads at once;
// a reference from the non-const operator[] is good until the object is
// copied or assigned.
class IvPointTable {
public:
    using Row = std::array<QString, 3>;
    using value_type = Row;
    using size_type = std::size_t;
    using iterator = Row*;
    using const_iterator = const Row*;

    static constexpr std::size_t Rows = 121;
    // Rows a computed curve holds as numbers (the last row is always text).
    static constexpr std::size_t ComputedRows = 120;
    using Numbers = std::array<std::array<double, 3>, ComputedRows>;

    IvPointTable() = default;
    IvPointTable(const IvPointTable&) = default;
    IvPointTable& operator=(const IvPointTable&) = default;
    // A table moved from is empty.
    IvPointTable(IvPointTable&& other) noexcept
        : block_(std::move(other.block_)), values_(std::exchange(other.values_, nullptr)),
          unrounded_(std::exchange(other.unrounded_, 0))
    {
    }
    IvPointTable& operator=(IvPointTable&& other) noexcept
    {
        block_ = std::move(other.block_);
        values_ = std::exchange(other.values_, nullptr);
        unrounded_ = std::exchange(other.unrounded_, 0);
        return *this;
    }

    // Rows 0 to 119 from computed numbers, row 120 that of `lastRowOf`
    // (without writing its other texts). The text of a number is
    // NumText::Str of it, "--" for one that is not finite. A number is one
    // that Str writes and Val reads back unchanged (as NumText::StrValue
    // gives it, NaN for "--"), except in the columns of `unrounded` (bit c
    // for column c), whose numbers are as computed: their values are cut to
    // 15 digits only when read, as few of them ever are.
    static IvPointTable FromNumbers(const Numbers& numbers, const IvPointTable& lastRowOf,
                                    unsigned unrounded = 0);

    // Texts given as places in a file's bytes (code page 932), decoded when
    // first read; a slice of length 0 is an empty text.
    struct TextSlice {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    using Slices = std::array<std::array<TextSlice, 3>, Rows>;
    // The value of a slice's text as the reader of a file found it while
    // it looked for the text's end (ScanText), so that it is not read
    // twice; decimals -1: not found, the text is read by FromBytes.
    struct KnownValue {
        double value = 0;
        int decimals = -1;
    };
    using KnownValues = std::array<std::array<KnownValue, 3>, Rows>;
    static IvPointTable FromBytes(const QByteArray& source, const Slices& slices,
                                  const KnownValues* known = nullptr);
    // Finds the end of the text that starts at `p`: the first "," before
    // `end`, or `end`. When the text is a plain decimal of digits with at
    // most one "." among them (no sign, 1 to 15 digits), `known` gets its
    // value and decimals as FromBytes reads them; else decimals -1.
    static const char* ScanText(const char* p, const char* end, KnownValue& known)
    {
        const char* const begin = p;
        std::uint64_t m = 0;
        for (unsigned d; p != end && (d = unsigned(static_cast<unsigned char>(*p)) - unsigned('0')) < 10; ++p)
            m = m * 10 + d;
        const char* const whole = p;
        if (p != end && *p == '.')
            for (unsigned d; ++p != end && (d = unsigned(static_cast<unsigned char>(*p)) - unsigned('0')) < 10;)
                m = m * 10 + d;
        const int decimals = whole == p ? 0 : int(p - whole - 1);
        const int digits = int(whole - begin) + decimals;
        if ((p == end || *p == ',') && digits > 0 && digits <= 15) {
            known = {PlainValue(m, decimals), decimals};
            return p;
        }
        known = KnownValue();
        while (p != end && *p != ',')
            ++p;
        return p;
    }
    // The value of a plain decimal: the whole number `m` of its 15 digits at
    // most, `decimals` of them after its point; one rounding, as a reader
    // of the text makes.
    static double PlainValue(std::uint64_t m, int decimals)
    {
        return m == 0 ? 0.0 : double(m) / NumText::ExactPow10[decimals];
    }

    // Entry [k][column] from a number as FromNumbers takes them.
    void SetComputed(std::size_t k, int column, double number);
    // Column `column` of rows 0 to 119 from numbers as computed (unrounded).
    void SetComputedColumn(int column, const std::array<double, ComputedRows>& numbers);

    Row& operator[](std::size_t k) { return writableRows()[k]; }
    const Row& operator[](std::size_t k) const { return readableRows()[k]; }
    iterator begin() { return writableRows(); }
    iterator end() { return begin() + Rows; }
    const_iterator begin() const { return readableRows(); }
    const_iterator end() const { return begin() + Rows; }
    static constexpr std::size_t size() { return Rows; }

    // The values of every entry, NaN for a "--" number.
    using Values = std::array<std::array<double, 3>, Rows>;
    // The values of the table when it holds those of the columns `columns`
    // ready to read as they are (bit c for column c): value(k, c) is entry
    // [k][c], or 0 where that is NaN. Null where value() works them out.
    const Values* readyValues(unsigned columns) const
    {
        return values_ && (unrounded_ & columns) == 0 ? values_ : nullptr;
    }

    // The values of the table when every entry of rows 0 to 119 in the
    // columns `columns` is a computed number (FromNumbers, nothing changed
    // since), those columns' numbers cut to 15 digits first where they were
    // kept as computed: value(k, c) is entry [k][c], or 0 where that is NaN,
    // and reading() judges each entry not blank, and a number as a whole
    // where it is finite. Null otherwise.
    const Values* computedValues(unsigned columns) const;

    // NumText::Val of text [k][column], without writing a pending text.
    double value(std::size_t k, int column) const
    {
        if (!values_ || (unrounded_ >> column & 1u) != 0)
            return valueOfText(k, column);
        const double v = (*values_)[k][std::size_t(column)];
        return std::isnan(v) ? 0 : v;
    }

    // The most decimals of column `column`'s numbers when every one of them
    // is 0 or above and was read from a plain decimal of at most 15 digits
    // (or is empty, or was set to 0): the value of each is then its whole
    // number of units of 10^-decimals, divided exactly. -1 otherwise.
    int plainDecimals(int column) const;

    // Makes the values of the columns `columns` (bit c for column c) ready
    // to be read (the values of plain texts worked out, computed numbers
    // cut): readers on several threads that would make them on their first
    // read wait for one another meanwhile.
    void prepareValues(unsigned columns = 7u) const;

    // What a plot reads of text [k][column], without writing a pending
    // text: whether it is blank (empty or blanks only), whether it is a
    // number as a whole (NumText::IsNumeric) and its value().
    struct Reading {
        bool blank = true;
        bool numeric = false;
        double value = 0;
    };
    Reading reading(std::size_t k, int column) const;

    bool operator==(const IvPointTable& other) const;

private:
    struct Block;
    struct Pending;
    std::shared_ptr<Block> block_; // none: every text empty
    // The values of every entry when block_ has them from the start (NaN
    // for "--"); none for a block of plain texts.
    const Values* values_ = nullptr;
    unsigned unrounded_ = 0; // that of the block: columns whose values are cut when read

    double valueOfText(std::size_t k, int column) const;

    Block& pendingBlock();
    Block& computedBlock(); // a new block for FromNumbers
    Block& bytesBlock();    // a new block for FromBytes
    const Block& readable() const;
    Block& writable();
    const Row* readableRows() const;
    Row* writableRows();
};

struct MeasRecord {
    static constexpr int FieldCount = 49;   // F0 .. F48
    static constexpr int PointRows = 121;   // rows 0 .. 120 of IvPoints
    static constexpr int CurvePoints = 120; // rows 0 .. 119 hold the curve

    // Columns of IvPoints.
    static constexpr int Volt = 0;
    static constexpr int Amp = 1;
    static constexpr int Watt = 2;

    // Fields the program gives a meaning to (the rest are instrument values
    // that are stored and written back unchanged).
    static constexpr int Number = 0;       // "NNNN-AA-SS": serial, array group, sub-number
    static constexpr int Date = 1;         // "YY/MM/DD"
    static constexpr int Time = 2;         // "HH:NN:SS"
    static constexpr int Position = 3;     // measuring position, typed by the user
    static constexpr int CellTemp = 8;     // cell temperature (deg C)
    static constexpr int CellTemp2 = 9;    // second value of the cell temperature line
    static constexpr int AirTemp = 10;     // outside-air temperature (deg C)
    static constexpr int Irradiance = 12;  // W/m2
    static constexpr int Efficiency = 13;  // %
    static constexpr int Pm = 15;          // maximum power (W)
    static constexpr int Voc = 16;         // open-circuit voltage (V)
    static constexpr int Isc = 17;         // short-circuit current (A)
    static constexpr int Area = 20;        // m2
    static constexpr int Soiling = 25;     // "1" or "2"
    static constexpr int Tilt = 26;        // degrees
    static constexpr int JudgeSwitch = 31; // "2": no judgement
    static constexpr int JudgeValue = 32;
    static constexpr int JudgePairA = 33;
    static constexpr int JudgePairB = 34;
    static constexpr int JudgeResult = 37; // "1", "2", "3"
    static constexpr int Model = 40;       // instrument model code "0".."9", "A".."H"
    static constexpr int Version = 42;     // instrument version, such as "8.3"
    static constexpr int FillFactor = 43;  // "0.00"
    static constexpr int InstrText = 48;   // instrument text

    std::array<QString, FieldCount> F;
    // IvPoints[k][Volt], [Amp], [Watt]: voltage (V), current (A) and power (W)
    // of point k. Power is never stored in a file.
    IvPointTable IvPoints;

    bool operator==(const MeasRecord&) const = default;
};

// Re-creates `records` with the entries 0 to `upper`, every one empty (the
// loads dimension their arrays afresh before they fill them).
inline void DimRecords(std::vector<MeasRecord>& records, int upper)
{
    records.clear();
    records.resize(upper < 0 ? 0 : std::size_t(upper) + 1);
}

#include "measview/Totals.h"

#include "measview/Corrections.h"
#include "measview/Parallel.h"
#include "platform/AnsiCodec.h"
#include "platform/NumText.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using NumText::Val;

namespace {

const QString NoValue = QStringLiteral("--");

// Curve points per thread below which one thread sums them all.
constexpr int PointsPerSlice = 15;
// Curves per thread below which one thread makes the values of them all.
constexpr int CurvesPerSlice = 16;

// Fields that read "--" while there is no total.
constexpr int NoValueFields[] = {0,  1,  2,  3,  8,  10, 12, 14, 15, 16, 17, 20, 21, 22,
                                 23, 24, 25, 26, 31, 32, 33, 34, 35, 36, 37, 39, 43};

// Fields the total adds up (its means start as sums).
constexpr int SummedFields[] = {MeasRecord::Pm,       MeasRecord::Voc,        MeasRecord::Isc,
                                MeasRecord::CellTemp, MeasRecord::Irradiance, MeasRecord::Area};

bool LetterModel(const MeasRecord& rec)
{
    const QString& m = rec.F[MeasRecord::Model];
    return m.size() == 1 && ((m[0] >= u'A' && m[0] <= u'H') || (m[0] >= u'a' && m[0] <= u'h'));
}

constexpr unsigned VoltAndAmp = 1u << MeasRecord::Volt | 1u << MeasRecord::Amp;

// point(k, volt, amp) for the points [begin, end) of `points`, their
// voltages and currents as IvPointTable::value() reads them, straight from
// the table where it holds them ready (a "--" number reads 0); false as
// soon as `point` returns false.
template <class Point> bool EachPoint(const IvPointTable& points, int begin, int end, Point&& point)
{
    if (const IvPointTable::Values* ready = points.readyValues(VoltAndAmp)) {
        const auto read = [](double value) { return std::isnan(value) ? 0.0 : value; };
        for (int k = begin; k < end; ++k) {
            const auto& row = (*ready)[std::size_t(k)];
            if (!point(k, read(row[MeasRecord::Volt]), read(row[MeasRecord::Amp])))
                return false;
        }
        return true;
    }
    for (int k = begin; k < end; ++k)
        if (!point(k, points.value(std::size_t(k), MeasRecord::Volt), points.value(std::size_t(k), MeasRecord::Amp)))
            return false;
    return true;
}

// A sum kept as its text would be: each step stores its result as text and
// the next reads that text's value. A result that is no finite number is
// stored as "--", which reads 0.
struct TextSum {
    double value = 0;
    bool finite = true;
    void add(double x)
    {
        const double sum = x + value;
        finite = std::isfinite(sum);
        value = TextValue(sum);
    }
    QString text() const { return finite ? NumText::Str(value) : NoValue; }
};

// The most decimals of column `column` among the curves, when every one of
// them holds plain decimals there (IvPointTable::plainDecimals), else -1.
int CommonDecimals(const std::vector<const MeasRecord*>& curves, int column)
{
    int most = 0;
    for (const MeasRecord* r : curves) {
        const int d = r->IvPoints.plainDecimals(column);
        if (d < 0)
            return -1;
        most = std::max(most, d);
    }
    return most;
}

// The sums of the voltages and the currents of the curves at points
// [begin, end) into `volts` and `amps`, as TextSum adds them, kept as whole
// numbers of 10^-decimals of each column: true when they could be. Each
// value is such a whole number X (below 2^53) read exactly, and while every
// sum S stays below 10^15 (at most 15 digits, all values 0 or above), the
// nearest value of the text of each step's sum is the nearest double to S x
// 10^-decimals: the double sum is within a few units of its 17th digit of
// S x 10^-decimals, so its 15 digits are those of S. One division at the
// end gives what a text at every step gives.
bool WholeSums(const std::vector<const MeasRecord*>& curves, int voltDecimals, int ampDecimals, int begin, int end,
               std::array<TextSum, MeasRecord::CurvePoints>& volts, std::array<TextSum, MeasRecord::CurvePoints>& amps)
{
    if (voltDecimals < 0 || voltDecimals > 15 || ampDecimals < 0 || ampDecimals > 15)
        return false;
    const double voltScale = NumText::ExactPow10[voltDecimals];
    const double ampScale = NumText::ExactPow10[ampDecimals];
    constexpr double MostWhole = 9007199254740992.0; // 2^53
    constexpr std::int64_t MostSum = 1000000000000000; // 10^15
    std::array<std::int64_t, MeasRecord::CurvePoints> voltSums{}, ampSums{};
    // Both columns in one pass: each curve's values are read once, straight
    // from its table where it holds them ready.
    const auto add = [&](int k, double volt, double amp) {
        const double v = volt * voltScale;
        const double a = amp * ampScale;
        if (!(v < MostWhole && a < MostWhole))
            return false;
        voltSums[std::size_t(k)] += std::int64_t(v + 0.5);
        ampSums[std::size_t(k)] += std::int64_t(a + 0.5);
        return true;
    };
    for (const MeasRecord* r : curves)
        if (!EachPoint(r->IvPoints, begin, end, add))
            return false;
    for (int k = begin; k < end; ++k)
        if (voltSums[std::size_t(k)] >= MostSum || ampSums[std::size_t(k)] >= MostSum)
            return false;
    for (int k = begin; k < end; ++k) {
        volts[std::size_t(k)] = TextSum{double(voltSums[std::size_t(k)]) / voltScale, true};
        amps[std::size_t(k)] = TextSum{double(ampSums[std::size_t(k)]) / ampScale, true};
    }
    return true;
}

// The curve of the total: at every point the mean voltage and the summed
// current of the ticked records, and their product. Each point's sums run
// over the records in their order; the points are independent of one
// another, so slices of them are summed side by side.
void TotalPoints(MeasRecord& total, const std::vector<const MeasRecord*>& ticked)
{
    const int n = int(ticked.size());
    constexpr double NotFinite = std::numeric_limits<double>::quiet_NaN();
    IvPointTable::Numbers points;
    using Sums = std::array<TextSum, MeasRecord::CurvePoints>;
    const auto writePoints = [&](int begin, int end, const Sums& volts, const Sums& amps) {
        for (int k = begin; k < end; ++k) {
            auto& p = points[std::size_t(k)];
            const double mean = volts[std::size_t(k)].value / n;
            const TextSum& sum = amps[std::size_t(k)];
            p[MeasRecord::Volt] = std::isfinite(mean) ? TextValue(mean) : NotFinite;
            p[MeasRecord::Amp] = sum.finite ? sum.value : NotFinite;
            // The power of the two texts just written, each read strictly:
            // "--" has no value.
            const double power = TextValue(mean) * sum.value;
            p[MeasRecord::Watt] = std::isfinite(mean) && sum.finite && std::isfinite(power) ? TextValue(power)
                                                                                            : NotFinite;
        }
    };
    // Curves read from files (the as-measured view) hold plain decimals:
    // their sums are then kept whole (see WholeSums), on this thread alone,
    // one pass over each curve's table: threads summing slices of points
    // would each read every curve, for more work than they save.
    Sums volts, amps;
    if (WholeSums(ticked, CommonDecimals(ticked, MeasRecord::Volt), CommonDecimals(ticked, MeasRecord::Amp), 0,
                  MeasRecord::CurvePoints, volts, amps)) {
        writePoints(0, MeasRecord::CurvePoints, volts, amps);
    } else {
        // Each curve's voltages and currents are made ready first, curves
        // side by side: made at their first read, each curve's would be
        // made by one slice of points while every other slice waits for it.
        ParallelSlices(n, CurvesPerSlice, [&](int begin, int end) {
            for (int j = begin; j < end; ++j)
                ticked[std::size_t(j)]->IvPoints.prepareValues(VoltAndAmp);
        });
        // Each sum rounds at every step, in the curves' order: the points'
        // sums are made side by side.
        ParallelSlices(MeasRecord::CurvePoints, PointsPerSlice, [&](int begin, int end) {
            Sums sliceVolts, sliceAmps;
            for (const MeasRecord* r : ticked)
                EachPoint(r->IvPoints, begin, end, [&](int k, double volt, double amp) {
                    sliceVolts[std::size_t(k)].add(volt);
                    sliceAmps[std::size_t(k)].add(amp);
                    return true;
                });
            writePoints(begin, end, sliceVolts, sliceAmps);
        });
    }
    total.IvPoints = IvPointTable::FromNumbers(points, total.IvPoints);
}

QByteArray TotalLine(const QString& value)
{
    return value == NoValue ? QByteArray() : AnsiCodec::encode(QStringLiteral("SEL_OK,") + value);
}

} // namespace

bool HasTotalValues(const MeasRecord& rec)
{
    return NumText::IsNumeric(rec.F[MeasRecord::Pm]);
}

void SetNoValueFields(MeasRecord& rec)
{
    for (int f : NoValueFields)
        rec.F[std::size_t(f)] = NoValue;
    // Every point but the last, which no total writes.
    const IvPointTable::Row last = std::as_const(rec.IvPoints)[MeasRecord::CurvePoints];
    rec.IvPoints = IvPointTable();
    if (last != IvPointTable::Row())
        rec.IvPoints[MeasRecord::CurvePoints] = last;
}

void TotalOfTicked(std::vector<MeasRecord>& records, int count, const std::vector<std::uint8_t>& ticks,
                   TotalView view)
{
    if (records.empty())
        return;
    count = std::min({count, int(records.size()) - 1, int(ticks.size()) - 1});
    MeasRecord& total = records[0];

    // A measurement without values in this view (its Pm no number, such as
    // the "--" of one that cannot be corrected) is no part of the total: it
    // would count as zero and halve every mean.
    // The fields are read on this thread: a few numbers of each record,
    // less work than waking threads for.
    std::vector<const MeasRecord*> ticked;
    for (int j = 1; j <= count; ++j)
        if (ticks[std::size_t(j)] == 1 && HasTotalValues(records[std::size_t(j)]))
            ticked.push_back(&records[std::size_t(j)]);
    const int n = int(ticked.size());
    if (n == 0) {
        SetNoValueFields(total);
        // No efficiency either: not the one of the last total.
        total.F[MeasRecord::Efficiency] = NoValue;
        return;
    }

    TotalPoints(total, ticked);

    auto& F = total.F;
    // The sums run over the records in their order.
    constexpr std::size_t Summed = std::size(SummedFields);
    std::array<TextSum, Summed> sums;
    TextSum air;
    int airCount = 0;
    for (const MeasRecord* r : ticked) {
        for (std::size_t i = 0; i < Summed; ++i)
            sums[i].add(Val(r->F[std::size_t(SummedFields[i])]));
        // Instruments of the lettered models measure no outside temperature.
        if (view == TotalView::PmCorrected || !LetterModel(*r)) {
            air.add(Val(r->F[MeasRecord::AirTemp]));
            ++airCount;
        }
    }
    if (view == TotalView::Shown)
        F[MeasRecord::Version] = ticked.back()->F[MeasRecord::Version];
    for (std::size_t i = 0; i < sums.size(); ++i)
        F[std::size_t(SummedFields[i])] = sums[i].text();
    F[MeasRecord::AirTemp] = airCount > 0 ? air.text() : NoValue;
    F[MeasRecord::FillFactor] = NoValue;

    F[MeasRecord::Pm] = ResultFormat(Val(F[MeasRecord::Pm]), QStringLiteral("0.00"));
    const bool decimalVoc = Val(records[1].F[MeasRecord::Version]) >= 8;
    F[MeasRecord::Voc] =
        ResultFormat(Val(F[MeasRecord::Voc]) / n, decimalVoc ? QStringLiteral("0.0") : QStringLiteral("0"));
    F[MeasRecord::Isc] = ResultFormat(Val(F[MeasRecord::Isc]), QStringLiteral("0.000"));
    if (Val(F[MeasRecord::Isc]) > 99)
        F[MeasRecord::Isc] = ResultFormat(Val(F[MeasRecord::Isc]), QStringLiteral("0.0"));
    F[MeasRecord::FillFactor] = FillFactorText(total);
    F[MeasRecord::Irradiance] = ResultFormat(Val(F[MeasRecord::Irradiance]) / n, QStringLiteral("0"));
    F[MeasRecord::CellTemp] = ResultFormat(Val(F[MeasRecord::CellTemp]) / n, QStringLiteral("0.0"));
    // The mean of the outside temperatures that were added, not of every row.
    if (F[MeasRecord::AirTemp] != NoValue)
        F[MeasRecord::AirTemp] = ResultFormat(Val(F[MeasRecord::AirTemp]) / airCount, QStringLiteral("0.0"));
    const double product = Val(F[MeasRecord::Area]) * Val(F[MeasRecord::Irradiance]);
    F[MeasRecord::Efficiency] =
        product == 0 ? QStringLiteral("Err")
                     : ResultFormat(Val(F[MeasRecord::Pm]) / product * 100, QStringLiteral("0.00"));
}

KeptTotal::Read KeptTotal::ReadOf(const MeasRecord& rec)
{
    Read r;
    constexpr int Fields[] = {MeasRecord::Pm,        MeasRecord::Voc,  MeasRecord::Isc,
                              MeasRecord::CellTemp,  MeasRecord::Irradiance, MeasRecord::Area,
                              MeasRecord::AirTemp,   MeasRecord::Model, MeasRecord::Version};
    for (std::size_t i = 0; i < r.fields.size(); ++i)
        r.fields[i] = rec.F[std::size_t(Fields[i])];
    r.points = rec.IvPoints;
    return r;
}

std::vector<KeptTotal::Read> KeptTotal::readsOf(const std::vector<MeasRecord>& records, int count,
                                                const std::vector<std::uint8_t>& ticks) const
{
    std::vector<Read> out;
    for (int j = 1; j <= count; ++j)
        if (ticks[std::size_t(j)] == 1)
            out.push_back(ReadOf(records[std::size_t(j)]));
    return out;
}

void KeptTotal::update(std::vector<MeasRecord>& records, int count, const std::vector<std::uint8_t>& given,
                       TotalView totalView)
{
    if (records.empty())
        return;
    count = std::max(0, std::min({count, int(records.size()) - 1, int(given.size()) - 1}));
    const std::vector<std::uint8_t> used(given.begin(), given.begin() + count + 1);
    const QString version = count >= 1 ? records[1].F[MeasRecord::Version] : QString();
    if (kept && view == totalView && ticks == used && firstVersion == version && records[0] == total &&
        reads == readsOf(records, count, used))
        return;
    kept = false;
    TotalOfTicked(records, count, used, totalView);
    view = totalView;
    ticks = used;
    firstVersion = version;
    reads = readsOf(records, count, used);
    total = records[0];
    kept = true;
}

QByteArray MeasDataWithTotals(const QByteArray& measData, const MeasRecord& total)
{
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(measData);
    while (lines.size() < 9)
        lines.append(QByteArray());
    lines[2] = TotalLine(total.F[MeasRecord::Pm]);
    lines[3] = TotalLine(total.F[MeasRecord::Voc]);
    lines[4] = TotalLine(total.F[MeasRecord::Isc]);
    return AnsiCodec::joinLineBytes(lines);
}

QByteArray TotalLinesOf(const QByteArray& measData)
{
    const QList<QByteArray> lines = AnsiCodec::splitLineBytes(measData);
    return AnsiCodec::joinLineBytes({lines.value(2), lines.value(3), lines.value(4)});
}

bool StoresNoTotals(const QByteArray& measData)
{
    return TotalLinesOf(measData) == "\r\n\r\n\r\n";
}

QByteArray TickMemoryBytes(const std::vector<bool>& memory)
{
    QByteArray out;
    out.reserve(qsizetype(memory.size()) * 7);
    for (bool ticked : memory)
        out += ticked ? "True\r\n" : "False\r\n";
    return out;
}

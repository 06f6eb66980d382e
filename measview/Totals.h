#pragma once
// The total of the ticked measurements, and the two files that keep it with
// the history: lines 3 to 5 of MeasData.csv and the tick memory
// CheckMemory.csv. Plain code; DataViewTotalCalc (measview/MeasViewTab.h)
// runs it over the loaded views and writes the files and the total row.
//
// The ticked measurements are strings of one array connected in parallel:
// at every curve point the voltage is the mean and the current the sum of
// theirs; the maximum power, the short-circuit current and the area add up;
// the open-circuit voltage, the temperatures and the irradiance are
// averaged; the fill factor and the efficiency follow from the totals.
#include "instrument/MeasRecord.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// The state of a total without ticked measurements (and of the total entry
// after a load): "--" in F0 to F3, F8, F10, F12, F14 to F17, F20 to F26, F31
// to F37, F39 and F43, and no curve points (0 to 119 empty). Other fields
// keep what they hold.
void SetNoValueFields(MeasRecord& rec);

enum class TotalView {
    Shown,       // the view the list shows: the outside temperature only of
                 // instruments that measure it, and the last ticked version
    PmCorrected, // every ticked outside temperature, the version left alone
};

// Whether a measurement takes part in a total (of the list or of the
// report): its Pm is a number. One that cannot be corrected shows "--"
// there in the corrected views, an instrument's failed trace a word.
bool HasTotalValues(const MeasRecord& rec);

// Computes entry 0 of `records` from the entries j = 1 to `count` whose
// ticks[j] is 1 and that HasTotalValues, as every step storing its result as
// text and the next step reading that text. Each mean divides by the number
// of values its sum took (the outside temperature of the shown view leaves
// out the lettered models'). With none taken the total gets
// SetNoValueFields and an efficiency (F13) of "--". A value that is not a
// finite number is "--".
void TotalOfTicked(std::vector<MeasRecord>& records, int count, const std::vector<std::uint8_t>& ticks,
                   TotalView view);

// TotalOfTicked that keeps what it read and wrote: called again with the
// same ticks over the same measurements, and the total as it left it, it
// leaves the total as it is instead of working it out anew (a view switch
// totals the Pm-corrected view again with the ticks of the last total).
// It may also be told only which ticks the total is to be of (want), and
// work it out when it is read (bring): the Pm-corrected total is read only
// when its view is shown.
class KeptTotal {
  public:
    void update(std::vector<MeasRecord>& records, int count, const std::vector<std::uint8_t>& ticks,
                TotalView view);
    // The ticks (entries 0 to the count) the total is to be of from now on.
    void want(const std::vector<std::uint8_t>& ticks) { wanted = ticks; }
    // update() with the ticks last wanted; nothing when none were.
    void bring(std::vector<MeasRecord>& records, int count, TotalView view)
    {
        if (!wanted.empty())
            update(records, count, wanted, view);
    }
    // Lets go of what was kept (before a load, whose new measurements the
    // old ones would otherwise stay beside).
    void forget() { *this = KeptTotal(); }

  private:
    // What the total reads of a ticked measurement.
    struct Read {
        std::array<QString, 9> fields;
        IvPointTable points;
        bool operator==(const Read&) const = default;
    };
    static Read ReadOf(const MeasRecord& rec);
    std::vector<Read> readsOf(const std::vector<MeasRecord>& records, int count,
                              const std::vector<std::uint8_t>& ticks) const;

    bool kept = false;
    TotalView view = TotalView::Shown;
    std::vector<std::uint8_t> ticks; // entries 0 to count
    QString firstVersion;            // of measurement 1
    std::vector<Read> reads;
    MeasRecord total;
    std::vector<std::uint8_t> wanted;
};

// MeasData.csv with its lines 3 to 5 holding the total's Pm, Voc and Isc
// ("SEL_OK," and the text, or an empty line for "--"), grown to 9 lines when
// shorter; every other line keeps its bytes. Lines end in CR LF.
QByteArray MeasDataWithTotals(const QByteArray& measData, const MeasRecord& total);
// The bytes of MeasData.csv's lines 3 to 5 (an empty line for one it does
// not have), each ended by CR LF: the totals as stored.
QByteArray TotalLinesOf(const QByteArray& measData);

// Whether MeasData.csv's bytes hold no totals: lines 3 to 5 empty or not
// there.
bool StoresNoTotals(const QByteArray& measData);

// CheckMemory.csv: one line per list row below the header, "True" or "False".
QByteArray TickMemoryBytes(const std::vector<bool>& memory);

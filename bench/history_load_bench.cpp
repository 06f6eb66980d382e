// The whole load of a construction history against the floors of its data.
//
// A history of 800 measurement files (the labelled layout of version 8.3,
// 120 points each, spread over the ten array groups of a customer whose
// groups all carry coefficients) with a tick memory that ticks every row.
// The load lists the folder, reads every file into the shown and the
// as-measured view, reads the tick memory, totals the ticked rows of the
// shown view and stores the totals in MeasData.csv and CheckMemory.csv
// where their bytes change, as a choice of the history does (the corrected
// views are made when first shown, the list makes the texts of the rows it
// shows when it paints them: neither here). The floors (bench/BenchFloor.h)
// read the same 802 files: the plain reads their bytes alone, the parsing
// floor with every number the load computes with parsed and every text it
// decodes decoded. The whole load may take at most twice the parsing floor;
// the run ends with the three medians, the ratios and a line "ratio: X".
#include "bench/BenchFloor.h"
#include "bench/BenchHistory.h"
#include "bench/BenchSupport.h"
#include "app/Global.h"
#include "instrument/MeasFile.h"
#include "measview/HistoryLoad.h"
#include "measview/Totals.h"
#include "platform/FileIo.h"
#include "platform/NumText.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchHistory::FileCount;

ArrayConfigurationType Array()
{
    ArrayConfigurationType a;
    for (int g = 0; g < Customer::GroupCount; ++g) {
        StringRow& row = a.StringRows[std::size_t(5 * g)];
        row.ModelCode = QStringLiteral("PV-330");
        row.SeriesCount = QStringLiteral("12");
        row.ParallelCount = QStringLiteral("2");
        const auto at = std::size_t(g);
        a.GroupRatedPm[at] = QStringLiteral("7920");
        a.GroupPmTempCoef[at] = QStringLiteral("-0.45");
        a.GroupAlpha[at] = QStringLiteral("0.0045");
        a.GroupBeta[at] = QStringLiteral("-0.12");
        a.GroupRs[at] = QStringLiteral("0.35");
        a.GroupK[at] = QStringLiteral("0.0012");
    }
    return a;
}

struct History {
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/1_Roof");
    QStringList paths = BenchHistory::WriteHistory(folder, QStringLiteral("Roof"));
    BenchFloor::HistoryFiles files = BenchHistory::FloorFiles(folder, paths);
};

History& SharedHistory()
{
    static History h;
    return h;
}

// A total file replaced only where its bytes change, as the program stores
// them: a history whose totals are stored is chosen without a write.
bool StoreWhereChanged(const QString& path, const QByteArray& bytes)
{
    const std::optional<QByteArray> onDisk = ReadFileBytes(path);
    return (onDisk && *onDisk == bytes) || WriteFileAtomic(path, bytes);
}

void BM_HistoryLoad(benchmark::State& state)
{
    History& h = SharedHistory();
    const ArrayConfigurationType array = Array();
    const QString measData = h.folder + QStringLiteral("/MeasData.csv");
    const QString tickMemory = h.folder + QStringLiteral("/CheckMemory.csv");
    // The views of the last load, as the program keeps them.
    HistoryViews views;
    for (auto _ : state) {
        const LoadedHistory loaded = LoadHistory(h.folder, array, views);
        const int count = int(loaded.paths.size());
        TotalOfTicked(views.shown, count, loaded.ticks, TotalView::Shown);
        std::vector<bool> memory(loaded.ticks.begin(), loaded.ticks.end());
        const std::optional<QByteArray> totals = ReadFileBytes(measData);
        if (!totals || !StoreWhereChanged(measData, MeasDataWithTotals(*totals, views.shown[0])) ||
            !StoreWhereChanged(tickMemory, TickMemoryBytes(memory)))
            state.SkipWithError("a total file was not stored");
        if (count != FileCount)
            state.SkipWithError("the history was not loaded whole");
        benchmark::DoNotOptimize(views);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_PlainReads(benchmark::State& state)
{
    BenchFloor::TimePlainReads(state, SharedHistory().files.all());
}

void BM_ReadAndParse(benchmark::State& state)
{
    BenchFloor::TimeHistoryFloor(state, SharedHistory().files);
}

BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int k = 600; k < 650; ++k)
        Global::UiText[k] = QStringLiteral("Label %1").arg(k);

    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    char step[64];
    std::snprintf(step, sizeof step, "history load, %zu files (medians)", SharedHistory().files.all().size());
    ReportStep(step, reporter.median("BM_HistoryLoad"), reporter.median("BM_PlainReads"),
               reporter.median("BM_ReadAndParse"), 2);
    benchmark::Shutdown();
    return 0;
}

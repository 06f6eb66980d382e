// What a user waits for when choosing a customer on the customer tab of the
// real main window (off screen), against the plain reads of the files it
// reads, in the same run.
//
// A data folder with one customer of 20 construction histories of 200
// measurement files each, every file ticked and each history's totals
// stored by the program itself (each history chosen once on the
// measurement-data tab before the benchmarks), so that every history's
// totals are shown.
//   BM_CustomerRead  a click on the customer's row until the window has
//                    painted: its files and every history's read, each
//                    history's totals judged against its ticked files;
//   BM_PlainReads    open, read and close of the files that read opens
//                    (UserData.csv, MakerData.csv, and of each history
//                    MeasData.csv, PictureData.csv,
//                    ConstructionContractor.csv, CheckMemory.csv and the
//                    tick names) with the system's calls, nothing of the
//                    program.
// The run ends with the medians and their ratio. With HX_CUSTOMER_READS=<n>
// set, it makes the data folder, reads the customer n times and ends, for
// counting the system calls of n reads (strace -c) against those of none.
#include "app/FrmMain.h"
#include "bench/BenchFloor.h"
#include "bench/BenchHistory.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "customers/CustomerGlobals.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString Code = QStringLiteral("C001");
const QString Name = QStringLiteral("Bench");
constexpr int Histories = 20;
constexpr int FilesEach = 200;

QString HistoryName(int h)
{
    return QStringLiteral("Roof%1").arg(h);
}

// The program's surroundings with the customer's histories.
struct Environment : BenchProgram {
    std::vector<std::string> readFiles; // what the customer read opens

    Environment() : BenchProgram(Code, Name)
    {
        for (const char* file : {"UserData.csv", "MakerData.csv"})
            readFiles.push_back(QFile::encodeName(customer + u'/' + QLatin1String(file)).toStdString());
        MeasFileWriteOptions options;
        options.variant = MeasFileVariant::History;
        for (int h = 1; h <= Histories; ++h) {
            const QString history = customer + QStringLiteral("/%1_").arg(h) + HistoryName(h);
            QDir().mkpath(history + QStringLiteral("/Pictures"));
            for (int i = 0; i < FilesEach; ++i) {
                MeasRecord r = BenchHistory::Measurement(i);
                WriteMeasFile(history, r, options);
            }
            WriteLinesAtomic(history + QStringLiteral("/MeasData.csv"),
                             {HistoryName(h), QStringLiteral("2024/05/03"), QString(), QString(), QString(),
                              QString(), QString(), QString(), QString(), QStringLiteral("memo")});
            WriteLinesAtomic(history + QStringLiteral("/PictureData.csv"),
                             {QString(), QString(), QString(), QString()});
            WriteLinesAtomic(history + QStringLiteral("/ConstructionContractor.csv"), QStringList(15));
            QStringList ticks;
            for (int i = 0; i <= FilesEach; ++i)
                ticks << QStringLiteral("True");
            WriteLinesAtomic(history + QStringLiteral("/CheckMemory.csv"), ticks);
            for (const char* file : {"MeasData.csv", "PictureData.csv", "ConstructionContractor.csv",
                                     "CheckMemory.csv", ".heliodex-ticks"})
                readFiles.push_back(QFile::encodeName(history + u'/' + QLatin1String(file)).toStdString());
        }
    }
};

Environment* Env = nullptr;
FrmMain* Form = nullptr;
SilentDialogs* Silent = nullptr;

// The customer chosen on the customer tab, as a user clicks its row.
void ChooseCustomer()
{
    auto* grid = Form->control<FlexGrid>(QStringLiteral("MfgUserList"));
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 0) == Code) {
            grid->setRow(r);
            emit grid->Click();
            break;
        }
    Settle();
}

// Every history read with its totals shown, nothing reported.
bool EveryTotalShown()
{
    int shown = 0;
    for (const auto& h : Global::HistoryRecords)
        if (!h.FolderName.isEmpty() && !h.HistoryPmTotal.isEmpty() &&
            h.HistoryPmTotal != QStringLiteral("----"))
            ++shown;
    return shown == Histories && Silent->messages == 0;
}

void BM_CustomerRead(benchmark::State& state)
{
    for (auto _ : state)
        ChooseCustomer();
    if (!EveryTotalShown())
        state.SkipWithError("not every history's totals were shown");
    state.SetItemsProcessed(state.iterations() * Histories * FilesEach);
}

void BM_PlainReads(benchmark::State& state)
{
    BenchFloor::TimePlainReads(state, Env->readFiles);
}

BENCHMARK(BM_CustomerRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each history chosen once on the measurement-data tab, all its rows
// ticked: the program stores its totals, with what it needs to show them.
bool StoreEveryHistorysTotals()
{
    {
        const QSignalBlocker block(Form->SSTab);
        Form->SSTab->setCurrentIndex(1);
    }
    Form->control<QTabWidget>(QStringLiteral("SSTab3"))->setCurrentIndex(0);
    DataViewDisplayInitial();
    auto* customers = Form->control<QComboBox>(QStringLiteral("CmbCodeName_0"));
    customers->setCurrentIndex(customers->findText(Code));
    Settle();
    auto* histories = Form->control<QComboBox>(QStringLiteral("CmbHistorySel_0"));
    for (int h = 1; h <= Histories; ++h) {
        {
            const QSignalBlocker block(histories);
            histories->setCurrentIndex(-1);
        }
        histories->setCurrentIndex(histories->findText(HistoryName(h)));
        Settle();
        if (Global::MeasFileCount != FilesEach)
            return false;
    }
    Form->SSTab->setCurrentIndex(0);
    Settle();
    return Silent->messages == 0;
}

// Says what failed, with every box shown; the exit code of a failed run.
int Failed(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    for (const QString& text : Silent->texts)
        std::fprintf(stderr, "  %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    StartAsTheProgram();
    QuietPlatform();
    auto env = std::make_unique<Environment>();
    Env = env.get();
    QApplication app(argc, argv);
    auto form = LoadMainWindow(Silent);
    Form = form.get();
    Settle();
    if (!StoreEveryHistorysTotals())
        return Failed("the histories could not be chosen");
    ChooseCustomer();
    if (!EveryTotalShown())
        return Failed("not every history's totals were shown");
    if (qEnvironmentVariableIsSet("HX_CUSTOMER_READS")) {
        const int reads = qEnvironmentVariableIntValue("HX_CUSTOMER_READS");
        for (int i = 0; i < reads; ++i)
            ChooseCustomer();
        form.reset();
        Global::CurrentDialogs.reset();
        return 0;
    }

    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.median("BM_CustomerRead");
    const double plain = reporter.median("BM_PlainReads");
    std::printf(
        "customer read of %d histories of %d ticked files each (medians): %.2f ms; plain reads of its %zu "
        "files %.2f ms (%.2f times)\n",
        Histories, FilesEach, read, Env->readFiles.size(), plain, plain > 0 ? read / plain : 0.0);
    benchmark::Shutdown();
    form.reset();
    Global::CurrentDialogs.reset();
    return 0;
}

// What a user waits for on the measurement-data tab of the real main window
// (off screen), against the floors of its data in the same run.
//
// A data folder with one customer whose ten array groups all carry the
// coefficients of a catalogued module, and a history of 800 measurement
// files (bench/BenchHistory.h) whose tick memory ticks every row.
//   BM_HistoryChoice  choosing the history in its list until the window has
//                     painted: the load, the list fill, the ticks put back,
//                     the totals with their two files, the paint;
//   BM_ViewSwitch     switching the result view from as-measured to the STC
//                     view with all 801 rows ticked, until painted, the
//                     first switch after a choice, 20 ms after it, before
//                     the program begins to make the view on its own (the
//                     choice and the switch back are not timed);
//   BM_HistoryLoad    the load alone (LoadHistory: listing and reading the
//                     files, the tick memory; the corrected views are made
//                     when first shown);
//   BM_PlainReads     open, read and close of the same 802 files (the
//                     measurement files, MeasData.csv, CheckMemory.csv) with
//                     the system's calls, nothing of the program;
//   BM_ReadAndParse   the same with every number the choice computes with
//                     parsed and every text it decodes decoded
//                     (bench/BenchFloor.h).
//   BM_ViewSwitchAMomentAfter  the same switch half a second after the
//                     choice, while which the program waits for the user
//                     and makes the corrected views (not timed);
// Before the benchmarks the run chooses the history once and reports how
// much the peak resident size grew by it, and by half a second later, when
// the corrected views are made too; then the resident size after one
// round of a choice and a switch to the STC view and back, and after twenty
// more; then the processor time of ten choices, on the processors the run
// may use and (in a child run of this program) on the first of them alone.
// Limits: the choice at most 3 times the parsing floor, the switch at most 1.5
// times the load (on one processor), the choice's processor time at most
// 1.3 times its processor time on one processor, the history at most
// 16 MiB, the twenty rounds at most 5 MiB more than after the first round.
// The run ends with the medians, the memory and the ratios ("ratio: X"
// lines).
#include "app/FrmMain.h"
#include "app/Global.h"
#include "bench/BenchFloor.h"
#include "bench/BenchHistory.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchHistory::FileCount;

const QString Code = QStringLiteral("C001");
const QString Name = QStringLiteral("Bench");
const QString HistoryName = QStringLiteral("Roof");
constexpr int StcTab = 2;
// Set in the child run that measures the processor time on one processor.
const char* const OneProcessorRun = "HX_CHOICE_BENCH_ONE_PROCESSOR";
constexpr int TimedChoices = 10;
constexpr int MemoryRounds = 20;
constexpr int UserMomentMs = 500;
// Far below the time a user takes to see a list and click a tab, and below
// the moment the program begins to make the corrected views on its own.
constexpr int UserReachMs = 20;

// The program's surroundings with the history in the customer's folder.
struct Environment : BenchProgram {
    QString history;
    BenchFloor::HistoryFiles files; // what the floors read

    Environment() : BenchProgram(Code, Name)
    {
        history = customer + QStringLiteral("/1_") + HistoryName;
        files = BenchHistory::FloorFiles(history, BenchHistory::WriteHistory(history, HistoryName));
    }
};

Environment* Env = nullptr;
FrmMain* Form = nullptr;
SilentDialogs* Silent = nullptr;

QComboBox* Combo(const char* name)
{
    return Form->control<QComboBox>(QString::fromLatin1(name));
}

QTabWidget* Views()
{
    return Form->control<QTabWidget>(QStringLiteral("SSTab3"));
}

// The history chosen afresh, as a user picks it in the list.
void ChooseHistory()
{
    QComboBox* list = Combo("CmbHistorySel_0");
    {
        const QSignalBlocker block(list);
        list->setCurrentIndex(-1);
    }
    list->setCurrentIndex(list->findText(HistoryName));
    Settle();
}

bool WholeHistoryShown()
{
    const auto* grid = Form->control<FlexGrid>(QStringLiteral("MfgMeasList"));
    return Global::MeasFileCount == FileCount && grid && grid->Rows() == FileCount + 2 &&
           grid->Tick(FileCount + 1) == 1 && Silent->messages == 0;
}

void BM_HistoryChoice(benchmark::State& state)
{
    for (auto _ : state)
        ChooseHistory();
    if (!WholeHistoryShown())
        state.SkipWithError("the history was not shown whole");
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// Half a second of the program waiting for the user, its events handled as
// they come, as when the user looks at the list just chosen.
void UserLooksAtTheList()
{
    QElapsedTimer moment;
    moment.start();
    while (moment.elapsed() < UserMomentMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The first switch to the STC view after each choice, timed alone; with
// `userLooks`, half a second after the choice, while which the program
// waits for the user and makes the corrected views. Without, the switch
// comes UserReachMs after the choice, sooner than any hand could click the
// tab: the program runs nothing meanwhile (its events wait), so the switch
// makes the STC view itself. What the pause leaves out is the system's own
// work left over from the choice, done at interrupts on this processor and
// charged to whatever runs next: started at once, the switch took 1.5 to
// 2 ms longer (its STC view alone 4.5 ms instead of 2.8); an idle gap of
// 0.2 ms before it took most of that away, a busy loop of 0.5 ms did not.
void TimeFirstSwitches(benchmark::State& state, bool userLooks)
{
    bool madeMeanwhile = true;
    bool madeBySwitch = true;
    for (auto _ : state) {
        state.PauseTiming();
        ChooseHistory();
        if (userLooks) {
            UserLooksAtTheList();
            madeMeanwhile = madeMeanwhile && !Global::MeasCorrectionsPending.stc;
        } else {
            QThread::msleep(UserReachMs);
            madeBySwitch = madeBySwitch && Global::MeasCorrectionsPending.stc;
        }
        state.ResumeTiming();
        Views()->setCurrentIndex(StcTab);
        Settle();
        state.PauseTiming();
        const bool shown = Views()->currentIndex() == StcTab;
        Views()->setCurrentIndex(0);
        Settle();
        if (!shown)
            state.SkipWithError("the STC view was refused");
        state.ResumeTiming();
    }
    if (!madeMeanwhile)
        state.SkipWithError("the STC view was not made while the program waited");
    if (!madeBySwitch)
        state.SkipWithError("the STC view was made before the switch");
    if (!WholeHistoryShown())
        state.SkipWithError("the history was not shown whole");
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// The switch at once after the choice: the STC view is made as it is shown.
void BM_ViewSwitch(benchmark::State& state)
{
    TimeFirstSwitches(state, false);
}

void BM_ViewSwitchAMomentAfter(benchmark::State& state)
{
    TimeFirstSwitches(state, true);
}

void BM_HistoryLoad(benchmark::State& state)
{
    HistoryViews views;
    for (auto _ : state) {
        const LoadedHistory loaded = LoadHistory(Env->history, Global::ArrayConfiguration, views);
        if (loaded.paths.size() != FileCount)
            state.SkipWithError("the history was not loaded whole");
        benchmark::DoNotOptimize(views);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_PlainReads(benchmark::State& state)
{
    BenchFloor::TimePlainReads(state, Env->files.all());
}

void BM_ReadAndParse(benchmark::State& state)
{
    BenchFloor::TimeHistoryFloor(state, Env->files);
}

BENCHMARK(BM_HistoryChoice)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ViewSwitch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ViewSwitchAMomentAfter)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A line of /proc/self/status in MiB ("VmHWM": the peak resident size).
double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0 && line.size() > std::strlen(key) && line[std::strlen(key)] == ':')
            return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

// The processor time of this process (every thread) in ms.
double ProcessorMs()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// The processor time of one choice, the mean of TimedChoices.
double ProcessorMsPerChoice()
{
    const double before = ProcessorMs();
    for (int i = 0; i < TimedChoices; ++i)
        ChooseHistory();
    return (ProcessorMs() - before) / TimedChoices;
}

int AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// ProcessorMsPerChoice of this program run again on the first processor it
// may use alone (0 when that run fails).
double ProcessorMsPerChoiceOnOne()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &set))
        ++first;
    // Made before the fork: the child of a process with threads calls
    // nothing but what a signal handler may.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    envText.push_back(std::string(OneProcessorRun) + "=1");
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* const args[] = {self, nullptr};
    int out[2];
    if (::pipe(out) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execve(self, args, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return std::atof(text.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const bool oneProcessorRun = qEnvironmentVariableIsSet(OneProcessorRun);
    StartAsTheProgram();
    QuietPlatform();
    auto env = std::make_unique<Environment>();
    Env = env.get();
    QApplication app(argc, argv);
    auto form = LoadMainWindow(Silent);
    Form = form.get();
    {
        // The measurement-data tab, entered as the tab switch enters it.
        const QSignalBlocker block(form->SSTab);
        form->SSTab->setCurrentIndex(1);
    }
    Views()->setCurrentIndex(0);
    DataViewDisplayInitial();
    Combo("CmbCodeName_0")->setCurrentIndex(Combo("CmbCodeName_0")->findText(Code));
    Settle();

    const double peakBefore = StatusMiB("VmHWM");
    const double residentBefore = StatusMiB("VmRSS");
    ChooseHistory();
    const double peakAfter = StatusMiB("VmHWM");
    const double residentAfter = StatusMiB("VmRSS");
    if (!WholeHistoryShown()) {
        const auto* grid = Form->control<FlexGrid>(QStringLiteral("MfgMeasList"));
        std::fprintf(stderr, "the history of %d measurements was not shown whole: %d loaded, %d rows\n", FileCount,
                     Global::MeasFileCount, grid ? grid->Rows() : 0);
        for (const QString& text : Silent->texts)
            std::fprintf(stderr, "  %s\n", qPrintable(text));
        return 1;
    }
    if (oneProcessorRun) {
        std::printf("%.3f\n", ProcessorMsPerChoice());
        form.reset();
        Global::CurrentDialogs.reset();
        return 0;
    }

    // The user then looks at the list: the corrected views are made
    // meanwhile, and the history holds them too.
    UserLooksAtTheList();
    const double peakLooked = StatusMiB("VmHWM");
    const bool viewsMade = !Global::MeasCorrectionsPending.stc && !Global::MeasCorrectionsPending.pmCorr;

    // Memory after rounds of the steps that free and make the most. The
    // first round's switch makes what a choice leaves to the first switch
    // (the STC view and the plot of its curves); the rounds after it make
    // them again, and must find room in what the first one took.
    const auto round = [] {
        ChooseHistory();
        Views()->setCurrentIndex(StcTab);
        Settle();
        Views()->setCurrentIndex(0);
        Settle();
    };
    round();
    const double residentFirstRound = StatusMiB("VmRSS");
    for (int i = 0; i < MemoryRounds; ++i)
        round();
    const double residentRounds = StatusMiB("VmRSS");
    const double processorAll = ProcessorMsPerChoice();
    const double processorOne = ProcessorMsPerChoiceOnOne();

    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double held = peakAfter - peakBefore;
    std::printf("history of %d measurements: peak resident size %.1f -> %.1f MiB (+%.1f, limit 16)%s; "
                "resident %.1f -> %.1f MiB\n",
                FileCount, peakBefore, peakAfter, held, held <= 16 ? "" : "  OVER THE LIMIT", residentBefore,
                residentAfter);
    std::printf("half a second later, with the corrected views %s: peak resident size %.1f MiB (+%.1f)\n",
                viewsMade ? "made" : "NOT YET MADE", peakLooked, peakLooked - peakBefore);
    const double grown = residentRounds - residentFirstRound;
    std::printf("resident size after the first round of a choice and a switch to the STC view and back: %.1f MiB "
                "(%+.1f from the first choice); after %d more rounds: %.1f MiB (%+.1f, limit 5)%s\n",
                residentFirstRound, residentFirstRound - residentAfter, MemoryRounds, residentRounds, grown,
                grown <= 5 ? "" : "  OVER THE LIMIT");
    if (processorAll > 0 && processorOne > 0) {
        std::printf("processor time of a choice: %.1f ms on %d processors, %.1f ms on one (limit 1.3 times)%s\n",
                    processorAll, AllowedProcessors(), processorOne,
                    processorAll <= 1.3 * processorOne ? "" : "  OVER THE LIMIT");
        std::printf("ratio: %.3f\n", processorAll / processorOne);
    } else {
        std::printf("processor time of a choice: %.1f ms on %d processors; the run on one failed\n", processorAll,
                    AllowedProcessors());
    }
    const double choice = reporter.median("BM_HistoryChoice");
    const double viewSwitch = reporter.median("BM_ViewSwitch");
    const double load = reporter.median("BM_HistoryLoad");
    char step[64];
    std::snprintf(step, sizeof step, "history choice, %zu files (medians)", Env->files.all().size());
    ReportStep(step, choice, reporter.median("BM_PlainReads"), reporter.median("BM_ReadAndParse"), 3);
    // The switch's limit holds on one processor: on more, the load's
    // files are read side by side and the load no longer measures the
    // switch's work.
    const bool oneProcessor = AllowedProcessors() == 1;
    const auto switchLimit = [&](double time) {
        return !oneProcessor ? "  (judged on one processor)" : time <= 1.5 * load ? "" : "  OVER THE LIMIT";
    };
    if (viewSwitch > 0 && load > 0) {
        std::printf("switch to the STC view %d ms after the choice %.2f ms, history load %.2f ms (limit 1.5 times on "
                    "one processor)%s\n",
                    UserReachMs, viewSwitch, load, switchLimit(viewSwitch));
        std::printf("ratio: %.3f\n", viewSwitch / load);
    }
    if (const double later = reporter.median("BM_ViewSwitchAMomentAfter"); later > 0 && load > 0) {
        std::printf("switch to the STC view half a second after the choice %.2f ms, history load %.2f ms "
                    "(limit 1.5 times on one processor)%s\n",
                    later, load, switchLimit(later));
        std::printf("ratio: %.3f\n", later / load);
    }
    benchmark::Shutdown();
    form.reset();
    Global::CurrentDialogs.reset();
    return 0;
}

#pragma once
// A second window's measurement-data tab beside the main window's, and what
// the tests of two windows on one history look at. The second tab is another
// copy of the program on the same data folder, which lists, ticks, edits
// and deletes through the program's own handlers. It has a list of its own,
// and the tab's shared state (the history it loaded, its views, paths and
// ticks, what it last saw of the tick memory) while it acts: `as` swaps
// both in for the action and out again after, so that the main window
// finds its own as it left them.
#include "MeasTabTestSupport.h"

#include "app/MeasEditBox.h"
#include "common/Controls.h"
#include "customers/UserData.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/MeasViewTab.h"
#include "measview/TickMemory.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"
#include "platform/PathText.h"

#include <QLineEdit>
#include <QPointer>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class SecondMeasTab {
  public:
    // `mainList`: the main window's MfgMeasList, whose place the second
    // list takes while this window acts.
    explicit SecondMeasTab(FlexGrid& mainList) : own(new FlexGrid(mainList.parentWidget()))
    {
        own->setObjectName(mainList.objectName());
        own->setTickable(true);
        own->setGeometry(mainList.geometry());
        QObject::connect(own, &FlexGrid::TickChanged,
                         [](int row, bool ticked) { ChkDspSel_Click(row, ticked); });
        QObject::connect(own, &FlexGrid::Scroll, [] { MfgMeasList_Scroll(); });
        state.grid = own;
    }
    ~SecondMeasTab() { delete own; }
    SecondMeasTab(const SecondMeasTab&) = delete;
    SecondMeasTab& operator=(const SecondMeasTab&) = delete;

    // Runs `act` as this window, and returns what it returns.
    template <class Act> decltype(auto) as(Act&& act)
    {
        const Active active(*this);
        return std::forward<Act>(act)();
    }

    // This window's list.
    FlexGrid& list() const { return *own; }

  private:
    // What the measurement-data tab keeps of a loaded history, and its list.
    struct State {
        std::vector<MeasRecord> shown, raw, pmCorr, stc;
        PendingCorrections pending;
        KeptTotal pmCorrectedTotal;
        std::vector<QString> paths;
        std::int32_t count = 0;
        FileStamps stamps;
        bool renamed = false;
        QString folder;
        FolderIdentity folderId;
        QString beforeChoice;
        std::vector<std::uint8_t> ticks = std::vector<std::uint8_t>(1, 0);
        std::vector<bool> tickMemory = std::vector<bool>(1, false);
        std::optional<Global::TickMemoryAsSeen> seen;
        QStringList namesTold;
        std::int32_t curRow = -1, editCol = 0, mouseX = 0, mouseY = 0;
        bool stcCoefMissing = false;
        std::array<bool, 2> moduleCompFlags{};
        FlexGrid* grid = nullptr;
    };

    void swapIn()
    {
        using std::swap;
        swap(state.shown, Global::MeasViewRecords);
        swap(state.raw, Global::MeasRawRecords);
        swap(state.pmCorr, Global::MeasPmCorrRecords);
        swap(state.stc, Global::MeasStcRecords);
        swap(state.pending, Global::MeasCorrectionsPending);
        swap(state.pmCorrectedTotal, Global::PmCorrectedTotal);
        swap(state.paths, Global::MeasFilePaths);
        swap(state.count, Global::MeasFileCount);
        swap(state.stamps, Global::MeasFileStamps);
        swap(state.renamed, Global::MeasFilesRenamed);
        swap(state.folder, Global::MeasHistoryFolder);
        swap(state.folderId, Global::MeasHistoryFolderId);
        swap(state.beforeChoice, Global::MeasHistoryBeforeChoice);
        swap(state.ticks, Global::DisplayTick);
        swap(state.tickMemory, Global::DisplayTickMemory);
        swap(state.seen, Global::TickMemorySeen);
        swap(state.namesTold, Global::TickNamesNotAFileTold);
        swap(state.curRow, Global::CurMeasRow);
        swap(state.editCol, Global::EditColMeas);
        swap(state.mouseX, Global::MeasListMouseX);
        swap(state.mouseY, Global::MeasListMouseY);
        swap(state.stcCoefMissing, Global::StcCoefMissing);
        swap(state.moduleCompFlags, Global::ModuleCompFlags);
        FlexGrid* shownList = MainControl<FlexGrid>(QStringLiteral("MfgMeasList"));
        RegisterMainControl(state.grid);
        state.grid = shownList;
    }

    struct Active {
        SecondMeasTab& tab;
        explicit Active(SecondMeasTab& t) : tab(t) { tab.swapIn(); }
        ~Active() { tab.swapIn(); }
    };

    QPointer<FlexGrid> own; // gone with the main window, which it is part of
    State state;
};

// Enter in the measurement list's edit box, opened over column `col` of
// measurement `r` of the list shown and holding `typed`.
inline void EditMeasurementInPlace(int r, int col, const QString& typed)
{
    Global::CurMeasRow = r;
    Global::EditColMeas = col;
    auto* box = MainControl<QLineEdit>(QStringLiteral("TxtPoinrIn_0"));
    ASSERT_NE(box, nullptr);
    if (FlexGrid* list = MainControl<FlexGrid>(QStringLiteral("MfgMeasList")))
        list->setEnabled(false);
    box->setText(typed);
    box->show();
    int key = 13;
    TxtPoinrIn_KeyPress(0, key);
}

// MeasData.csv's lines 3 to 5 as the totals of the measurement files the
// tick memory of history `folder` ticks give them, as measured (or, with
// `pmCorrected`, in the Pm-corrected view with that correction data): the
// totals stored with those ticks while that view is shown.
inline QByteArray TotalsOfTickedFiles(const QString& folder,
                                      const std::optional<CorrectionSet>& pmCorrected = std::nullopt)
{
    const QStringList files = HistoryMeasFiles(folder);
    const std::optional<NamedTicks> ticked = ReadNamedTicks(folder);
    std::vector<MeasRecord> records(std::size_t(files.size()) + 1);
    std::vector<std::uint8_t> ticks(records.size(), 0);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MeasRecord measured = ReadHistoryMeasFile(files.at(i));
        records[std::size_t(i) + 1] = pmCorrected ? PmCorrected(measured, *pmCorrected) : measured;
        ticks[std::size_t(i) + 1] = ticked && ticked->files.contains(PathFileName(files.at(i))) ? 1 : 0;
    }
    TotalOfTicked(records, int(files.size()), ticks, TotalView::Shown);
    return TotalLinesOf(MeasDataWithTotals(QByteArray(), records[0]));
}

// The three totals of MeasData.csv's lines 3 to 5 `lines` as the customer
// tab reads them.
inline QStringList TotalTexts(const QByteArray& lines)
{
    const QStringList split = AnsiCodec::splitLines(lines);
    return {ReadMarkedTotal(split.value(0)), ReadMarkedTotal(split.value(1)), ReadMarkedTotal(split.value(2))};
}

// The names of the measurement files the tick memory of history `folder`
// ticks, in name order.
inline QStringList TickedOnDisk(const QString& folder)
{
    const std::optional<NamedTicks> ticked = ReadNamedTicks(folder);
    QStringList names = ticked ? QStringList(ticked->files.begin(), ticked->files.end()) : QStringList();
    names.sort();
    return names;
}

// The names of the measurement files the list shown ticks, in its order.
inline QStringList TickedInList()
{
    QStringList names;
    for (int r = 1; r <= Global::MeasFileCount && r < int(Global::DisplayTick.size()); ++r)
        if (Global::DisplayTick[std::size_t(r)] == 1)
            names << PathFileName(Global::MeasFilePaths[std::size_t(r) - 1]);
    return names;
}

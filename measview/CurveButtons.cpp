/*
 * Builds the plot models of the two measurement tabs from the ticked rows and draws them on
 * request. MeasGraphModel reads MeasViewRecords, where row 0 is the total and rows 1 to
 * MeasFileCount are measurements. ForwardGraphModel reads the 0-based ForwardRecords, and
 * ForwardFrameModel scales an empty frame to the current forward row. CmdDataView_Click clears the
 * picture, builds the model for its index and passes it to ShowTabPlot. ShowTabPlot keeps the
 * scale state, paints, then rethrows any error the model carries. Tick vectors, records, counts
 * and the current row are globals read at each call.
 */
#include "measview/CurveButtons.h"

#include "common/AppGlobals.h"
#include "common/Controls.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasRecordGlobals.h"
#include "measview/MeasViewGlobals.h"
#include "measview/PlotPainter.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// A row counts as ticked only where its byte is exactly 1. An index outside the vector reads as
// unticked, so a short tick vector hides rows instead of failing.
bool Ticked(const std::vector<std::uint8_t>& ticks, int r)
{
    return r >= 0 && std::size_t(r) < ticks.size() && ticks[std::size_t(r)] == 1;
}

// A measurement row is ticked (the total row alone does not count).
bool AnyMeasurementTicked()
{
    for (int r = 1; r <= Global::MeasFileCount; ++r)
        if (Ticked(Global::DisplayTick, r))
            return true;
    return false;
}

// An index outside `records` throws AppError 9, which CmdDataView_Click catches and reports.
const MeasRecord& RecordAt(const std::vector<MeasRecord>& records, int r)
{
    if (r < 0 || std::size_t(r) >= records.size())
        throw AppError(9);
    return records[std::size_t(r)];
}

// The graphs of the measurement tabs: a grid of 10 by 10 (the instrument
// frame 10 by 6), margins a seventh of the voltage length beside the grid
// and 1 / 5.6 of the current length above and below it, an axis whose
// largest value is 0 or negative one step long.
PlotParams TabParams(bool pvView, bool segmentsWhenPainted = false)
{
    PlotParams p;
    p.pvView = pvView;
    p.segmentsWhenPainted = segmentsWhenPainted;
    // Every tab graph, the frame included, takes its title from UI text 513.
    p.title = Global::UiText.value(513);
    return p;
}

bool PvTicked(const QString& name)
{
    auto* box = MainControl<QCheckBox>(name);
    return box && box->checkState() == Qt::Checked;
}

void ShowTabPlot(QLabel* picture, const PlotModel& m, PlotScale& instance)
{
    // The state is kept and the plot painted before any error is thrown, so a faulty model still
    // shows what it has. `error` is checked before `curveError`, so only the first one present is
    // reported.
    KeepPlotState(m, instance);
    ShowPlot(picture, m);
    if (m.error)
        throw *m.error;
    if (m.curveError)
        throw *m.curveError;
}

} // namespace

std::optional<PlotModel> MeasGraphModel(bool pvView, const PlotSurface& surface, bool segmentsWhenPainted)
{
    if (!AnyMeasurementTicked())
        return std::nullopt;
    std::vector<PlotCurve> curves;
    // The loop starts at 0 and takes the total, which the check above ignored. With MeasFileCount
    // 2, ticks {1,0,0} give nullopt, while ticks {1,0,1} plot rows 0 and 2.
    for (int r = 0; r <= Global::MeasFileCount; ++r) {
        if (!Ticked(Global::DisplayTick, r))
            continue;
        PlotCurve c;
        c.record = &RecordAt(Global::MeasViewRecords, r);
        c.clampCurrent = r >= 1; // the total is never clamped
        c.tag = r;
        curves.push_back(c);
    }
    return BuildPlot(curves, TabParams(pvView, segmentsWhenPainted), surface);
}

std::optional<PlotModel> ForwardGraphModel(bool pvView, const PlotSurface& surface, bool segmentsWhenPainted)
{
    const int count = Global::ForwardFileCount;
    std::vector<PlotCurve> curves;
    // Forward rows start at 0, and every one of them is clamped.
    for (int r = 0; r < count; ++r) {
        if (!Ticked(Global::ForwardTick, r))
            continue;
        PlotCurve c;
        c.record = &RecordAt(Global::ForwardRecords, r);
        c.clampCurrent = true;
        c.tag = r;
        curves.push_back(c);
    }
    if (curves.empty())
        return std::nullopt;
    return BuildPlot(curves, TabParams(pvView, segmentsWhenPainted), surface);
}

std::optional<PlotModel> ForwardFrameModel(const PlotSurface& surface)
{
    if (Global::CurForwardRow < 0)
        return std::nullopt;
    PlotCurve c;
    c.record = &RecordAt(Global::ForwardRecords, Global::CurForwardRow);
    c.tag = Global::CurForwardRow;
    PlotParams p = TabParams(true);
    p.gridDivV = 6;
    p.axisStep = 10;
    p.extentReading = PointReading::Strict;
    // Without curves only the frame and its labels are built, scaled from the one record.
    p.curves = false;
    return BuildPlot({c}, p, surface);
}

void CmdDataView_Click(int index)
{
    // The gaps are set before any case runs, so they apply to every drawing and stay set after the
    // click.
    Global::SharedPlotLayout.LabelGapX = 1;
    Global::SharedPlotLayout.LabelGapY = 2;
    try {
        switch (index) {
        case 0: {
            auto* picture = MainControl<QLabel>(QStringLiteral("Pic_2"));
            auto* measType = MainControl<QLabel>(QStringLiteral("LblMeasType"));
            ClearPicture(picture);
            if (measType)
                measType->clear();
            // The picture and label are already cleared, so with nothing ticked the tab is left
            // blank.
            if (!AnyMeasurementTicked())
                return;
            if (auto* views = MainControl<QTabWidget>(QStringLiteral("SSTab3")); views && measType) {
                // These keys are the label texts of view tabs 0 to 2; any other tab leaves the
                // label empty.
                static const int viewKeys[3] = {505, 506, 508};
                const int tab = views->currentIndex();
                if (tab >= 0 && tab < 3) {
                    measType->setText(Global::UiText.value(viewKeys[tab]));
                    measType->adjustSize(); // it floats over the picture, in no layout
                }
            }
            if (auto m = MeasGraphModel(PvTicked(QStringLiteral("ChkPV_VIEW")), PictureSurface(picture), true))
                ShowTabPlot(picture, *m, Global::MeasPlotScale);
            break;
        }
        case 1:
            if (auto* measType = MainControl<QLabel>(QStringLiteral("LblMeasType")))
                measType->clear();
            ClearPicture(MainControl<QLabel>(QStringLiteral("Pic_2")));
            break;
        case 3: {
            auto* picture = MainControl<QLabel>(QStringLiteral("Pic_3"));
            ClearPicture(picture);
            if (Global::ForwardFileCount <= 0)
                return;
            if (auto m = ForwardGraphModel(PvTicked(QStringLiteral("ChkPV_VIEW_FWD")), PictureSurface(picture), true))
                ShowTabPlot(picture, *m, Global::ForwardPlotScale);
            break;
        }
        case 5: {
            auto* picture = MainControl<QLabel>(QStringLiteral("Pic_3"));
            ClearPicture(picture);
            if (auto m = ForwardFrameModel(PictureSurface(picture)))
                ShowTabPlot(picture, *m, Global::ForwardPlotScale);
            break;
        }
        // Indices 2 and 4 and any others do nothing.
        default:
            break;
        }
    } catch (...) {
        // Any exception, including those from RecordAt and ShowTabPlot, becomes an AppError before
        // it is reported.
        AppError e = ToAppError(std::current_exception());
        e.description += u' ' + Global::UiText.value(780);
        ShowErrorReport(QStringLiteral("CmdDataView_Click"), e);
    }
}

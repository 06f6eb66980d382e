/*
 * Turns measurement records, the customer and equipment globals and the main window's controls
 * into the texts and values the printed report uses: row cells, totals, the instrument model list,
 * header fields, equipment groups and fitted site photos. ReportRowsShown takes the ticked records
 * through ReportRows and formats each with ReportRowTextsOf, whose precision and placeholders
 * depend on the record's model code and version field. ReportTotalsOf sums the ticked records from
 * 1 on, rounding each value first, and ReportTotalLabels formats those sums for the first
 * measurement's version. The functions reading the window fall back to fixed answers when a
 * control is not found.
 */
#include "report/ReportContents.h"

#include "common/AppGlobals.h"
#include "common/Controls.h"
#include "common/FileHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/Pictures.h"
#include "measview/PlotEngine.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/NumText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

namespace {

QString Ui(int key)
{
    return Global::UiText.value(key);
}

bool Ticked(const std::vector<std::uint8_t>& ticks, int i)
{
    // Indexes outside the ticks count as unticked, and only a value of exactly 1 counts as ticked.
    return i >= 0 && std::size_t(i) < ticks.size() && ticks[std::size_t(i)] == 1;
}

// The single-letter codes of the KRX family ("A" to "H", any letter case).
bool LetterModel(const QString& f40)
{
    const QString up = f40.toUpper();
    // Upper-casing first lets "a" to "h" count too; longer codes never match.
    return up.size() == 1 && up[0] >= u'A' && up[0] <= u'H';
}

// The PLV family ("6", "7") measures no outside temperature, dirt or tilt,
// and takes its Isc to one decimal.
bool PlvModel(const QString& f40)
{
    const double v = NumText::Val(f40);
    // The code is compared as a number, not as text.
    return v == 6 || v == 7;
}

QString JudgeText(const QString& code, bool cautionShown)
{
    // "2" (caution) is shown only when the family gives cautions; otherwise it falls through to
    // "--", like any unknown code.
    if (code == QLatin1String("1"))
        return Ui(Report::UiJudgeGood);
    if (code == QLatin1String("2") && cautionShown)
        return Ui(Report::UiJudgeCaution);
    if (code == QLatin1String("3"))
        return Ui(Report::UiJudgePoor);
    return QStringLiteral("--");
}

// A value rounded to a pattern and read back, as the totals add it.
double Rounded(double value, const char* pattern)
{
    // The sum then uses each value as it would print: Pm 100.4 twice adds 100 + 100 = 200, not
    // 200.8.
    return NumText::Val(NumText::Format(value, QString::fromLatin1(pattern)));
}

} // namespace

// ---- Rows ------------------------------------------------------------------

std::vector<int> ReportRows(int measFileCount, const std::vector<std::uint8_t>& ticks)
{
    return ReportCurveRecords(measFileCount, ticks);
}

ReportRowTexts ReportRowTextsOf(const MeasRecord& r, bool judgementOn)
{
    using namespace Report;
    const auto& f = r.F;
    const QString& model = f[MeasRecord::Model];
    const double version = NumText::Val(f[MeasRecord::Version]);
    const bool letter = LetterModel(model);
    // Single-letter codes and codes 6 and 7 get "--" for the outside temperature, dirt and tilt.
    const bool noWeather = letter || PlvModel(model);

    ReportRowTexts c;
    c[Date] = f[MeasRecord::Date];
    c[Time] = f[MeasRecord::Time];
    c[Code] = f[MeasRecord::Number];
    c[Point] = f[MeasRecord::Position];
    const QString& pm = f[MeasRecord::Pm];
    // Numeric Pm is shown to whole units; any other text is kept as it is.
    c[Pm] = NumText::IsNumeric(pm) ? NumText::Format(NumText::Val(pm), QStringLiteral("0")) : pm;
    c[Voc] = NumText::FormatText(f[MeasRecord::Voc], version >= 8 ? QStringLiteral("0.0") : QStringLiteral("0"));
    // Codes 6 and 7 take one decimal whatever the version; others take three from version 8 and
    // two below it.
    c[Isc] = NumText::FormatText(f[MeasRecord::Isc], PlvModel(model) ? QStringLiteral("0.0")
                                                     : version >= 8   ? QStringLiteral("0.000")
                                                                      : QStringLiteral("0.00"));
    c[FF] = f[MeasRecord::FillFactor];
    c[CellT] = f[MeasRecord::CellTemp];
    c[OutT] = noWeather ? QStringLiteral("--") : f[MeasRecord::AirTemp];
    c[E] = f[MeasRecord::Irradiance];
    const QString& dirt = f[MeasRecord::Soiling];
    // Tilt is shown only when the soiling field holds one of its two known answers; any other
    // value blanks both columns with "--".
    if (!noWeather && (dirt == QLatin1String("1") || dirt == QLatin1String("2"))) {
        c[Dust] = Ui(dirt == QLatin1String("1") ? UiDirtNone : UiDirtSome);
        c[Deg] = f[MeasRecord::Tilt];
    } else {
        c[Dust] = QStringLiteral("--");
        c[Deg] = QStringLiteral("--");
    }

    // Without the judgement display the three judgement columns are left unset.
    if (!judgementOn)
        return c;
    const QString none = QStringLiteral("--");
    const QString nonePair = QStringLiteral("--/--");
    // A switch value of "2", or a single-letter code up to version 8.3, gives placeholders; it is
    // tested first, so it wins over both branches below.
    if (f[MeasRecord::JudgeSwitch] == QLatin1String("2") || (letter && version <= 8.3)) {
        c[Capa] = none;
        c[DataMeas] = nonePair;
        c[DataJudge] = none;
    } else if (letter) {
        // The KRX family gives one judgement value, and no caution.
        c[Capa] = f[MeasRecord::JudgeValue];
        c[DataMeas] = f[MeasRecord::JudgePairA] + QStringLiteral("/--");
        c[DataJudge] = JudgeText(f[MeasRecord::JudgeResult], false);
    } else {
        c[Capa] = f[MeasRecord::JudgeValue];
        c[DataMeas] = f[MeasRecord::JudgePairA] + u'/' + f[MeasRecord::JudgePairB];
        c[DataJudge] = JudgeText(f[MeasRecord::JudgeResult], true);
    }
    return c;
}

std::vector<ReportRow> ReportRowsShown(const std::vector<MeasRecord>& view, int measFileCount,
                                       const std::vector<std::uint8_t>& ticks, int firstRow, int maxRows,
                                       bool judgementOn)
{
    std::vector<ReportRow> out;
    const std::vector<int> records = ReportRows(measFileCount, ticks);
    // q counts positions among the ticked records, from firstRow (never below 0) until maxRows
    // rows are taken; a record index past the end of `view` ends the list.
    for (int q = std::max(firstRow, 0); q < int(records.size()) && int(out.size()) < maxRows; ++q) {
        const int i = records[std::size_t(q)];
        if (std::size_t(i) >= view.size())
            break;
        // Each row keeps both the record index i (for its record and curve colours) and its
        // position q.
        out.push_back({i, q, ReportRowTextsOf(view[std::size_t(i)], judgementOn)});
    }
    return out;
}

// ---- Totals ----------------------------------------------------------------

ReportTotals ReportTotalsOf(const std::vector<MeasRecord>& view, int measFileCount,
                            const std::vector<std::uint8_t>& ticks)
{
    ReportTotals t;
    // Records are counted from 1, as FirstMeasurementVersion also takes view[1] as the first
    // measurement.
    for (int i = 1; i <= measFileCount && std::size_t(i) < view.size(); ++i) {
        if (!Ticked(ticks, i))
            continue;
        const auto& f = view[std::size_t(i)].F;
        // Ticked records without total values are listed for LeftOutMessage and not counted.
        if (!HasTotalValues(view[std::size_t(i)])) {
            t.leftOut.push_back(i);
            continue;
        }
        t.pmSum += Rounded(NumText::Val(f[MeasRecord::Pm]), "0");
        t.vocSum += Rounded(NumText::Val(f[MeasRecord::Voc]), "0");
        // Pm and Voc are rounded to whole units and Isc to one decimal before adding.
        t.iscSum += Rounded(NumText::Val(f[MeasRecord::Isc]), "0.0");
        ++t.count;
    }
    // With nothing counted the text totals are not filled, and the mean below is never divided by
    // zero.
    if (t.count == 0)
        return t;
    t.pmTotal = NumText::Str(t.pmSum);
    // Voc is averaged, not summed: 400 and 401 over 2 give 400.5.
    t.vocMean = NumText::Str(t.vocSum / t.count);
    t.iscTotal = NumText::Str(t.iscSum);
    return t;
}

QString LeftOutMessage(const std::vector<MeasRecord>& view, const std::vector<int>& leftOut)
{
    // The fixed message first, then one "date time number" line per left-out record, joined by
    // CRLF; indexes outside `view` are skipped.
    QStringList lines{Report::LeftOutOfTotals};
    for (int i : leftOut)
        if (i >= 0 && std::size_t(i) < view.size()) {
            const auto& f = view[std::size_t(i)].F;
            lines << f[MeasRecord::Date] + u' ' + f[MeasRecord::Time] + u' ' + f[MeasRecord::Number];
        }
    return lines.join(QStringLiteral("\r\n"));
}

ReportTotalTexts ShownTotals(const QString& pmTotal, const QString& vocMean, const QString& iscTotal,
                             const QString& version)
{
    // Version 8 and above shows the finer digits, as the rows do.
    const bool fine = NumText::Val(version) >= 8;
    return {NumText::FormatText(pmTotal, QStringLiteral("0")),
            NumText::FormatText(vocMean, fine ? QStringLiteral("0.0") : QStringLiteral("0")),
            NumText::FormatText(iscTotal, fine ? QStringLiteral("0.000") : QStringLiteral("0.00"))};
}

ReportTotalTexts ReportTotalLabels(const QString& pmTotal, const QString& vocMean, const QString& iscTotal,
                                   const QString& version)
{
    ReportTotalTexts shown = ShownTotals(pmTotal, vocMean, iscTotal, version);
    // An empty total shows as a blank label, whatever formatting made of it.
    if (pmTotal.isEmpty())
        shown.pm.clear();
    if (vocMean.isEmpty())
        shown.voc.clear();
    if (iscTotal.isEmpty())
        shown.isc.clear();
    return shown;
}

QString FirstMeasurementVersion(const std::vector<MeasRecord>& view)
{
    // view[1] is the first measurement; with fewer than two records the version is empty.
    return view.size() > 1 ? view[1].F[MeasRecord::Version] : QString();
}

// ---- Instrument models -----------------------------------------------------

void CountModel(ModelCounts& counts, const QString& f40)
{
    // Only the first character counts; one starting a surrogate pair is read as its full code
    // point before AnsiCodec maps it to the counting code.
    if (f40.isEmpty())
        return;
    const char32_t first = f40.at(0).isHighSurrogate() && f40.size() > 1
                               ? QChar::surrogateToUcs4(f40.at(0), f40.at(1))
                               : char32_t(f40.at(0).unicode());
    ++counts[int(AnsiCodec::charCode(first))];
}

QString ModelName(int code)
{
    // The codes are character values; digit pairs share a name, and any other code gives an empty
    // name.
    switch (code) {
    case '0':
    case '1':
        return QStringLiteral("QTM-310");
    case '2':
    case '3':
        return QStringLiteral("QTM-520");
    case '4':
    case '5':
        return QStringLiteral("QTM-310Z");
    case '6':
        return QStringLiteral("PLV-210V");
    case '7':
        return QStringLiteral("PLV-260V");
    case '8':
    case '9':
        return QStringLiteral("QTM-520Z");
    case 'A':
        return QStringLiteral("KRX-210");
    case 'B':
        return QStringLiteral("KRX-210Z");
    case 'C':
        return QStringLiteral("KRX-210S");
    case 'D':
        return QStringLiteral("KRX-260N");
    case 'E':
        return QStringLiteral("KRX-260Z");
    case 'F':
        return QStringLiteral("KRX-260W");
    case 'G':
        return QStringLiteral("KRX-530N");
    case 'H':
        return QStringLiteral("KRX-530Z");
    default:
        return QString();
    }
}

QString ModelListText(const ModelCounts& counts, const QString& head)
{
    QString text = head;
    // Counts of zero or less are skipped, and an unknown code is listed as "--".
    for (const auto& [code, n] : counts) {
        if (n <= 0)
            continue;
        const QString name = ModelName(code);
        text += (name.isEmpty() ? QStringLiteral("--") : name) + u' ';
    }
    // Each name is followed by a space, so the last one is dropped; nothing is put between the
    // head and the first name.
    if (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString ModelListHead()
{
    const QString own = Ui(Report::UiModelListHead);
    // An empty text of its own falls back to the shared one.
    return own.isEmpty() ? Ui(Report::UiModelListFirmwareShared) : own;
}

QString ModelListOf(const std::vector<ReportRow>& rows, const std::vector<MeasRecord>& view)
{
    ModelCounts counts;
    // Only records of the rows given are counted, so the list matches the printed table.
    for (const ReportRow& r : rows)
        if (std::size_t(r.record) < view.size())
            CountModel(counts, view[std::size_t(r.record)].F[MeasRecord::Model]);
    return ModelListText(counts, ModelListHead());
}

// ---- Header ----------------------------------------------------------------

ReportHeader ReportHeaderOf(int historyIndex)
{
    const UserDataRecordType& u = Global::UserDataRecord;
    ReportHeader h;
    // The customer fields are always filled, in this order, which the report page's LblData_0 to
    // LblData_9 follow.
    h.customer = {u.CustomerCode, u.CustomerName, u.NameReading, u.SiteName, u.PostalCode,
                  u.Address,      u.Phone1,       u.Phone2,      u.Mail,     u.RegistrationDate};
    // An index of −1 (no history chosen, or no history control) leaves only the customer fields.
    if (historyIndex < 0 || historyIndex >= Customer::HistorySlots)
        return h;
    h.historyChosen = true;
    const HistoryRecord& rec = Global::HistoryRecords[std::size_t(historyIndex)];
    h.measDate = rec.MeasDate;
    h.historyName = rec.HistoryName;
    h.memo = rec.HistoryMemo;
    // The contractors share the history's slot index.
    const ContractorRecord& c = Global::ContractorRecords[std::size_t(historyIndex)];
    for (std::size_t k = 0; k < h.contractors.size(); ++k)
        h.contractors[k] = {c.ContractorNames[k], c.ContractorPhones[k], c.ContractorPersons[k]};
    for (std::size_t k = 0; k < h.photoPaths.size(); ++k)
        h.photoPaths[k] = rec.PicturePaths[k];
    return h;
}

// ---- Installed equipment ---------------------------------------------------

ReportEquipment ReportEquipmentOf(const ArrayConfigurationType& a)
{
    ReportEquipment e;
    e.totalPm = a.TotalPm;
    e.extMemo = a.ExtMemo;
    for (std::size_t g = 0; g < e.groups.size(); ++g) {
        ReportGroupTexts& out = e.groups[g];
        out.maker = a.GroupMaker[g];
        for (std::size_t r = 0; r < out.rows.size(); ++r) {
            // The string rows are stored flat: group g's row r is at g × RowsPerGroup + r.
            const StringRow& s = a.StringRows[g * Customer::RowsPerGroup + r];
            out.rows[r] = {s.ModelCode, s.SeriesCount, s.ParallelCount, s.ModulePm, s.ModuleVoc, s.ModuleIsc};
        }
        const GroupPowConEntry& p = a.GroupPowCon[g];
        out.powConNo = p.PowConNo;
        out.powConMaker = p.PowConMaker;
        out.powConModel = p.PowConModel;
        // A rated Pm that reads as zero prints blank.
        out.ratedPm = NumText::Val(a.GroupRatedPm[g]) != 0 ? a.GroupRatedPm[g] : QString();
        out.pmTempCoef = a.GroupPmTempCoef[g];
        out.alpha = a.GroupAlpha[g];
        out.beta = a.GroupBeta[g];
        out.rs = a.GroupRs[g];
        out.k = a.GroupK[g];
    }
    return e;
}

// ---- Site photos -----------------------------------------------------------

ReportPhoto LoadReportPhoto(const QString& path, QSizeF frameTwips, double dpiX, double dpiY)
{
    ReportPhoto p;
    // Starting from the frame's size means a failed load leaves the whole frame, with the error
    // kept for the caller.
    p.sizeTwips = frameTwips;
    LoadedPicture loaded = LoadPictureFile(path);
    p.error = std::move(loaded.error);
    if (!loaded.image.isNull()) {
        // The picture's natural size comes from its pixels at the given dots per inch, then is
        // fitted into the frame.
        const QSizeF natural(PixelsToTwips(loaded.image.width(), dpiX),
                             PixelsToTwips(loaded.image.height(), dpiY));
        p.sizeTwips = FitPictureSize(natural, frameTwips);
        p.image = std::move(loaded.image);
    }
    return p;
}

// ---- What the main window tells the report ---------------------------------

int ReportHistoryIndex()
{
    auto* choice = MainControl<QComboBox>(QStringLiteral("CmbHistorySel_0"));
    // −1 when the control is missing, as for a combo box with no current item.
    return choice ? choice->currentIndex() : -1;
}

bool ReportJudgementOn()
{
    auto* off = MainControl<QCheckBox>(QStringLiteral("ChkJudgeOff"));
    // A missing checkbox leaves the judgement on; only a fully unchecked box counts as on.
    return !off || off->checkState() == Qt::Unchecked;
}

bool ReportPvView()
{
    auto* pv = MainControl<QCheckBox>(QStringLiteral("ChkPV_VIEW"));
    // The PV view needs the checkbox both found and fully checked.
    return pv && pv->checkState() == Qt::Checked;
}

int ReportResultView()
{
    auto* views = MainControl<QTabWidget>(QStringLiteral("SSTab3"));
    // −1 when the control is missing, which ReportViewName turns into an empty name.
    return views ? views->currentIndex() : -1;
}

QString ReportViewName(int view)
{
    // Only the first three tabs have names; any other index gives an empty text.
    switch (view) {
    case 0:
        return Ui(505);
    case 1:
        return Ui(506);
    case 2:
        return Ui(508);
    default:
        return QString();
    }
}

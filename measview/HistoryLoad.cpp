#include "measview/HistoryLoad.h"

#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "instrument/MeasFile.h"
#include "measview/MeasViewGlobals.h"
#include "measview/Parallel.h"
#include "measview/TickMemory.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"
#include "platform/FolderReader.h"
#include "platform/PathText.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace {

// "??????_??????_????-??-??.csv" (written apart so that no "??-" is read as a trigraph).
const QString MeasFilePattern = QStringLiteral("??????_??????_????"
                                               "-??"
                                               "-??.csv");

// Files per thread below which one thread reads them all.
constexpr int FilesPerSlice = 16;

} // namespace

QStringList HistoryMeasFiles(const QString& historyFolder, QStringList* beyond, bool report)
{
    if (beyond)
        beyond->clear();
    if (historyFolder.isEmpty())
        return {};
    // Regular files only (links to them too): a device, a pipe or a folder
    // named like a measurement file might never end reading.
    QStringList names = ListFolderNames(historyFolder, ListedKind::FilesOrLinks, MeasFilePattern, report,
                                        ListedOrder::CharacterCodes);
    // Of a folder with more files, the first 800 in name order.
    if (names.size() > Global::MaxHistoryMeasFiles) {
        if (beyond)
            *beyond = names.mid(Global::MaxHistoryMeasFiles);
        names.resize(Global::MaxHistoryMeasFiles);
    }
    // Each path made in one piece: joined by operator+, the 800 paths of a
    // full history took longer than listing the folder.
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names) {
        QString path;
        path.reserve(historyFolder.size() + 1 + name.size());
        path.append(historyFolder).append(u'/').append(name);
        paths << std::move(path);
    }
    return paths;
}

void ClearRecord(MeasRecord& rec)
{
    for (QString& f : rec.F)
        f.clear();
    rec.IvPoints = IvPointTable();
}

MeasRecord ReadHistoryMeasFile(const QString& path)
{
    return HistoryMeasRecord(ReadFileBytes(path));
}

MeasRecord HistoryMeasRecord(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty()) {
        MeasRecord rec;
        SetNoValueFields(rec);
        return rec;
    }
    MeasFileInfo info;
    MeasRecord rec = ReadMeasFileBytes(*bytes, MeasFileVariant::History, &info);
    ApplyHistoryLoadRules(rec, info);
    return rec;
}

bool TickMemoryLineTicks(QByteArrayView line)
{
    // Judged on the bytes, without decoding the line: a text that reads
    // "TRUE" in any letter case is those four letters' bytes in code page
    // 932 (no other character's capital is one of them), and a "," byte is
    // never the second byte of a character there.
    const qsizetype comma = line.indexOf(',');
    const QByteArrayView text = comma < 0 ? line : line.first(comma);
    return text.compare("TRUE", Qt::CaseInsensitive) == 0;
}

std::vector<std::uint8_t> TickMemoryFlags(const QByteArray& bytes, int count)
{
    std::vector<std::uint8_t> ticks(std::size_t(std::max(count, 0)) + 1, 0);
    std::vector<std::uint8_t> read;
    read.reserve(ticks.size());
    AnsiCodec::forEachLine(bytes, [&read](QByteArrayView line) {
        read.push_back(TickMemoryLineTicks(line) ? 1 : 0);
        return true;
    });
    if (read.size() == ticks.size())
        ticks = std::move(read);
    return ticks;
}

namespace {

// Entries 0 to 800 for every vector of `views`, keeping the storage of one
// that has them.
void SizeViews(std::initializer_list<std::vector<MeasRecord>*> views)
{
    for (std::vector<MeasRecord>* view : views)
        if (view->size() != std::size_t(Global::MaxHistoryMeasFiles) + 1)
            DimRecords(*view, Global::MaxHistoryMeasFiles);
}

// body(begin, end) over runs of FilesPerSlice entries that cover [0, n),
// in slices side by side. A body frees a run's old entries before it makes
// the new ones: their memory, freed together, holds the new ones as it
// held them, while it is still in the processor's cache, instead of the
// heap growing by what freeing and making them by turns leaves apart.
void ForEachRun(int n, const std::function<void(int begin, int end)>& body)
{
    ParallelSlices(n, FilesPerSlice, [&](int begin, int end) {
        for (int run = begin; run < end; run += FilesPerSlice)
            body(run, std::min(run + FilesPerSlice, end));
    });
}

// Entry 0 the total's empty state, an entry after the last measurement
// empty.
void ClearUnmeasured(MeasRecord& rec, int at)
{
    ClearRecord(rec);
    if (at == 0)
        SetNoValueFields(rec);
}

} // namespace

CorrectionFlags LoadHistoryViews(const QStringList& paths, const ArrayConfigurationType& array,
                                 HistoryViews& v, const LoadProgress& progress, std::vector<int>* unreadable,
                                 std::vector<std::optional<FileStamp>>* stamps)
{
    const std::size_t size = std::size_t(Global::MaxHistoryMeasFiles) + 1;
    SizeViews({&v.shown, &v.raw, &v.pmCorr, &v.stc});
    const CorrectionSet set = CorrectionSetOf(array);
    const int count = std::min<int>(int(paths.size()), Global::MaxHistoryMeasFiles);
    v.pending = {set, count, true, true};

    // Every entry is made anew where it stands, by the thread of its slice.
    // Only the calling thread (the user-interface thread) reports progress,
    // counting every thread's files.
    std::atomic<int> done{0};
    const std::thread::id caller = std::this_thread::get_id();
    // Files of one folder (those of a history) are read relative to it,
    // opened once: the system then walks no path per file.
    const qsizetype cut = count > 0 ? paths.at(0).lastIndexOf(u'/') : -1;
    const QString folder = cut > 0 ? paths.at(0).left(cut) : QString();
    const FolderReader reader(folder);
    // Each thread reads its files into one array, which keeps its room from
    // file to file.
    const auto read = [&](const QString& path) -> const std::optional<QByteArray>& {
        thread_local std::optional<QByteArray> bytes;
        // The file's name within the folder, kept in one string per thread
        // that keeps its room from file to file.
        thread_local QString name;
        if (reader.isOpen() && path.size() > cut + 1 && path.startsWith(folder) && path.at(cut) == u'/' &&
            path.indexOf(u'/', cut + 1) < 0) {
            if (!bytes)
                bytes.emplace();
            name.resize(0);
            name.append(QStringView(path).mid(cut + 1));
            if (reader.readAtMost(name, std::numeric_limits<qint64>::max(), *bytes) != FolderReader::ReadOutcome::Read)
                bytes.reset();
        } else {
            bytes = ReadFileBytes(path);
        }
        return bytes;
    };
    // Entry i is set when measurement i could not be read; each thread
    // writes only the entries of its own slice.
    std::vector<std::uint8_t> failed(unreadable ? std::size_t(count) + 1 : 0, 0);
    if (stamps)
        stamps->assign(std::size_t(count), std::nullopt);
    ForEachRun(int(size), [&](int begin, int end) {
        for (int at = begin; at < end; ++at)
            for (std::vector<MeasRecord>* view : {&v.shown, &v.raw})
                (*view)[std::size_t(at)] = MeasRecord();
        for (int at = begin; at < end; ++at) {
            MeasRecord& shown = v.shown[std::size_t(at)];
            if (at >= 1 && at <= count) {
                // The stamp before the read: one written after it is
                // another stamp than that of the content read.
                if (stamps)
                    (*stamps)[std::size_t(at) - 1] = StampOf(paths.at(at - 1));
                const std::optional<QByteArray>& bytes = read(paths.at(at - 1));
                if (!bytes && unreadable)
                    failed[std::size_t(at)] = 1;
                if (!bytes && stamps)
                    (*stamps)[std::size_t(at) - 1].reset();
                shown = HistoryMeasRecord(bytes);
                const int files = ++done;
                if (progress && std::this_thread::get_id() == caller)
                    progress(files, count);
            } else {
                ClearUnmeasured(shown, at);
            }
            v.raw[std::size_t(at)] = shown;
        }
    });
    CorrectionFlags flags;
    for (int i = 1; i <= count; ++i)
        RaiseCorrectionFlags(flags, v.shown[std::size_t(i)], set);
    if (unreadable) {
        unreadable->clear();
        for (int i = 1; i <= count; ++i)
            if (failed[std::size_t(i)])
                unreadable->push_back(i);
    }
    return flags;
}

void MakeCorrectedView(const std::vector<MeasRecord>& raw, std::vector<MeasRecord>& view,
                       PendingCorrections& pending, CorrectedView which, int most)
{
    const bool pm = which == CorrectedView::PmCorrected;
    bool& toMake = pm ? pending.pmCorr : pending.stc;
    int& made = pm ? pending.pmCorrMade : pending.stcMade;
    if (!toMake)
        return;
    SizeViews({&view});
    const CorrectionSet& set = pending.set;
    const int count = std::min({pending.count, Global::MaxHistoryMeasFiles, int(raw.size()) - 1});
    const int size = int(view.size());
    const int first = std::clamp(made, 0, size);
    const int last = most < 0 ? size : std::min(size, first + most);
    ForEachRun(last - first, [&](int runBegin, int runEnd) {
        const int begin = first + runBegin, end = first + runEnd;
        for (int at = begin; at < end; ++at)
            view[std::size_t(at)] = MeasRecord();
        for (int at = begin; at < end; ++at) {
            MeasRecord& out = view[std::size_t(at)];
            if (at >= 1 && at <= count) {
                const MeasRecord& measured = raw[std::size_t(at)];
                out = pm ? PmCorrected(measured, set) : StcCorrected(measured, set);
            } else {
                ClearUnmeasured(out, at);
            }
        }
    });
    made = last;
    if (made >= size) {
        toMake = false;
        made = 0;
    }
}

LoadedHistory LoadHistory(const QString& historyFolder, const ArrayConfigurationType& array,
                          HistoryViews& views, const LoadProgress& progress)
{
    LoadedHistory h;
    QStringList beyond;
    h.paths = HistoryMeasFiles(historyFolder, &beyond);
    const int count = int(h.paths.size());
    h.ticks.assign(std::size_t(count) + 1, 0);
    if (count == 0) {
        // A folder that may not be listed looks like a history without
        // measurements: it is named.
        if (const int why = FolderReadFailure(historyFolder); why != 0)
            h.unreadable = FileError(why, historyFolder);
        return h;
    }
    if (progress)
        progress(0, count);
    std::vector<int> unread;
    std::vector<std::optional<FileStamp>> stamps;
    h.flags = LoadHistoryViews(h.paths, array, views, progress, &unread, &stamps);
    h.stamps.reserve(qsizetype(stamps.size()));
    for (std::size_t i = 0; i < stamps.size(); ++i)
        if (stamps[i])
            h.stamps.insert(PathFileName(h.paths.at(qsizetype(i))), *stamps[i]);
    if (!unread.empty()) {
        QList<AppError> errors;
        for (const int i : unread) {
            const QString& path = h.paths.at(i - 1);
            errors << FileError(ReadFailureNumber(path), path);
        }
        h.unreadable = OneReport(errors);
    }
    // Each tick on the file its line was written for; a tick memory that
    // cannot be read ticks nothing, and is left for when it can.
    h.tickMemory = ReadTickMemoryOnDisk(historyFolder);
    PlacedTicks placed = PlaceTicks(h.tickMemory, h.paths, beyond);
    h.ticks = std::move(placed.ticks);
    h.ticksCleared = placed.cleared;
    h.ticksDropped = std::move(placed.dropped);
    return h;
}

#include "measview/TickMemory.h"

#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/Totals.h"
#include "platform/FileIo.h"


#include <algorithm>
#include <optional>

namespace {

QStringView NameIn(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringView(path) : QStringView(path).mid(slash + 1);
}

QString NameOf(const QString& path)
{
    return NameIn(path).toString();
}

// Whether the names of `paths` stand in the order a load lists them, each
// after the one before.
bool InListOrder(const QStringList& paths)
{
    for (qsizetype i = 1; i < paths.size(); ++i)
        if (!(NameIn(paths.at(i - 1)) < NameIn(paths.at(i))))
            return false;
    return true;
}

} // namespace

NamedTicks TicksByName(const std::vector<bool>& memory, const QStringList& paths)
{
    NamedTicks ticks;
    if (memory.empty())
        return ticks;
    ticks.total = memory[0];
    const qsizetype rows = std::min(qsizetype(memory.size()) - 1, paths.size());
    for (qsizetype i = 1; i <= rows; ++i)
        if (memory[std::size_t(i)])
            ticks.files.insert(NameOf(paths.at(i - 1)));
    return ticks;
}

QByteArray TickMemoryBytesFor(const NamedTicks& ticks, const QStringList& paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names << NameOf(path);
    // The order of HistoryMeasFiles, which a load lists the rows in.
    if (!names.isEmpty())
        QuickSortStrings(names, 0, int(names.size()) - 1);
    std::vector<bool> memory;
    memory.reserve(std::size_t(names.size()) + 1);
    memory.push_back(ticks.total);
    for (const QString& name : names)
        memory.push_back(ticks.files.contains(name));
    return TickMemoryBytes(memory);
}

NamedTicks ReadNamedTicks(const QString& historyFolder)
{
    const QString file = historyFolder + u'/' + TickMemoryFileName;
    if (historyFolder.isEmpty() || FileCheck(file).isEmpty())
        return {};
    const std::optional<QByteArray> bytes = ReadFileBytes(file);
    if (!bytes)
        return {};
    const QStringList paths = HistoryMeasFiles(historyFolder);
    const std::vector<std::uint8_t> flags = TickMemoryFlags(*bytes, int(paths.size()));
    std::vector<bool> memory(flags.size());
    std::transform(flags.begin(), flags.end(), memory.begin(), [](std::uint8_t f) { return f == 1; });
    return TicksByName(memory, paths);
}

void RewriteTickMemory(const QString& historyFolder, const NamedTicks& ticks)
{
    const QString file = historyFolder + u'/' + TickMemoryFileName;
    if (historyFolder.isEmpty() || KindOf(file) != DiskKind::File)
        return;
    WriteFileOrThrow(file, TickMemoryBytesFor(ticks, HistoryMeasFiles(historyFolder)));
}

QStringList LoadedMeasFiles()
{
    const qsizetype count =
        std::clamp<qsizetype>(Global::MeasFileCount, 0, qsizetype(Global::MeasFilePaths.size()));
    return QStringList(Global::MeasFilePaths.begin(), Global::MeasFilePaths.begin() + count);
}

NamedTicks LoadedTicksByName()
{
    return TicksByName(Global::DisplayTickMemory, LoadedMeasFiles());
}

QByteArray LoadedTickMemoryBytes()
{
    // Once an edit has renamed a file, the next load lists the files in
    // another order, and of a history of more than 800 files perhaps other
    // ones (a name moved past the 800th leaves the list, the next one comes
    // in): the memory is written for the files the folder lists then, each
    // tick on its file.
    if (Global::MeasFilesRenamed && !Global::MeasHistoryFolder.isEmpty())
        return TickMemoryBytesFor(LoadedTicksByName(), HistoryMeasFiles(Global::MeasHistoryFolder));
    const QStringList paths = LoadedMeasFiles();
    // Rows still in the order of their names (as loaded, none renamed out
    // of it since) have their ticks in the order the file lists them.
    if (!InListOrder(paths))
        return TickMemoryBytesFor(LoadedTicksByName(), paths);
    const std::vector<bool>& ticks = Global::DisplayTickMemory;
    std::vector<bool> memory(std::size_t(paths.size()) + 1, false);
    for (std::size_t i = 0; i < memory.size() && i < ticks.size(); ++i)
        memory[i] = ticks[i];
    return TickMemoryBytes(memory);
}

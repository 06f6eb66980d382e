#include "instrument/DataControl.h"

#include "instrument/MeasFile.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"
#include "platform/PathText.h"

#include <QList>

#include <optional>

namespace {

// Lines of MeasData.csv a move rewrites: the date and the seven after it.
constexpr int DateLine = 1;
constexpr int LastTotalLine = 4; // lines 3 to 5: Pm, Voc and Isc of the ticked
constexpr int LastClearedLine = 8;
constexpr int MinMeasDataLines = 9;

// The same measurement: the same values read back as a history file, in
// whatever language its labels were written.
bool SameMeasurement(const QByteArray& a, const QByteArray& b)
{
    return ReadMeasFileBytes(a, MeasFileVariant::History) == ReadMeasFileBytes(b, MeasFileVariant::History);
}

// Whether the read-out file still holds what `rec` was loaded from. The
// measuring position lives in memory only (a read-out file has no line for
// it), the fill factor is computed by a writer, and the curve may have been
// clipped for drawing: only the other fields are compared.
bool StillHolds(const QByteArray& fileBytes, const MeasRecord& rec)
{
    MeasRecord onDisk = ReadMeasFileBytes(fileBytes, MeasFileVariant::ReadOut);
    for (int n : {MeasRecord::Position, MeasRecord::FillFactor})
        onDisk.F[std::size_t(n)] = rec.F[std::size_t(n)];
    return onDisk.F == rec.F;
}

} // namespace

QByteArray MovedMeasFileBytes(MeasRecord& rec)
{
    MeasFileWriteOptions options;
    options.variant = MeasFileVariant::History;
    options.withSecondTemperature = false;
    options.f18LabelByModel = false;
    return MeasFileBytes(rec, options);
}

void CheckMeasDataLines(const QByteArray& measData)
{
    if (AnsiCodec::splitLineBytes(measData).size() > MaxMeasDataLines)
        throw AppError(9);
}

QByteArray MeasDataAfterMove(const QByteArray& measData, const QString& date, bool keepTotals)
{
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(measData);
    while (lines.size() < MinMeasDataLines)
        lines.append(QByteArray());
    lines[DateLine] = AnsiCodec::encode(date);
    for (int i = keepTotals ? LastTotalLine + 1 : DateLine + 1; i <= LastClearedLine; ++i)
        lines[i].clear();
    return AnsiCodec::joinLineBytes(lines);
}

ReadOutMoveResult MoveReadOutFile(MeasRecord& rec, const QString& sourcePath, const QString& historyFolder)
{
    if (sourcePath.isEmpty() || KindOf(sourcePath) != DiskKind::File)
        return ReadOutMoveResult::Missing;
    const std::optional<QByteArray> held = ReadFileBytes(sourcePath);
    if (!held || held->isEmpty() || !StillHolds(*held, rec))
        return ReadOutMoveResult::Kept;

    const QString name = PathFileName(sourcePath);
    // The record's F43 is computed here, whether or not the file is written.
    const QByteArray bytes = MovedMeasFileBytes(rec);
    const QString target = historyFolder + u'/' + name;
    // Made only where no file of that name is, in either spelling, even one
    // made since it was looked at.
    bool there = KindOf(target, false) != DiskKind::Missing;
    if (!there) {
        try {
            WriteMeasFileBytesAs(historyFolder, name, bytes, false);
        } catch (const AppError& e) {
            if (e.number != 58)
                throw;
            there = true;
        }
    }
    if (there) {
        // An identical measurement there was moved before; anything else
        // of that name stays, and so does the read-out file.
        if (KindOf(target, false) != DiskKind::File)
            return ReadOutMoveResult::Kept;
        const std::optional<QByteArray> onDisk = ReadFileBytes(target);
        if (!onDisk || !SameMeasurement(*onDisk, bytes))
            return ReadOutMoveResult::Kept;
    }
    DeleteMeasFile(sourcePath);
    return ReadOutMoveResult::Moved;
}

bool DeleteMeasFile(const QString& path)
{
    if (path.isEmpty() || KindOf(path, false) == DiskKind::Missing)
        return false;
    if (KindOf(path) == DiskKind::Folder)
        throw FileError(75, path);
    RemoveFileOrThrow(path);
    return true;
}

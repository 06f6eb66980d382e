// The plain side of the data-control buttons: the history file a moved
// read-out measurement becomes, MeasData.csv after a move, and the move and
// deletion of single files.
#include "instrument/DataControl.h"

#include "common/AppGlobals.h"
#include "instrument/MeasFile.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file and an
// empty file compare the same.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first so fixtures can go into folders that don't exist yet; the ASSERT
// inside this void helper ends only the helper, not the calling test.
void Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<QByteArray> Lines(const QByteArray& bytes)
{
    return AnsiCodec::splitLineBytes(bytes);
}

// A read-out measurement as the instrument-data list loads it.
MeasRecord ReadOutRecord(const QString& number = QStringLiteral("0012-03-01"))
{
    // The F indices and the 120 curve points are what the tests below check after a move and
    // read-back.
    MeasRecord r;
    r.F[0] = number;
    r.F[1] = QStringLiteral("24/05/03");
    r.F[2] = QStringLiteral("10:15:00");
    r.F[8] = QStringLiteral("45.5");
    r.F[15] = QStringLiteral("250");
    r.F[16] = QStringLiteral("40");
    r.F[17] = QStringLiteral("8.5");
    r.F[40] = QStringLiteral("3");
    r.F[42] = QStringLiteral("8.3");
    r.F[43] = QStringLiteral("0.74");
    // Point k is (k × 0.25, 8.5 − k × 0.05); the last, k = 119, gives 29.75 and 2.55, which is the
    // final history line the first test checks.
    for (int k = 0; k < 120; ++k) {
        r.IvPoints[std::size_t(k)][0] = QString::number(k * 0.25);
        r.IvPoints[std::size_t(k)][1] = QString::number(8.5 - k * 0.05);
    }
    return r;
}

// env is declared before the two paths so it is already built when their initialisers call
// env.dataFolder(); reordering the fields would break that.
struct Folders {
    TestEnv env;
    QString forward = env.dataFolder() + QStringLiteral("/FORWARD_DATA");
    QString history = env.dataFolder() + QStringLiteral("/USER_DATA/A001_x/1_roof");
    Folders()
    {
        TestEnv::loadUiText();
        QDir().mkpath(forward);
        QDir().mkpath(history);
    }
    // Writes `rec` as a read-out file and gives it back as the list loads it.
    QString writeReadOut(MeasRecord& rec) const { return WriteReadOutMeasFile(forward, rec, 1184); }
};

} // namespace

// The record keeps a different temperature in F9 (46.0); the moved file should carry only F8.
TEST(MovedMeasFile, IsTheLabelledHistoryLayoutWithTheTemperatureAloneAndKey616)
{
    TestEnv::loadUiText();
    MeasRecord rec = ReadOutRecord();
    rec.F[3] = QStringLiteral("East roof");
    rec.F[9] = QStringLiteral("46.0");
    rec.F[40] = QStringLiteral("3"); // a model the read-out labels with key 649
    const QByteArray bytes = MovedMeasFileBytes(rec);
    const QList<QByteArray> lines = Lines(bytes);
    // One fixed count for the labelled layout; a field line added or lost shows up here first.
    ASSERT_EQ(lines.size(), 168);
    EXPECT_EQ(lines[0], "VER,8.3");
    EXPECT_EQ(lines[4], AnsiCodec::encode(Global::UiText.value(603) + QStringLiteral(",East roof")));
    EXPECT_EQ(lines[8], AnsiCodec::encode(Global::UiText.value(607) + QStringLiteral(",45.5")));
    EXPECT_TRUE(lines[18].startsWith(AnsiCodec::encode(Global::UiText.value(616) + u',')));
    EXPECT_TRUE(bytes.endsWith("119,29.75,2.55\r\n"));

    // Read back as the history loads it.
    const MeasRecord back = ReadMeasFileBytes(bytes, MeasFileVariant::History);
    EXPECT_EQ(back.F[3], QStringLiteral("East roof"));
    EXPECT_EQ(back.F[8], QStringLiteral("45.5"));
    // F9 comes back as 45.5, not 46.0: the history layout has a single temperature, and it comes
    // from F8.
    EXPECT_EQ(back.F[9], QStringLiteral("45.5"));
}

// MovedMeasFileBytes takes the record by reference and writes the fill factor it decides into F43,
// so each case starts from a fresh record with F43 preset.
TEST(MovedMeasFile, VersionLineAndFillFactorByTheRecordsVersion)
{
    TestEnv::loadUiText();
    struct Case {
        const char* version;
        const char* voc;
        const char* verLine;
        const char* ff;
    } cases[] = {
        {"8.4", "40", "VER,8.4", "0.74"}, // kept as read
        {"8.3", "40", "VER,8.3", "0.74"},
        {"8.2", "40", "VER,8.3", "0.74"}, // below 8.3: the fixed version, F43 as read
        {"8.1", "40", "VER,8.3", "0.74"}, // below 8.2: computed, 250 / (40 x 8.5)
        {"8.1", "0", "VER,8.3", ""},      // no Voc: no fill factor
        {"", "50", "VER,8.3", "0.59"},    // a bare read-out file has no version
    };
    // Worked values: 250 / (40 × 8.5) = 250 / 340 ≈ 0.735, written 0.74; with Voc 50 it is 250 /
    // 425 ≈ 0.588, written 0.59; with Voc 0 F43 is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        MeasRecord rec = ReadOutRecord();
        rec.F[42] = QString::fromLatin1(c.version);
        rec.F[16] = QString::fromLatin1(c.voc);
        rec.F[43] = QStringLiteral("0.74");
        const QList<QByteArray> lines = Lines(MovedMeasFileBytes(rec));
        EXPECT_EQ(lines[0], c.verLine);
        EXPECT_EQ(lines[17], AnsiCodec::encode(Global::UiText.value(644) + u',' + QString::fromLatin1(c.ff)));
        EXPECT_EQ(rec.F[43], QString::fromLatin1(c.ff)); // stored into the record
    }
}

// A bare fixture is read as a read-out file, moved, and read back as history, so fields the bare
// format lacks must come through empty.
TEST(MovedMeasFile, ABareReadOutFileBecomesALabelledFileWithEmptyNewerFields)
{
    TestEnv::loadUiText();
    const QByteArray bare = Bytes(QStringLiteral(HX_FIXTURES "/forward/170101_090000_0001-01-01.csv"));
    ASSERT_FALSE(bare.isEmpty());
    MeasRecord rec = ReadMeasFileBytes(bare, MeasFileVariant::ReadOut);
    const QByteArray bytes = MovedMeasFileBytes(rec);
    EXPECT_TRUE(bytes.startsWith("VER,8.3\r\n"));
    const MeasRecord back = ReadMeasFileBytes(bytes, MeasFileVariant::History);
    // Fields 44 to 47 are the ones the bare file has no line for.
    for (int n = 44; n <= 47; ++n)
        EXPECT_TRUE(back.F[std::size_t(n)].isEmpty()) << n;
    EXPECT_EQ(back.F[0], rec.F[0]);
    EXPECT_EQ(back.F[15], rec.F[15]);
    EXPECT_EQ(back.IvPoints[119], rec.IvPoints[119]);
}

TEST(MeasDataAfterMove, DateOnLineTwoTotalsClearedOtherLinesKeepTheirBytes)
{
    // Encoded through AnsiCodec so the memo holds bytes beyond ASCII and a comma; the output must
    // keep them untouched, not re-encode or split them.
    const QByteArray sjisMemo = AnsiCodec::encode(QStringLiteral("屋根の memo, 2 lines"));
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"five lines", "Roof\r\n24/01/01\r\nSEL_OK,1\r\nSEL_OK,2\r\nSEL_OK,3\r\n",
         "Roof\r\n24/05/03\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"memo kept", "Roof\r\n24/01/01\r\nSEL_OK,1\r\nSEL_OK,2\r\nSEL_OK,3\r\nold\r\n\r\n\r\nx\r\n" + sjisMemo +
                          "\r\nsecond\r\n",
         "Roof\r\n24/05/03\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + sjisMemo + "\r\nsecond\r\n"},
        {"lone CR and no last line end", "Roof\r24/01/01\r\r\r\r\r\r\r\rmemo",
         "Roof\r\n24/05/03\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nmemo\r\n"},
        {"empty file", "", "\r\n24/05/03\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeasDataAfterMove(c.before, QStringLiteral("24/05/03")), c.after);
    }
}

// Exactly MaxMeasDataLines lines pass; one line more throws AppError number 9.
TEST(MeasDataAfterMove, MoreThan65536LinesAreRefusedBeforeAnythingMoves)
{
    QByteArray most;
    for (int i = 0; i < MaxMeasDataLines; ++i)
        most += "x\r\n";
    EXPECT_NO_THROW(CheckMeasDataLines(most));
    try {
        CheckMeasDataLines(most + "y\r\n");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 9);
    }
}

// The history name comes from F1, F2 and F0: 24/05/03 and 10:15:00 give
// 240503_101500_0012-03-01.csv.
TEST(MoveReadOutFile, WritesTheHistoryFileThenDeletesTheReadOutFile)
{
    Folders f;
    MeasRecord rec = ReadOutRecord();
    const QString source = f.writeReadOut(rec);
    MeasRecord listed = ReadMeasFile(source, MeasFileVariant::ReadOut);
    listed.F[3] = QStringLiteral("West"); // typed into the list
    // Drawing clips the curve in memory; the move still takes the record.
    listed.IvPoints[0][1] = QStringLiteral("0");

    EXPECT_EQ(MoveReadOutFile(listed, source, f.history), ReadOutMoveResult::Moved);
    EXPECT_FALSE(QFileInfo::exists(source));
    const QString target = f.history + QStringLiteral("/240503_101500_0012-03-01.csv");
    const MeasRecord back = ReadMeasFile(target, MeasFileVariant::History);
    EXPECT_EQ(back.F[3], QStringLiteral("West"));
    EXPECT_EQ(back.IvPoints[0][1], QStringLiteral("0"));
    // The file holds the record as passed in, edits included, not the bytes of the read-out file.
    EXPECT_EQ(Bytes(target), MovedMeasFileBytes(listed));

    // A file that went meanwhile is passed over.
    EXPECT_EQ(MoveReadOutFile(listed, source, f.history), ReadOutMoveResult::Missing);
    // An empty source path is also reported as Missing, not as an error.
    EXPECT_EQ(MoveReadOutFile(listed, QString(), f.history), ReadOutMoveResult::Missing);
}

// The number is read from its own line, so the comma survives the read-out read.
TEST(MoveReadOutFile, ANumberWithACommaFromAnOlderBareFileIsKeptWhole)
{
    // A bare read-out file holds the number on a line of its own, comma and
    // all; the labelled history file must not cut it there.
    Folders f;
    MeasRecord rec = ReadOutRecord(QStringLiteral("00,3-01-01"));
    const QString source = f.forward + QStringLiteral("/240503_101500_00,3-01-01.csv");
    Put(source, MeasFileBareBytes(rec));
    MeasRecord listed = ReadMeasFile(source, MeasFileVariant::ReadOut);
    ASSERT_EQ(listed.F[0], QStringLiteral("00,3-01-01"));

    EXPECT_EQ(MoveReadOutFile(listed, source, f.history), ReadOutMoveResult::Moved);
    const MeasRecord back =
        ReadMeasFile(f.history + QStringLiteral("/240503_101500_00,3-01-01.csv"), MeasFileVariant::History);
    // In the labelled file the comma becomes a full-width comma (U+FF0C), so it no longer cuts the
    // field.
    EXPECT_EQ(back.F[0], QStringLiteral("00\uFF0C3-01-01"));
    // The record passed to the move is changed too, so the list and the history agree.
    EXPECT_EQ(listed.F[0], back.F[0]);
}

// Kept means the source stays and the existing history file is not rewritten.
TEST(MoveReadOutFile, ADifferentMeasurementOfTheSameNameInTheHistoryIsNeverReplaced)
{
    Folders f;
    MeasRecord rec = ReadOutRecord();
    const QString source = f.writeReadOut(rec);
    const QString target = f.history + QStringLiteral("/240503_101500_0012-03-01.csv");

    // Another measurement that happens to have the same date, time and number.
    MeasRecord other = ReadOutRecord();
    other.F[15] = QStringLiteral("199");
    const QByteArray otherBytes = MovedMeasFileBytes(other);
    Put(target, otherBytes);
    MeasRecord listed = ReadMeasFile(source, MeasFileVariant::ReadOut);
    EXPECT_EQ(MoveReadOutFile(listed, source, f.history), ReadOutMoveResult::Kept);
    EXPECT_EQ(Bytes(target), otherBytes);
    EXPECT_TRUE(QFileInfo::exists(source));

    // The same measurement moved before (its labels in another language):
    // the read-out file goes, the history file stays as it is.
    TestEnv::loadUiText(QStringLiteral("Japanese"));
    MeasRecord same = ReadMeasFile(source, MeasFileVariant::ReadOut);
    const QByteArray sameBytes = MovedMeasFileBytes(same);
    Put(target, sameBytes);
    TestEnv::loadUiText();
    EXPECT_EQ(MoveReadOutFile(listed, source, f.history), ReadOutMoveResult::Moved);
    EXPECT_EQ(Bytes(target), sameBytes);
    EXPECT_FALSE(QFileInfo::exists(source));

    // A folder of that name.
    MeasRecord again = ReadOutRecord();
    const QString source2 = f.writeReadOut(again);
    // The file is swapped for a folder of the same name, which the move must also leave alone.
    QFile::remove(target);
    QDir().mkpath(target);
    MeasRecord listed2 = ReadMeasFile(source2, MeasFileVariant::ReadOut);
    EXPECT_EQ(MoveReadOutFile(listed2, source2, f.history), ReadOutMoveResult::Kept);
    EXPECT_TRUE(QFileInfo::exists(source2));
}

// The second case's content needs a record built first, so it is filled in after the array.
TEST(MoveReadOutFile, AReadOutFileThatNoLongerHoldsItsRecordStays)
{
    Folders f;
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"changed since the list was loaded", QByteArray()},
    };
    MeasRecord rec = ReadOutRecord();
    const QString source = f.writeReadOut(rec);
    MeasRecord listed = ReadMeasFile(source, MeasFileVariant::ReadOut);
    MeasRecord changed = ReadOutRecord();
    changed.F[15] = QStringLiteral("300");
    cases[1].content = MeasFileReadOutBytes(changed, 1184);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(source, c.content);
        // A fresh copy each time, since MoveReadOutFile can change the record it is given.
        MeasRecord r = listed;
        EXPECT_EQ(MoveReadOutFile(r, source, f.history), ReadOutMoveResult::Kept);
        EXPECT_EQ(Bytes(source), c.content);
        // Neither case may leave a file in the history folder.
        EXPECT_TRUE(QDir(f.history).entryList(QDir::Files).isEmpty());
    }
}

// true after a deletion, false for a missing file or an empty path; a real failure throws instead.
TEST(DeleteMeasFile, DeletesAFilePassesOverAMissingOneAndReportsAFailure)
{
    Folders f;
    MeasRecord rec = ReadOutRecord();
    const QString path = f.writeReadOut(rec);
    EXPECT_TRUE(DeleteMeasFile(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(DeleteMeasFile(path));
    EXPECT_FALSE(DeleteMeasFile(QString()));

    // A file in a folder that may not be written cannot be deleted.
    const QString locked = f.env.dataFolder() + QStringLiteral("/locked");
    Put(locked + QStringLiteral("/a.csv"), "x");
    // Removing a directory entry needs write permission on the folder, so read and execute alone
    // make the delete fail.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        DeleteMeasFile(locked + QStringLiteral("/a.csv"));
        // Root can delete regardless of permissions, so no throw is expected when running as root.
        if (::geteuid() != 0)
            ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // Error 70, and the message names the file.
        EXPECT_EQ(e.number, 70);
        EXPECT_TRUE(e.description.contains(QStringLiteral("a.csv")));
    }
    // Gives the owner write permission back so the folder and its file can be removed afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

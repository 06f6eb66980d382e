// The read-out with its backup copy under the write-fault harness: each
// step of its writes failed in turn, and a disk that fills up, over a
// FORWARD_DATA folder that already holds files (one of the same name); and
// what the user is told then: the classic error naming the file or folder.
#include "ForwardTestSupport.h"

#include "common/FileHelpers.h"
#include "support/ChildProcess.h"
#include "support/WriteFaults.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The file name the first record takes (its date, time and number).
const QString FirstName = QStringLiteral("240503_000001_0001-01-01.csv");

// A read-out of three records into a folder that holds files already (one
// of the first record's name).
Saver ReadOut(ForwardWindow& f)
{
    const QString forward = ForwardWindow::forwardFolder();
    return {"QtmForwordData (read-out with backup)", Global::DataFolder,
            [&f, forward] {
                QDir(forward).removeRecursively();
                QDir(ForwardWindow::backupRoot()).removeRecursively();
                QDir().mkpath(forward);
                QFile same(forward + u'/' + FirstName);
                ASSERT_TRUE(same.open(QIODevice::WriteOnly));
                same.write("an earlier read-out\r\n");
                same.close();
                QFile other(forward + QStringLiteral("/240101_101010_0009-09-09.csv"));
                ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                other.write("another measurement\r\n");
                other.close();
                f.sim().records = Records1184(3);
                Global::ClockOverride = [] { return TestNow(); };
            },
            [] { return QtmForwordData(); }};
}

} // namespace

TEST(ReadOutWriteFaults, QtmForwordData)
{
    ForwardWindow f;
    CheckWriteFaults(ReadOut(f));
    // The record names the file the test expects to replace.
    EXPECT_TRUE(QFile::exists(ForwardWindow::forwardFolder() + u'/' + FirstName));
}

// A read-out killed at any step of its writes leaves nothing that the next
// listing keeps or a backup takes.
TEST(ReadOutWriteFaults, KilledReadOut)
{
    ForwardWindow f;
    CheckKilledWrites(ReadOut(f));
}

// A disk that is full, or a file-size limit, stops the read-out with "61
// Disk full" naming the file it could not write (before, every failed file
// said "75 Path/File access error" and named nothing); the other failures
// of the write path name their file or folder too.
TEST(ReadOutWriteFaults, EachFailureNamesItsFileOrFolder)
{
    ForwardWindow f;
    const Saver readOut = ReadOut(f);
    const QString forward = ForwardWindow::forwardFolder() + u'/';
    const QString backup = ForwardWindow::backupFolder();
    using FileIoFaults::Step;
    const struct {
        const char* what;
        Step step;                        // a step of the write path failed in the test's process,
        std::optional<qint64> sizeLimit;  // or a file-size limit in a child process
        QString path;                     // the file or folder of the failure
        const char* error;
    } cases[] = {
        {"nothing more fits on the disk", Step::Write, 0, forward + FirstName, "61 Disk full"},
        {"a file of the read-out exceeds the file-size limit", Step::Write, 1000, forward + FirstName,
         "61 Disk full"},
        {"the disk fills up as a file is written", Step::Write, std::nullopt, forward + FirstName, "61 Disk full"},
        {"the disk turns out full as a file is flushed", Step::Flush, std::nullopt,
         backup + u'/' + FirstName, "61 Disk full"},
        {"a written file cannot be renamed into place", Step::Rename, std::nullopt, forward + FirstName,
         "57 Device I/O error"},
        {"the backup folder cannot be made", Step::Folder, std::nullopt, backup, "57 Device I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList boxes;
        if (c.sizeLimit) {
            readOut.arrange();
            f.dialogs().log.clear();
            const ChildResult r = RunInChild({c.sizeLimit, false}, [&](const auto& send) {
                readOut.run();
                send(f.boxes().join(u'\n').toUtf8());
                return 0;
            });
            ASSERT_TRUE(r.exited && r.exitCode == 0) << r.signal;
            boxes = QString::fromUtf8(r.output).split(u'\n');
        } else {
            const QString end = c.path.mid(Global::DataFolder.size());
            const int n = StepNumberOf(readOut, c.step, end);
            ASSERT_GT(n, 0) << end.toStdString();
            readOut.arrange();
            f.dialogs().log.clear();
            FileIoFaults::FailAt(n);
            EXPECT_FALSE(readOut.run());
            FileIoFaults::Reset();
            boxes = f.boxes();
        }
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes[0], QStringLiteral("QtmForwordData|ERROR No:%1: %2").arg(QLatin1String(c.error), c.path));
    }

    // Whatever file the disk fills up at, it is the one named.
    const WriteFaultSummary disk = RunOnFullDisk(readOut);
    ASSERT_FALSE(disk.reports.isEmpty());
    const QRegularExpression named(QStringLiteral("^ERROR No:61 Disk full: (%1|%2)/\\d{6}_\\d{6}_[0-9-]+\\.csv$")
                                       .arg(QRegularExpression::escape(ForwardWindow::forwardFolder()),
                                            QRegularExpression::escape(backup)));
    for (const QString& report : disk.reports)
        EXPECT_TRUE(named.match(report).hasMatch()) << report.toStdString();
}

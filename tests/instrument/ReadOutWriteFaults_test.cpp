// The read-out with its backup copy under the write-fault harness: each
// step of its writes failed in turn, and a disk that fills up, over a
// FORWARD_DATA folder that already holds files (one of the same name).
#include "ForwardTestSupport.h"

#include "common/FileHelpers.h"
#include "support/WriteFaults.h"

#include <QFile>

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

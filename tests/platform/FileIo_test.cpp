// The one write path: whole files or nothing, on every failing step, on a
// disk that fills up and in folders that may not be written; reads of
// plain files only, whole as the file is when read; and the classic
// numbers and names of the file-system errors.
#include "platform/AppError.h"
#include "platform/DiskBytes.h"
#include "platform/FileIo.h"
#include "platform/FolderReader.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileIo : public ::testing::Test {
  protected:
    void SetUp() override
    {
        base = env.root() + QStringLiteral("/io");
        QDir().mkpath(base);
    }
    // Clears the fault seam after every test, so a FailAt left armed by one test, or by an
    // assertion that ended it early, cannot fail a step in the next.
    void TearDown() override { FileIoFaults::Reset(); }

    static void put(const QString& path, const QByteArray& bytes)
    {
        // Setup content goes through QFile rather than the write path under test, and missing
        // parent folders are made first. The ASSERT_TRUE ends only put, not the calling test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be read compares as the text <missing>, so it never equals expected
    // content. Even an expected empty file is told apart from a lost one.
    static QByteArray get(const QString& path) { return ReadFileBytes(path).value_or("<missing>"); }
    // Hidden entries are listed too, so any leftover entry beside the target, hidden or not, makes
    // a comparison with the expected names fail.
    QStringList entries() const { return QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // The text of the AppError `body` throws ("" when none).
    static QString thrown(const std::function<void()>& body)
    {
        try {
            body();
        } catch (const AppError& e) {
            return QStringLiteral("ERROR No:%1 %2").arg(e.number).arg(e.description);
        }
        // Only AppError is caught, and any other exception leaves the test. A body that returns
        // normally gives the empty string, which callers read as nothing thrown.
        return QString();
    }

    TestEnv env;
    QString base;
};

} // namespace

TEST_F(FileIo, EveryFailingStepLeavesTheOldFileAndNoTemporaryFile)
{
    const QString path = base + QStringLiteral("/data.csv");
    const QByteArray fresh(100000, 'n');
    // FailAt(n) fails the n-th step counted from the arm. StepsTaken() equal to n shows nothing
    // ran after the failing step. The listing shows no partial file stayed beside data.csv.
    for (int n = 1; n <= 3; ++n) {
        put(path, "old bytes\r\n");
        FileIoFaults::FailAt(n);
        EXPECT_FALSE(WriteFileAtomic(path, fresh)) << n;
        EXPECT_EQ(FileIoFaults::StepsTaken(), n) << "a failed step ends the write";
        EXPECT_EQ(get(path), "old bytes\r\n") << n;
        EXPECT_EQ(entries(), QStringList{QStringLiteral("data.csv")}) << n;
        ASSERT_EQ(FileIoFaults::Steps().size(), n);
        EXPECT_TRUE(FileIoFaults::Steps().last().failed);
    }
    // FailAt(0) fails no step but still records each one. That is how the order write, flush,
    // rename and the bytes handed to the rename are checked.
    FileIoFaults::FailAt(0);
    EXPECT_TRUE(WriteFileAtomic(path, fresh));
    EXPECT_EQ(get(path), fresh);
    ASSERT_EQ(FileIoFaults::Steps().size(), 3);
    EXPECT_EQ(FileIoFaults::Steps()[0].step, FileIoFaults::Step::Write);
    EXPECT_EQ(FileIoFaults::Steps()[1].step, FileIoFaults::Step::Flush);
    EXPECT_EQ(FileIoFaults::Steps()[2].step, FileIoFaults::Step::Rename);
    EXPECT_EQ(FileIoFaults::Steps()[2].bytes, fresh);

    // The seam counts the writes after the failing one too, and fails none.
    FileIoFaults::FailAt(2);
    // Trace: save a takes step 1 (write) and fails at step 2 (flush). Save b then takes steps 3, 4
    // and 5, and none of them fail. So the count runs on across saves and only the armed number
    // fails.
    EXPECT_FALSE(WriteFileAtomic(path, "a"));
    EXPECT_TRUE(WriteFileAtomic(path, "b"));
    EXPECT_EQ(FileIoFaults::StepsTaken(), 5);
    // Reset empties the recorded steps as well as disarming the seam.
    FileIoFaults::Reset();
    EXPECT_TRUE(FileIoFaults::Steps().isEmpty());
    EXPECT_EQ(get(path), "b");
}

TEST_F(FileIo, AFullDiskIsReportedAndKeepsTheOldFile)
{
    // A file-size limit makes every write beyond it fail, as a disk that is
    // full: before the flush was checked, such a save renamed an empty file
    // over the old one and said it had succeeded.
    const QString path = base + QStringLiteral("/UserData.csv");
    // Cases: limit 0 refuses even 10 bytes, and 4097 bytes under a 4096 limit fail by one byte.
    // 4096 bytes fit the limit exactly. An empty body is written even under limit 0, since no byte
    // goes past it.
    const struct {
        qint64 limit;
        qsizetype size;
        bool written;
    } cases[] = {{0, 10, false}, {4096, 4097, false}, {4096, 100000, false}, {4096, 4096, true}, {0, 0, true}};
    for (const auto& c : cases) {
        put(path, "old\r\n");
        const QByteArray fresh(c.size, 'x');
        // The limit binds only this child. The child sends back the text of any AppError, and an
        // empty text means the save succeeded. Its exit code must be 0; if a signal ended it, the
        // signal number is printed.
        const ChildResult r = RunInChild({c.limit, false}, [&](const auto& send) {
            send(thrown([&] { WriteFileOrThrow(path, fresh); }).toUtf8());
            return 0;
        });
        ASSERT_TRUE(r.exited && r.exitCode == 0) << r.signal;
        const QString report = QString::fromUtf8(r.output);
        if (c.written) {
            EXPECT_EQ(report, QString()) << c.limit << " " << c.size;
            EXPECT_EQ(get(path), fresh);
        } else {
            // A failure is number 61 naming the target as given, and the old content stays. Either
            // way the folder holds only UserData.csv, so no temporary entry is left.
            EXPECT_EQ(report, QStringLiteral("ERROR No:61 Disk full: ") + path) << c.limit << " " << c.size;
            EXPECT_EQ(get(path), "old\r\n");
        }
        EXPECT_EQ(entries(), QStringList{QStringLiteral("UserData.csv")});
    }
}

TEST_F(FileIo, SystemErrorsGetTheirClassicNumbers)
{
    const struct {
        int error, number;
    } cases[] = {{EACCES, 70}, {EPERM, 70}, {EROFS, 70},  {ENOENT, 76}, {ENOTDIR, 76}, {ENOSPC, 61},
                 {EDQUOT, 61}, {EFBIG, 61}, {EEXIST, 58}, {EIO, 57},    {EISDIR, 75},  {0, 75}};
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorNumber(c.error), c.number) << c.error;
    // The path comes after the classic text, in the system's own form.
    EXPECT_EQ(FileSystemError(EACCES, QStringLiteral("/d/a.csv")).description,
              QStringLiteral("Permission denied: /d/a.csv"));
    // FileError takes a classic number directly rather than an errno, and keeps it as given.
    EXPECT_EQ(FileError(53, QStringLiteral("/d/b.csv")).number, 53);
}

TEST_F(FileIo, ErrorsNameTheFileOrFolder)
{
    put(base + QStringLiteral("/plain"), "p");
    put(base + QStringLiteral("/file.csv"), "f");
    // A folder with a file's name, so file operations meet a folder where they expect a file.
    QDir().mkpath(base + QStringLiteral("/folder.csv"));
    const QString missing = base + QStringLiteral("/missing");
    const struct {
        const char* what;
        std::function<void()> body;
        QString report;
    } cases[] = {
        {"write into a missing folder", [&] { WriteFileOrThrow(missing + QStringLiteral("/a.csv"), "x"); },
         QStringLiteral("ERROR No:76 Path not found: ") + missing},
        {"write over a folder", [&] { WriteFileOrThrow(base + QStringLiteral("/folder.csv"), "x"); },
         QStringLiteral("ERROR No:75 Path/File access error: ") + base + QStringLiteral("/folder.csv")},
        {"read a missing file", [&] { ReadFileOrThrow(base + QStringLiteral("/none.csv")); },
         QStringLiteral("ERROR No:53 File not found: ") + base + QStringLiteral("/none.csv")},
        {"read in a missing folder", [&] { ReadFileOrThrow(missing + QStringLiteral("/a.csv")); },
         QStringLiteral("ERROR No:76 Path not found: ") + missing + QStringLiteral("/a.csv")},
        {"read a folder", [&] { ReadFileOrThrow(base + QStringLiteral("/folder.csv")); },
         QStringLiteral("ERROR No:75 Path/File access error: ") + base + QStringLiteral("/folder.csv")},
        {"folder where a file is", [&] { MakeFolderOrThrow(base + QStringLiteral("/plain")); },
         QStringLiteral("ERROR No:58 File already exists: ") + base + QStringLiteral("/plain")},
        {"folder below a file", [&] { MakeFolderOrThrow(base + QStringLiteral("/plain/sub/deeper")); },
         QStringLiteral("ERROR No:76 Path not found: ") + base + QStringLiteral("/plain")},
        {"rename onto an existing entry",
         [&] { RenameOrThrow(base + QStringLiteral("/file.csv"), base + QStringLiteral("/plain")); },
         QStringLiteral("ERROR No:58 File already exists: ") + base + QStringLiteral("/plain")},
        {"rename a missing file", [&] { RenameOrThrow(base + QStringLiteral("/gone"), base + QStringLiteral("/x")); },
         QStringLiteral("ERROR No:53 File not found: ") + base + QStringLiteral("/gone")},
        {"rename into a missing folder",
         [&] { RenameOrThrow(base + QStringLiteral("/file.csv"), missing + QStringLiteral("/x")); },
         QStringLiteral("ERROR No:76 Path not found: ") + missing},
        {"copy a missing file", [&] { CopyFileOrThrow(base + QStringLiteral("/gone"), base + QStringLiteral("/c")); },
         QStringLiteral("ERROR No:53 File not found: ") + base + QStringLiteral("/gone")},
    };
    // The two misses name different paths: a write into a missing folder names that folder, while
    // a read names the whole file path. A folder asked for below plain is 76 naming plain, the
    // entry that stops it.
    for (const auto& c : cases)
        EXPECT_EQ(thrown(c.body), c.report) << c.what;
    // No case may make the missing folder on the way. The refused rename onto plain leaves
    // file.csv with its content.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(get(base + QStringLiteral("/file.csv")), "f");
}

TEST_F(FileIo, FoldersThatMayNotBeWrittenArePermissionDenied)
{
    // Run as an ordinary user: root may write anywhere. Before, a folder
    // that could not be made was reported as "76 Path not found".
    const QString ro = base + QStringLiteral("/readonly");
    put(ro + QStringLiteral("/kept.csv"), "kept");
    put(base + QStringLiteral("/rofile.csv"), "ro");
    QFile::setPermissions(base + QStringLiteral("/rofile.csv"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
    // readonly may be listed and entered but not written, and rofile.csv may only be read. base is
    // opened to everyone, so the refusal for rofile.csv comes from the file's own mode and not
    // from its folder.
    QFile::setPermissions(base, QFile::permissions(base) | QFileDevice::WriteOther | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    OpenPathToEveryone(base);
    // Making readonly/sub/deeper names readonly/sub, the first folder that could not be made, not
    // the deepest one asked for.
    const QStringList expected{
        QStringLiteral("ERROR No:70 Permission denied: ") + ro + QStringLiteral("/new.csv"),
        QStringLiteral("ERROR No:70 Permission denied: ") + ro + QStringLiteral("/kept.csv"),
        QStringLiteral("ERROR No:70 Permission denied: ") + ro + QStringLiteral("/sub"),
        QStringLiteral("ERROR No:70 Permission denied: ") + base + QStringLiteral("/rofile.csv"),
    };
    // No size limit; the child runs as an ordinary user, which the assertion below checks, since
    // root passes every mode.
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        const QStringList got{
            thrown([&] { WriteFileOrThrow(ro + QStringLiteral("/new.csv"), "x"); }),
            thrown([&] { WriteFileOrThrow(ro + QStringLiteral("/kept.csv"), "x"); }),
            thrown([&] { MakeFolderOrThrow(ro + QStringLiteral("/sub/deeper")); }),
            thrown([&] { WriteFileOrThrow(base + QStringLiteral("/rofile.csv"), "x"); }),
        };
        send(got.join(u'\n').toUtf8());
        return 0;
    });
    ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
    EXPECT_EQ(QString::fromUtf8(r.output).split(u'\n'), expected);
    // The refused saves leave both files as they were, and no temporary entry is left in readonly.
    EXPECT_EQ(get(ro + QStringLiteral("/kept.csv")), "kept");
    EXPECT_EQ(get(base + QStringLiteral("/rofile.csv")), "ro");
    EXPECT_EQ(QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.csv")});
}

TEST_F(FileIo, WhatMayNotBeReadIsToldFromWhatIsGone)
{
    // Run as an ordinary user: root may read anything. Before, a file in a
    // folder that may not be entered was "53 File not found".
    const QString locked = base + QStringLiteral("/locked");
    const QString open = base + QStringLiteral("/open");
    put(locked + QStringLiteral("/a.csv"), "a");
    put(open + QStringLiteral("/b.csv"), "b");
    OpenPathToEveryone(open);
    // locked gets mode 0, so it can be neither listed nor entered, while open stays reachable for
    // the child.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Expected, in order: a file in locked is 70, a missing file in open is 53, and a file in a
    // missing folder is 76. As folders, locked is 70, open is 0 (no failure), a missing one is 76
    // and a file is 75.
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        const QStringList got{
            thrown([&] { ReadFileOrThrow(locked + QStringLiteral("/a.csv")); }),
            QString::number(ReadFailureNumber(locked + QStringLiteral("/a.csv"))),
            QString::number(ReadFailureNumber(open + QStringLiteral("/gone.csv"))),
            QString::number(ReadFailureNumber(open + QStringLiteral("/gone/b.csv"))),
            QString::number(FolderReadFailure(locked)),
            QString::number(FolderReadFailure(open)),
            QString::number(FolderReadFailure(open + QStringLiteral("/gone"))),
            QString::number(FolderReadFailure(open + QStringLiteral("/b.csv"))),
        };
        send(got.join(u'\n').toUtf8());
        return 0;
    });
    // locked is restored before the assertion, so it can be entered again even when the assertion
    // below ends the test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
    EXPECT_EQ(QString::fromUtf8(r.output).split(u'\n'),
              (QStringList{QStringLiteral("ERROR No:70 Permission denied: ") + locked + QStringLiteral("/a.csv"),
                           "70", "53", "76", "70", "0", "76", "75"}));
}

TEST_F(FileIo, WhatIsNoPlainFileIsRefusedBeforeAReadCouldWaitOnIt)
{
    // A pipe that nothing writes into (a read of it waits for ever), and a
    // link to a device that never ends (a read of it fills the memory).
    const QString pipePath = base + QStringLiteral("/MeasData.csv");
    const NamedPipe pipe(pipePath);
    const QString device = base + QStringLiteral("/CheckMemory.csv");
    // Following this link reads a device without end, so the refusal has to go by the kind of file
    // before any read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // A socket (which no open reaches) and a folder in a file's place.
    const QString socket = base + QStringLiteral("/MakerData.csv");
    ASSERT_EQ(::mknod(QFile::encodeName(socket).constData(), S_IFSOCK | 0644, 0), 0);
    const QString folder = base + QStringLiteral("/UserData.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copied = base + QStringLiteral("/copied.csv");
    // Every reader and the copy refuse each of the four with 75. The thrown forms name the path,
    // except ReadWholeFileOrThrow, whose text has none. The failed copy must not create its
    // destination.
    for (const QString& path : {pipePath, device, socket, folder}) {
        SCOPED_TRACE(path.toStdString());
        const QString error = QStringLiteral("ERROR No:75 Path/File access error: ") + path;
        EXPECT_EQ(ReadFileBytes(path), std::nullopt);
        EXPECT_EQ(ReadLines(path), std::nullopt);
        EXPECT_EQ(thrown([&] { ReadFileOrThrow(path); }), error);
        EXPECT_EQ(thrown([&] { ReadWholeFileOrThrow(path); }),
                  QStringLiteral("ERROR No:75 Path/File access error"));
        EXPECT_EQ(ReadFailureNumber(path), 75);
        EXPECT_EQ(thrown([&] { CopyFileOrThrow(path, copied); }), error);
        EXPECT_FALSE(QFileInfo::exists(copied));
        const QString name = QFileInfo(path).fileName();
        // FolderReader reaches the same names relative to base: read gives no bytes, and
        // readAtMost reports Failed, not TooLarge, even for the device.
        EXPECT_EQ(FolderReader(base).read(name), std::nullopt);
        QByteArray bytes;
        EXPECT_EQ(FolderReader(base).readAtMost(name, 100, bytes), FolderReader::ReadOutcome::Failed);
    }
    // A copy of the tree passes over the pipe and the socket (the link is
    // passed over as a link) and names them; the folder is a folder of the
    // tree.
    QStringList failed;
    // Copies base into a folder outside it. The callback gathers any error, and passedOver gathers
    // the names skipped. The folder named UserData.csv is copied as a folder, so it is not among
    // them.
    const TreeCopy tree = CopyTreePlainly(base, env.root() + QStringLiteral("/set"),
                                          [&](const AppError& e) { failed << e.description; }, {});
    EXPECT_EQ(failed, QStringList());
    QStringList passedOver = tree.passedOver;
    passedOver.sort();
    EXPECT_EQ(passedOver, (QStringList{QStringLiteral("CheckMemory.csv"), QStringLiteral("MakerData.csv"),
                                       QStringLiteral("MeasData.csv")}));
    EXPECT_FALSE(pipe.waited());
    EXPECT_TRUE(pipe.stillThere());
}

namespace {

// Bytes that tell where a cut or a repeat fell.
QByteArray Counted(int size)
{
    // Every byte is set by the loop, so the array need not be zeroed first. Trace: byte 4096 holds
    // 4096 % 251 = 80, while the first block read again there would put 0. A cut shortens the
    // array, so neither fault can compare equal.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace

TEST_F(FileIo, EveryReaderReadsAFileWholeWhateverItsSize)
{
    // Around the sizes where a read fills its room: the first read, a
    // reader's growing room and a copy's buffer.
    const QString path = base + QStringLiteral("/MeasData.csv");
    const QString copied = base + QStringLiteral("/copied.csv");
    // Each power of two is tried with its neighbours. A loop that stops when a read exactly fills
    // its buffer, or reads one block too many, is caught at one of them.
    for (const int size : {0, 1, 4095, 4096, 4097, 16384, 16385, 65535, 65536, 65537, 131072, 200001}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = Counted(size);
        put(path, bytes);
        EXPECT_EQ(ReadFileBytes(path), bytes);
        EXPECT_EQ(ReadFileOrThrow(path), bytes);
        EXPECT_EQ(FolderReader(base).read(QStringLiteral("MeasData.csv")), bytes);
        // read starts as left, so a reader that appended instead of replacing, or left old bytes
        // behind, would not match.
        QByteArray read("left");
        EXPECT_EQ(FolderReader(base).readAtMost(QStringLiteral("MeasData.csv"), size, read),
                  FolderReader::ReadOutcome::Read);
        EXPECT_EQ(read, bytes);
        // A limit one byte under the size must give TooLarge and an emptied buffer. Size 0 is
        // skipped, since its limit would be -1.
        if (size > 0) {
            EXPECT_EQ(FolderReader(base).readAtMost(QStringLiteral("MeasData.csv"), size - 1, read),
                      FolderReader::ReadOutcome::TooLarge);
            EXPECT_TRUE(read.isEmpty());
        }
        CopyFileOrThrow(path, copied);
        EXPECT_EQ(get(copied), bytes);
    }
}

TEST_F(FileIo, AFileChangedBetweenTheOpenAndTheReadIsReadAsItIsThen)
{
    // The open's status sizes the read. Another writer lengthening or
    // cutting the file before the read (it keeps its descriptor) neither
    // cuts what is read nor keeps what is gone.
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    // The size from the open is passed in, but what is read is the file as it is at the read. The
    // limit applies to that: 50 bytes grown to 100 under limit 100 are read, while 101 are
    // TooLarge. none, the largest qint64, is no limit in practice.
    const struct {
        const char* what;
        int before;
        int after;
        qint64 limit;
        PlainFileRead outcome;
    } cases[] = {
        {"unchanged", 1000, 1000, none, PlainFileRead::Read},
        {"one byte longer", 1000, 1001, none, PlainFileRead::Read},
        {"much longer", 1000, 300000, none, PlainFileRead::Read},
        {"shorter", 1000, 10, none, PlainFileRead::Read},
        {"emptied", 1000, 0, none, PlainFileRead::Read},
        {"empty before", 0, 5000, none, PlainFileRead::Read},
        {"longer, up to the limit", 50, 100, 100, PlainFileRead::Read},
        {"longer, past the limit", 50, 101, 100, PlainFileRead::TooLarge},
        {"much longer, past the limit", 50, 300000, 100000, PlainFileRead::TooLarge},
    };
    const QString path = base + QStringLiteral("/MeasData.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(path, Counted(c.before));
        struct stat st {};
        const int fd = OpenPlainFileAt(AT_FDCWD, QFile::encodeName(path), &st);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(st.st_size, c.before);
        // put reopens the same path with truncation, rewriting the same file, so the descriptor
        // already open sees the new length and bytes.
        put(path, Counted(c.after));
        QByteArray bytes("left");
        EXPECT_EQ(ReadWholePlainFile(fd, qint64(st.st_size), c.limit, bytes), c.outcome);
        ::close(fd);
        // On TooLarge the buffer must be empty, not holding left or a partial read.
        EXPECT_EQ(bytes, c.outcome == PlainFileRead::Read ? Counted(c.after) : QByteArray());
    }
}

TEST_F(FileIo, FoldersAndRenamesAreStepsOfTheSeam)
{
    const QString deep = base + QStringLiteral("/a/b/c");
    // Each missing folder is one step. With FailAt(2), a is made, and the step making a/b fails,
    // reported as 57 naming a/b; c is never tried.
    FileIoFaults::FailAt(2);
    EXPECT_EQ(thrown([&] { MakeFolderOrThrow(deep); }),
              QStringLiteral("ERROR No:57 Device I/O error: ") + base + QStringLiteral("/a/b"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a")).isDir());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/a/b")));

    FileIoFaults::FailAt(0);
    // FailAt restarts the count. With a trailing slash the remaining b and c are made in two
    // steps. The next call finds c there and takes none, so the count stays 2.
    MakeFolderOrThrow(deep + u'/');
    MakeFolderOrThrow(deep); // there already: no step
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(FileIoFaults::StepsTaken(), 2);

    put(base + QStringLiteral("/from.csv"), "f");
    // A failed move leaves the source in place. The successful one is recorded as a single Move
    // step whose other path is the destination.
    FileIoFaults::FailAt(1);
    EXPECT_FALSE(thrown([&] { RenameOrThrow(base + QStringLiteral("/from.csv"), base + QStringLiteral("/to.csv")); })
                     .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/from.csv")));
    FileIoFaults::FailAt(0);
    RenameOrThrow(base + QStringLiteral("/from.csv"), base + QStringLiteral("/to.csv"));
    EXPECT_EQ(get(base + QStringLiteral("/to.csv")), "f");
    ASSERT_EQ(FileIoFaults::Steps().size(), 1);
    EXPECT_EQ(FileIoFaults::Steps()[0].step, FileIoFaults::Step::Move);
    EXPECT_EQ(FileIoFaults::Steps()[0].other, base + QStringLiteral("/to.csv"));
}

TEST_F(FileIo, ACopyIsWholeAndKeepsTimeAndMode)
{
    const QString src = base + QStringLiteral("/src.jpg");
    const QString dst = base + QStringLiteral("/dst.jpg");
    const QByteArray content(200000, 'c');
    put(src, content);
    // The source gets a fixed modification time and a mode of its own, both to be found again on
    // the copy.
    const QDateTime then = QDateTime::fromSecsSinceEpoch(1500000000);
    QFile s(src);
    ASSERT_TRUE(s.open(QIODevice::ReadWrite));
    ASSERT_TRUE(s.setFileTime(then, QFileDevice::FileModificationTime));
    s.close();
    QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    // Failing each of the three steps of a copy in turn leaves the old destination content.
    for (int n = 1; n <= 3; ++n) {
        put(dst, "old");
        FileIoFaults::FailAt(n);
        EXPECT_FALSE(thrown([&] { CopyFileOrThrow(src, dst); }).isEmpty()) << n;
        EXPECT_EQ(get(dst), "old") << n;
    }
    FileIoFaults::FailAt(0);
    CopyFileOrThrow(src, dst);
    EXPECT_EQ(get(dst), content);
    EXPECT_EQ(QFileInfo(dst).lastModified(), then);
    // The mask keeps Qt's user, group and other flags and drops the owner flags at 0x1000 and
    // above.
    EXPECT_EQ(QFile::permissions(dst) & 0x0fff, QFile::permissions(src) & 0x0fff);
    EXPECT_EQ(FileIoFaults::StepsTaken(), 3);
    // Only the two files remain, so no failed attempt left an entry behind.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("dst.jpg"), QStringLiteral("src.jpg")}));
}

TEST_F(FileIo, ARemovalIsAStepOfTheSeamAndNamesAMissingFile)
{
    const QString file = base + QStringLiteral("/gone.csv");
    put(file, "x");
    // A failing Remove step keeps the file. After the real removal, removing it again is 53 and
    // removing a folder is 75. Neither takes a step: the count after FailAt(0) is only the
    // successful removal.
    FileIoFaults::FailAt(1);
    EXPECT_TRUE(thrown([&] { RemoveFileOrThrow(file); }).startsWith(QStringLiteral("ERROR No:")));
    EXPECT_EQ(get(file), "x");
    ASSERT_EQ(FileIoFaults::Steps().size(), 1);
    EXPECT_EQ(FileIoFaults::Steps()[0].step, FileIoFaults::Step::Remove);
    FileIoFaults::FailAt(0);
    RemoveFileOrThrow(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(thrown([&] { RemoveFileOrThrow(file); }), QStringLiteral("ERROR No:53 File not found: ") + file);
    EXPECT_TRUE(thrown([&] { RemoveFileOrThrow(base); }).startsWith(QStringLiteral("ERROR No:75 ")));
    EXPECT_EQ(FileIoFaults::StepsTaken(), 1);
}

TEST_F(FileIo, SameFileFollowsTheFileNotTheSpelling)
{
    const QString a = base + QStringLiteral("/a.csv");
    const QString b = base + QStringLiteral("/b.csv");
    put(a, "a");
    put(b, "a");
    EXPECT_TRUE(SameFile(a, a));
    // The path through .. names the same file by another spelling, and the link resolves to it. b
    // has the same bytes but is another file, and a missing path is never the same file.
    EXPECT_TRUE(SameFile(a, base + QStringLiteral("/../io/a.csv")));
    EXPECT_FALSE(SameFile(a, b));
    ASSERT_TRUE(QFile::link(a, base + QStringLiteral("/link.csv")));
    EXPECT_TRUE(SameFile(a, base + QStringLiteral("/link.csv")));
    EXPECT_FALSE(SameFile(a, base + QStringLiteral("/missing.csv")));
}

// Below the data folder nothing is written through a link that leads out
// of its working folder: a linked customer folder, a linked picture folder
// or a linked data file is refused before anything changes. A working
// folder that is itself a link (kept on another disk), a link that stays
// inside, and paths outside the data folder are written as ever.
TEST_F(FileIo, NothingBelowTheDataFolderIsWrittenThroughALinkLeadingOut)
{
    // Under USER_DATA the test builds a real customer folder holding a linked Pictures folder and
    // a linked UserData.csv, plus a linked customer folder. Every link leads to elsewhere, outside
    // the data folder.
    const QString data = env.dataFolder();
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    put(elsewhere + QStringLiteral("/UserData.csv"), "theirs");
    put(elsewhere + QStringLiteral("/photo.jpg"), "photo");
    QDir().mkpath(data + QStringLiteral("/USER_DATA/A001_Real/1_Roof"));
    const QString users = data + QStringLiteral("/USER_DATA");
    ASSERT_TRUE(QFile::link(elsewhere, users + QStringLiteral("/L001_Linked")));
    ASSERT_TRUE(QFile::link(elsewhere, users + QStringLiteral("/A001_Real/1_Roof/Pictures")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/UserData.csv"), users + QStringLiteral("/A001_Real/UserData.csv")));
    put(users + QStringLiteral("/A001_Real/MakerData.csv"), "mine");

    const QString linked = users + QStringLiteral("/L001_Linked");
    const QString pictures = users + QStringLiteral("/A001_Real/1_Roof/Pictures");
    const struct {
        const char* what;
        std::function<void()> body;
        QString named;
    } refused[] = {
        {"write into a linked folder", [&] { WriteFileOrThrow(linked + "/MakerData.csv", "x"); }, linked + "/MakerData.csv"},
        {"new file in a linked picture folder", [&] { WriteNewFileOrThrow(pictures + "/site.jpg", "x"); },
         pictures + "/site.jpg"},
        {"write over a linked data file", [&] { WriteFileOrThrow(users + "/A001_Real/UserData.csv", "x"); },
         users + "/A001_Real/UserData.csv"},
        {"copy into a linked folder", [&] { CopyFileOrThrow(users + "/A001_Real/MakerData.csv", linked + "/c.csv"); },
         linked + "/c.csv"},
        {"folder made in a linked folder", [&] { MakeFolderOrThrow(linked + "/1_New"); }, linked + "/1_New"},
        {"rename inside a linked folder", [&] { RenameOrThrow(linked + "/photo.jpg", linked + "/p.jpg"); },
         linked + "/photo.jpg"},
        {"rename into a linked folder",
         [&] { RenameOrThrow(users + "/A001_Real/MakerData.csv", pictures + "/MakerData.csv"); },
         pictures + "/MakerData.csv"},
        {"removal in a linked folder", [&] { RemoveFileOrThrow(linked + "/photo.jpg"); }, linked + "/photo.jpg"},
    };
    // Each refusal is 70 naming the path asked for: the source for a rename inside a linked
    // folder, the destination for a rename into one. elsewhere must keep both entries and their
    // content after every case.
    for (const auto& k : refused) {
        EXPECT_EQ(thrown(k.body), "ERROR No:70 Permission denied: " + k.named) << k.what;
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"photo.jpg", "UserData.csv"}))
            << k.what;
        EXPECT_EQ(get(elsewhere + "/UserData.csv"), "theirs") << k.what;
    }
    // The forms that do not throw refuse too: WriteFileAtomic returns false, and RemoveEmptyFolder
    // returns false and leaves the folder in elsewhere.
    EXPECT_FALSE(WriteFileAtomic(linked + "/MakerData.csv", "x"));
    QDir().mkpath(elsewhere + QStringLiteral("/empty"));
    EXPECT_FALSE(RemoveEmptyFolder(linked + "/empty"));
    EXPECT_TRUE(QFileInfo(elsewhere + "/empty").isDir());
    // MakerData.csv, the source of the refused copy and rename, stays with its content.
    EXPECT_EQ(get(users + "/A001_Real/MakerData.csv"), "mine");

    // The link itself is the data folder's own: it may be renamed or removed.
    RenameOrThrow(linked, users + QStringLiteral("/L002_Linked"));
    // Removing the renamed link removes only the link: the photo it led to is still there.
    RemoveFileOrThrow(users + QStringLiteral("/L002_Linked"));
    EXPECT_EQ(get(elsewhere + "/photo.jpg"), "photo");

    // A working folder kept on another disk is written into; so is a link
    // that stays inside its working folder, and any place outside the data
    // folder.
    const QString disk = env.root() + QStringLiteral("/disk/MODULE_DATA");
    QDir().mkpath(disk + QStringLiteral("/Maker"));
    // MODULE_DATA itself is a link to another folder, and writing through it is allowed.
    ASSERT_TRUE(QFile::link(disk, data + QStringLiteral("/MODULE_DATA")));
    WriteFileOrThrow(data + QStringLiteral("/MODULE_DATA/Maker/m.dat"), "model");
    EXPECT_EQ(get(disk + QStringLiteral("/Maker/m.dat")), "model");
    // A001_Alias leads back inside USER_DATA, so writing through it changes A001_Real's own file.
    ASSERT_TRUE(QFile::link(users + QStringLiteral("/A001_Real"), users + QStringLiteral("/A001_Alias")));
    WriteFileOrThrow(users + QStringLiteral("/A001_Alias/MakerData.csv"), "again");
    EXPECT_EQ(get(users + "/A001_Real/MakerData.csv"), "again");
    // Outside the data folder, elsewhere's file is written as usual.
    WriteFileOrThrow(elsewhere + QStringLiteral("/UserData.csv"), "outside");
    EXPECT_EQ(get(elsewhere + "/UserData.csv"), "outside");
}

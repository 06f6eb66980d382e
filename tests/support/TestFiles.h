#pragma once
// Writing and reading a fixture file directly, beside the program's own
// write path, so a test can set up and check files on its own terms.
#include "platform/AnsiCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// How a data folder spells its names on disk: UTF-8, or code page 932
// bytes (a data folder copied from Windows).
enum class Spelling { Utf8, CodePage932 };

// The bytes of the name `name` spelled `s`.
inline QByteArray SpelledName(const QString& name, Spelling s)
{
    return s == Spelling::Utf8 ? name.toUtf8() : AnsiCodec::encode(name);
}

// A path below a root ("/" between names), each name spelled `s`.
inline QByteArray SpelledPath(const QString& relative, Spelling s)
{
    QList<QByteArray> names;
    for (const QString& name : relative.split(u'/'))
        names << SpelledName(name, s);
    return names.join('/');
}

// A small real picture of `w` by `h` pixels in one colour, as PNG bytes.
inline QByteArray PictureBytes(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Writes `bytes` to `path`, making its folders first.
inline void PutTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Writes `bytes` to the file `names` (names on disk, whatever bytes they
// hold) below the existing folder `root`, making the folders on its way.
// For names Qt's file classes cannot reach (code page 932 bytes).
inline void PutRawTestFile(const QByteArray& root, const QList<QByteArray>& names, const QByteArray& bytes)
{
    QByteArray path = root;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        path += '/' + names[i];
        ::mkdir(path.constData(), 0755);
    }
    path += '/' + names.last();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// The bytes of `path`, or "<missing>" when it cannot be read.
inline QByteArray TestFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below the folder `root` (bytes on disk) by its bytes, whatever
// they are: relative name -> content, "<folder>" for a folder, "<no file>"
// for a pipe or anything else that is neither file nor folder. For folders
// whose names Qt's file classes cannot reach (code page 932 bytes).
inline void RawTestTree(const QByteArray& root, const QByteArray& prefix, QMap<QByteArray, QByteArray>& out)
{
    DIR* dir = ::opendir(root.constData());
    ASSERT_NE(dir, nullptr) << root.constData();
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = root + '/' + name;
        struct stat st;
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            out.insert(prefix + name, "<folder>");
            RawTestTree(path, prefix + name + '/', out);
        } else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            out.insert(prefix + name, "<no file>"); // a pipe, a device: never read
        } else {
            QByteArray bytes;
            const int fd = ::open(path.constData(), O_RDONLY);
            char buf[4096];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
                bytes.append(buf, n);
            ::close(fd);
            out.insert(prefix + name, bytes);
        }
    }
    ::closedir(dir);
}

inline QMap<QByteArray, QByteArray> RawTestTree(const QString& root)
{
    QMap<QByteArray, QByteArray> out;
    RawTestTree(QFile::encodeName(root), QByteArray(), out);
    return out;
}

// A named pipe (FIFO) made at `path`, as another program may leave one under
// a data file's name; nothing ever writes into it. A read that waited on it
// would wait for ever: after a generous bound, a writer lets any reader that
// has it open go (it opens it and closes it again), and waited() tells, so
// that such a test fails instead of hanging the run. The pipe stays when
// this goes.
class NamedPipe {
  public:
    explicit NamedPipe(const QString& path, int seconds = 30) : raw(QFile::encodeName(path))
    {
        QFile::remove(path);
        made = ::mkfifo(raw.constData(), 0644) == 0;
        EXPECT_TRUE(made) << "no pipe at " << raw.constData();
        watch = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            if (stop.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopped; }))
                return;
            while (!stopped) {
                lock.unlock();
                // Opens only while a reader has the pipe open.
                const int fd = ::open(raw.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                lock.lock();
                waitedOn = waitedOn || fd >= 0;
                stop.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped; });
            }
        });
    }
    ~NamedPipe()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        stop.notify_all();
        watch.join();
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // Something read the pipe and waited on it until let go.
    bool waited() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return waitedOn;
    }
    // It is still the pipe made, not replaced by anything written there.
    bool stillThere() const
    {
        struct stat st;
        return made && ::lstat(raw.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

  private:
    QByteArray raw;
    bool made = false;
    mutable std::mutex mutex;
    std::condition_variable stop;
    bool stopped = false;
    bool waitedOn = false;
    std::thread watch;
};

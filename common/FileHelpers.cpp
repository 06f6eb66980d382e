#include "common/FileHelpers.h"

#include "common/AppGlobals.h"
#include "common/FrmMessWindow.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/EndProgram.h"
#include "platform/FileIo.h"
#include "platform/NumText.h"
#include "platform/TextOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

// Paths this long are never looked up: the program keeps full paths below it.
constexpr qsizetype kMaxPath = 256;

bool tooLongOrEmpty(const QString& path)
{
    return path.isEmpty() || path.size() >= kMaxPath;
}

QString chopOneSlash(const QString& path)
{
    QString p = path;
    if (p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// A NUL cannot be part of a name on this system: the classic "bad file name".
void checkName(const QString& path)
{
    if (path.contains(QChar(0)))
        throw AppError(52);
}

bool isRoot(const QString& path)
{
    return RealPath(path) == u"/";
}

QString two(int v)
{
    return NumText::Format(v, QStringLiteral("00"));
}

// One count of the line counter; throws AppError 70 when the file exists but
// cannot be read.
std::int32_t countLineFeeds(const QString& path)
{
    if (path.isEmpty())
        throw AppError(52);
    checkName(path);
    // Counting needs no write access: the file is only read. A read that
    // fails half-way is a file in use, as one that cannot be opened.
    QByteArray bytes;
    try {
        bytes = ReadWholeFileOrThrow(path);
    } catch (const AppError& e) {
        if (e.number == 57)
            throw AppError(70);
        throw;
    }
    const std::int64_t feeds = bytes.count('\n');
    if (feeds >= 0x7FFFFFFF)
        throw AppError(6);
    return std::int32_t(feeds + 1);
}

} // namespace

QString FileCheck(const QString& path)
{
    QString result;
    try {
        if (tooLongOrEmpty(path))
            return QString();
        checkName(path);
        const QString name = PathFileName(path);
        // Hidden files are dot-files here; like a missing file they give no name.
        if (!name.startsWith(u'.') && KindOf(path) == DiskKind::File)
            result = name;
    } catch (const AppError& e) {
        if (e.number != 52)
            ShowErrorReport(QStringLiteral("FileCheck"), e);
        return QString();
    }
    return result;
}

QString FolderCheck(const QString& path)
{
    QString result;
    try {
        if (tooLongOrEmpty(path))
            return QString();
        checkName(path);
        QString p = path;
        if (!p.endsWith(u'/'))
            p += u'/';
        if (KindOf(p) == DiskKind::Folder) {
            const QString clean = CleanPath(p);
            result = PathFileName(clean);
            if (result.isEmpty())
                result = clean; // the root folder names itself
        }
    } catch (const AppError& e) {
        if (e.number != 52)
            ShowErrorReport(QStringLiteral("FileCheck"), e);
        return QString();
    }
    return result;
}

bool MakeFolder(const QString& path)
{
    // A path too long to be looked up is not created either, so that a False
    // answer never leaves folders behind.
    if (tooLongOrEmpty(path) || path.contains(QChar(0)))
        return false;
    MakeFolderPath(path);
    return !FolderCheck(path).isEmpty();
}

int DlFol(const QString& path)
{
    try {
        checkName(path);
        const QString p = chopOneSlash(path);
        // An emptied path would name the root; never delete that, however the
        // path is written ("//", "/tmp/..", ...).
        if (p.isEmpty())
            throw AppError(76);
        if (KindOf(p) != DiskKind::Folder || IsLink(p) || isRoot(p))
            throw FileError(76, p);
        RemoveTreeOrThrow(p);
        return 0;
    } catch (...) {
        const AppError e = ToAppError(std::current_exception());
        ShowErrorReport(QStringLiteral("DlFol"), e);
        return e.number;
    }
}

QString SetFolderAside(const QString& path)
{
    try {
        return SetAsideForDeletionOrThrow(chopOneSlash(path));
    } catch (...) {
        ShowErrorReport(QStringLiteral("DlFol"), ToAppError(std::current_exception()));
        return QString();
    }
}

bool PathIsInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // Each side by its real place, so that a link on the way is seen.
    const QString to = AppPaths::resolvedPath(path);
    const QString root = AppPaths::resolvedPath(folder);
    return to == root || to.startsWith(root == u"/" ? root : root + u'/');
}

bool FolCopy(const QString& source, const QString& destination, bool overwrite)
{
    return CopyFolderTree(source, destination, overwrite ? ExistingFiles::Replace : ExistingFiles::Refuse);
}

bool CopyFolderTree(const QString& source, const QString& destination, ExistingFiles mode,
                    const CopyPassOver& passOver, QStringList* twins)
{
    QStringList leftOut;
    const bool copied = Guarded(QStringLiteral("FolCopy"), [&] {
        checkName(source);
        checkName(destination);
        const QString src = chopOneSlash(source);
        const QString dst = chopOneSlash(destination);
        if (src.isEmpty() || dst.isEmpty())
            throw AppError(76);
        if (KindOf(src) != DiskKind::Folder)
            throw FileError(76, src);
        // Copying a folder into itself would never end. The destination is
        // compared by its real place, so that a link on its way is seen.
        if (PathIsInside(dst, src))
            throw AppError(5);
        const QString parent = PathFolder(AbsolutePath(dst));
        if (KindOf(parent) != DiskKind::Folder)
            throw FileError(76, parent);
        // A large tree takes a while: the windows repaint meanwhile when
        // the copy is long work (a backup, an import).
        const std::function<void()> pump = [] { LongWork::Pump(); };
        CopyTreeOrThrow(src, dst, mode, passOver, pump, &leftOut);
    });
    if (twins)
        *twins << leftOut;
    return copied && leftOut.isEmpty();
}

TreeCopy CopyTreePlainly(const QString& source, const QString& destination)
{
    // The first failure is reported; the copy goes on, and counts the rest.
    bool reported = false;
    return CopyTreePlainly(
        source, destination,
        [&](const AppError& e) {
            if (!reported)
                ShowErrorReport(QStringLiteral("FolCopy"), e);
            reported = true;
        },
        [] { LongWork::Pump(); });
}

bool WildcardMatch(const QString& name, const QString& pattern)
{
    // The width of the character at `i` (a surrogate pair is one character).
    const auto width = [](const QString& s, qsizetype i) {
        return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto same = [&](qsizetype n, qsizetype p) {
        const qsizetype w = width(name, n);
        return w == width(pattern, p) &&
               CompareCaseBlind(QStringView(name).mid(n, w), QStringView(pattern).mid(p, w)) == 0;
    };
    // One point to come back to after a "*" is enough.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] != u'*' && (pattern[p] == u'?' || same(n, p))) {
            const bool any = pattern[p] == u'?';
            p += any ? 1 : width(pattern, p);
            n += width(name, n);
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += width(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList ListFolderNames(const QString& folder, ListedKind kind, const QString& pattern, bool report,
                            ListedOrder order)
{
    FolderListing listing = ListFolder(folder);
    QStringList names;
    for (const DiskEntry& e : listing.entries) {
        // Hidden entries (dot-names) are in no list.
        if (!e.shown || e.name.startsWith(u'.') || (!pattern.isEmpty() && !WildcardMatch(e.name, pattern)))
            continue;
        if (kind == ListedKind::FilesOrLinks) {
            if (e.isFile())
                names << e.name;
            continue;
        }
        // A link to what the list is of is named for the caller to report.
        const DiskKind wanted = kind == ListedKind::Folders ? DiskKind::Folder : DiskKind::File;
        if (!e.link && e.kind == wanted)
            names << e.name;
        else if (e.link && e.target == wanted)
            listing.leftOut.links << e.exact;
    }
    if (order == ListedOrder::IgnoringCase)
        SortNamesAsListed(names);
    else
        std::sort(names.begin(), names.end());
    if (report)
        ReportNamesNotShown(listing.leftOut);
    return names;
}

namespace {

// The names told of this run, by folder and name.
struct ReportedNames {
    QMutex mutex;
    QSet<QPair<QString, ExactName>> told;
};

ReportedNames& reportedNames()
{
    static ReportedNames names;
    return names;
}

// The names of `names` not told of yet, now told of.
QList<ExactName> notToldYet(const QString& folder, const QList<ExactName>& names)
{
    ReportedNames& r = reportedNames();
    const QMutexLocker lock(&r.mutex);
    QList<ExactName> fresh;
    for (const ExactName& n : names) {
        const QPair<QString, ExactName> key{folder, n};
        if (!r.told.contains(key)) {
            r.told.insert(key);
            fresh << n;
        }
    }
    return fresh;
}

// One box: the text `key`, the folder, and the names.
void tellNames(int key, const QString& folder, const QList<ExactName>& names)
{
    if (names.isEmpty())
        return;
    QStringList shown;
    for (const ExactName& name : names)
        shown << name.shown();
    const QString text = Global::UiText.value(key) + QStringLiteral("\r\n\r\n") + folder + QStringLiteral("\r\n\r\n") +
                         NameLines(shown);
    const auto show = [text] { MsgBox(text, vbOKOnly | vbExclamation); };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

} // namespace

QString NameLines(const QStringList& names)
{
    return NamesForABox(names, Global::UiText.value(UiTextMoreNames));
}

void ReportNamesNotShown(const NamesLeftOut& leftOut)
{
    if (leftOut.isEmpty())
        return;
    tellNames(947, leftOut.folder, notToldYet(leftOut.folder, leftOut.notShown));
    tellNames(949, leftOut.folder, notToldYet(leftOut.folder, leftOut.twins));
    tellNames(UiTextLinksLeftOut, leftOut.folder, notToldYet(leftOut.folder, leftOut.links));
}

void ForgetNamesReported()
{
    ReportedNames& r = reportedNames();
    const QMutexLocker lock(&r.mutex);
    r.told.clear();
}

std::int32_t GetFileLine(const QString& path)
{
    for (;;) {
        try {
            return countLineFeeds(path);
        } catch (const ProgramEnded&) {
            throw;
        } catch (...) {
            const AppError e = ToAppError(std::current_exception());
            if (e.number != 70) {
                ShowErrorReport(QStringLiteral("GetFileLine"), e);
                return 0;
            }
        }
        // The file is in use or cannot be read: ask until the user gives up.
        if (MsgBox(Global::UiText.value(775), vbRetryCancel | vbQuestion, QStringLiteral("GetFileLine")) !=
            vbRetry)
            EndProgramNow();
    }
}

QString GetFileStamp(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QString();
    const std::optional<DiskStatus> status = StatusOf(path);
    if (!status)
        return QString();
    const QDateTime utc = status->modified.toUTC();
    if (!utc.isValid())
        return QString();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // The hour is moved to Japan's time without carrying into the date: the
    // stamps of firmware files are compared as texts in this layout.
    return NumText::Str(d.year()) + u'/' + two(d.month()) + u'/' + two(d.day()) + u' ' + two(t.hour() + 9) +
           u':' + two(t.minute()) + u':' + two(t.second());
}

int FileCount(const QString& folder)
{
    // Every entry that is no folder, whatever bytes its name holds.
    const QList<DiskEntry> entries = ListFolder(folder).entries;
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const DiskEntry& e) { return e.target != DiskKind::Folder; }));
}

bool SubFolderExists(const QString& folder, const QString& name)
{
    checkName(folder);
    if (KindOf(folder) != DiskKind::Folder)
        throw AppError(76);
    const FolderListing listing = ListFolder(folder);
    if (!listing.opened)
        throw AppError(70);
    // Hidden ones too; a link to a folder counts, as a listing of folders
    // shows it.
    return std::any_of(listing.entries.begin(), listing.entries.end(), [&](const DiskEntry& e) {
        return e.shown && e.target == DiskKind::Folder && e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

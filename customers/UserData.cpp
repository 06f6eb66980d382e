#include "customers/UserData.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "common/Language.h"
#include "common/TextHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/Pictures.h"
#include "measview/TickMemory.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/PathText.h"
#include "platform/TextOrder.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

using namespace Customer;

const QString UserDataFile = QStringLiteral("UserData.csv");
const QString MakerDataFile = QStringLiteral("MakerData.csv");
const QString MeasDataFile = QStringLiteral("MeasData.csv");
const QString PictureDataFile = QStringLiteral("PictureData.csv");
const QString ContractorFile = QStringLiteral("ConstructionContractor.csv");
const QString MarkedPrefix = QStringLiteral("SEL_OK,");
const QString NoTotal = QStringLiteral("----");
const QString CrLf = QStringLiteral("\r\n");

// Language file texts naming folders of a customer.
constexpr int UiDocumentsFolderKey = 520;
constexpr int UiDocumentsMarkerKey = 521;
constexpr int UiPictureFolderKey = 540;

constexpr int MeasDataPictureLine = 5; // 0-based index of line 6
constexpr int MeasDataMemoLine = 9;    // 0-based index of line 10

// Reads the lines of a file one after the other; past the end it gives
// empty lines, as if the file were padded. A byte that is no character is
// kept (AnsiCodec::decodeKeepingBytes), so that a text the user does not
// edit is written back with the bytes it was read from, and the customer
// list, the customer tab and the measurement tabs show one text for them.
class LineCursor {
  public:
    explicit LineCursor(const QByteArray& bytes) : lines(AnsiCodec::splitLinesKeepingBytes(bytes)) {}
    bool atEnd() const { return pos >= lines.size(); }
    QString next() { return pos < lines.size() ? lines.at(pos++) : QString(); }
    void skipTo(qsizetype index) { pos = std::max(pos, index); }
    // The remaining lines joined with CR LF (a memo).
    QString rest()
    {
        QStringList tail = pos < lines.size() ? lines.mid(pos) : QStringList();
        pos = lines.size();
        return tail.join(CrLf);
    }

  private:
    QStringList lines;
    qsizetype pos = 0;
};

// Whether the customer's own file `path` is there. No path-length rule: a
// file that is there is read (or its failure reported), never taken for
// missing and then written over.
bool IsDataFile(const QString& path)
{
    return KindOf(path) == DiskKind::File;
}

// A real folder (no link to somewhere else).
bool IsPlainFolder(const QString& path)
{
    return KindOf(path, false) == DiskKind::Folder;
}

// The file a save writes anew as it stands, for the texts it keeps to keep
// their bytes (empty when there is none or it cannot be read: the file is
// then written from its texts alone).
QByteArray BytesBefore(const QString& path)
{
    return IsDataFile(path) ? ReadFileBytes(path).value_or(QByteArray()) : QByteArray();
}

// The sub-folders of `folder` whose names hold "_", sorted by name without
// regard to case (the order a user sees). Links are not followed: one of
// such a name is named in a message instead.
QStringList ListUnderscoreFolders(const QString& folder)
{
    return ListFolderNames(folder, ListedKind::Folders, QStringLiteral("*_*"));
}

QString FileNameOfPath(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The name of the picture `path` when it lies in the picture folder
// `pictureFolder` (with closing "/") and exists; else empty.
QString NameInPictureFolder(const QString& path, const QString& pictureFolder)
{
    if (path.isEmpty() || !path.startsWith(pictureFolder))
        return QString();
    const QString name = path.mid(pictureFolder.size());
    if (!IsSafeNamePart(name))
        return QString();
    return PictureFileName(pictureFolder, name);
}

// The lines of an older MeasData.csv that held full picture paths (6 to 9).
PictureNames OlderPictureLines(const QByteArray& measBytes)
{
    const QStringList lines = AnsiCodec::splitLinesKeepingBytes(measBytes);
    PictureNames older;
    for (int j = 0; j < Customer::PictureSlots; ++j)
        if (MeasDataPictureLine + j < lines.size())
            older[j] = lines.at(MeasDataPictureLine + j);
    return older;
}

// `files` takes the file `relative` of the customer folder `customer` as a
// read found it: `bytes`, or no file when nothing is under its name.
// Something else there (a folder, a file that cannot be read) is taken for
// neither: the save meets it as it did before.
void NoteSeen(CustomerFilesSeen& files, const QString& customer, const QString& relative,
              const std::optional<QByteArray>& bytes)
{
    const QString path = customer + u'/' + relative;
    if (bytes) {
        files.insert(relative, SeenAs(path, bytes));
        return;
    }
    const DiskLookUp there = LookUp(path, false);
    if (there.kind == DiskKind::Missing && there.failure == 0)
        files.insert(relative, SeenAs(path, std::nullopt));
}

// The files a history's read did not read, as the disk holds them.
void NoteUnread(CustomerFilesSeen& files, const QString& customer, const QString& relative)
{
    if (files.contains(relative))
        return;
    const QString path = customer + u'/' + relative;
    NoteSeen(files, customer, relative, IsDataFile(path) ? ReadFileBytes(path) : std::nullopt);
}

// The history folders of a customer that are on no page, each left as it
// is and named (NameFoldersNotShownOnce).
struct FoldersOnNoPage {
    QStringList copies;   // beside a history's folder (IsHistoryCopy)
    QStringList notShown; // after the 99 pages
    QStringList offPages; // numbered outside 1 to 99
};

// A history folder and its page (the index of its records).
struct PagedHistory {
    int index = 0;
    QString folderName;
    std::optional<QByteArray> measBytes; // its MeasData.csv, as read for the choice
    int readFailure = 0;                 // why it may not be read; 0 when it may
};

// What one read collects before it replaces the shared records.
struct CustomerSnapshot {
    UserDataRecordType user;
    ArrayConfigurationType array;
    HistoryRecordArray histories;
    ContractorRecordArray contractors;
    std::int32_t historyCount = 0;
    HistoryFolderNameArray folderNames;
    // History folders listed after the 99 that folderNames holds.
    QStringList unlisted;
    FoldersOnNoPage noPage;
    CustomerFilesSeen files;
};

// Reads the history folder of `page` of the customer folder `customer`
// into the record of its page: the folder that record is from then on. A
// folder that may not be read is a page all the same, that shows nothing
// of it.
void ReadHistoryFolder(const QString& customer, const PagedHistory& page,
                       const QStringList& pictureFolderNames, HistoryRecordArray& histories,
                       ContractorRecordArray& contractors, CustomerFilesSeen& files)
{
    const QString& name = page.folderName;
    const std::optional<QByteArray>& measRead = page.measBytes;
    const QString h = customer + u'/' + name + u'/';
    HistoryRecord& record = histories[page.index];
    record.FolderName = name;
    record.FolderId = FolderIdentityOf(customer + u'/' + name);
    record.ReadFailure = page.readFailure;
    if (page.readFailure != 0)
        return;
    const QString measPath = h + MeasDataFile;
    const bool hasMeasData = measRead.has_value() || IsDataFile(measPath);
    // What the save may write over later, as read here or written by the
    // read itself.
    const auto seen = [&](const QString& file, const QByteArray& bytes) {
        NoteSeen(files, customer, name + u'/' + file, bytes);
    };

    if (hasMeasData) {
        const QByteArray measBytes = measRead ? *measRead : ReadFileOrThrow(measPath);
        seen(MeasDataFile, measBytes);
        const MeasDataContent meas = ParseMeasData(measBytes, name);
        record.HistoryName = meas.record.HistoryName;
        record.NameRead = meas.record.HistoryName;
        record.MeasDate = meas.record.MeasDate;
        record.HistoryPmTotal = meas.record.HistoryPmTotal;
        record.HistoryVocTotal = meas.record.HistoryVocTotal;
        record.HistoryIscTotal = meas.record.HistoryIscTotal;
        // Totals not written for the ticks stored (a save stopped between
        // the two, a tick memory changed outside the program) are not known.
        if (!StoredTotalsBelongToTicks(customer + u'/' + name, measBytes))
            record.HistoryPmTotal = record.HistoryVocTotal = record.HistoryIscTotal = NoTotal;
        record.HistoryMemo = meas.record.HistoryMemo;
        for (int j = 0; j < PictureSlots; ++j)
            record.PicturePaths[j] = meas.olderPictures[j];

        // The picture folder under whichever language's name it has; a new
        // one under the name of the language in use.
        const QString pictureFolder = NamedFolderIn(h, pictureFolderNames, PictureFolderName());
        if (!pictureFolder.isEmpty()) {
            const QString p = pictureFolder + u'/';
            MakeFolderOrThrow(p);
            RemoveLeftOvers(p); // what a picture copy killed half-way left

            // Older versions kept the full paths of the pictures where the
            // user found them: copy those into the picture folder.
            PictureSlotFlags moved{};
            for (int j = 0; j < PictureSlots; ++j) {
                const QString& older = meas.olderPictures[j];
                if (older.isEmpty() || !IsAbsolutePath(older) || FileCheck(older).isEmpty())
                    continue;
                QString copy;
                if (PicCopySizeDown(older, p, &copy)) {
                    record.PicturePaths[j] = p + copy;
                    moved[j] = true;
                }
            }
            const bool anyMoved = std::find(moved.begin(), moved.end(), true) != moved.end();

            const QString picturePath = h + PictureDataFile;
            if (IsDataFile(picturePath)) {
                const QByteArray pictureBytes = ReadFileOrThrow(picturePath);
                seen(PictureDataFile, pictureBytes);
                const PictureNames names = ParsePictureData(pictureBytes);
                PictureSlotFlags add{};
                bool rewrite = false;
                for (int j = 0; j < PictureSlots; ++j) {
                    if (!names[j].isEmpty()) {
                        // The file as a picture folder holds it, whatever
                        // the letter case of the line and whichever
                        // language named the folder.
                        const QString found = FindHistoryPicture(h, names[j], pictureFolderNames, p);
                        record.PicturePaths[j] = found.isEmpty() ? p + names[j] : found;
                    } else if (moved[j])
                        add[j] = rewrite = true;
                }
                if (rewrite) {
                    // A picture moved now is entered where the file has none.
                    QList<QByteArray> lines = AnsiCodec::splitLineBytes(pictureBytes);
                    while (lines.size() < PictureSlots)
                        lines.append(QByteArray());
                    for (int j = 0; j < PictureSlots; ++j)
                        if (add[j])
                            lines[j] = AnsiCodec::encode(FileNameOfPath(record.PicturePaths[j]));
                    const QByteArray rewritten = AnsiCodec::joinLineBytes(lines);
                    WriteFileOrThrow(picturePath, rewritten);
                    seen(PictureDataFile, rewritten);
                }
            } else {
                PictureNames names;
                for (int j = 0; j < PictureSlots; ++j)
                    names[j] = NameInPictureFolder(record.PicturePaths[j], p);
                const QByteArray made = PictureDataBytes(names);
                WriteFileOrThrow(picturePath, made);
                seen(PictureDataFile, made);
            }

            // The older picture lines are emptied once their pictures lie in
            // the picture folder; nothing else of the file changes. A line
            // whose picture could not be copied stays for a later read.
            if (anyMoved) {
                const QByteArray cleared = ClearOlderPictureLines(measBytes, moved);
                WriteFileOrThrow(measPath, cleared);
                seen(MeasDataFile, cleared);
            }
        }
    }

    const QString contractorPath = h + ContractorFile;
    if (IsDataFile(contractorPath)) {
        const QByteArray contractorBytes = ReadFileOrThrow(contractorPath);
        seen(ContractorFile, contractorBytes);
        contractors[page.index] = ParseContractors(contractorBytes);
    }
    for (const QString& file : {MeasDataFile, PictureDataFile, ContractorFile})
        NoteUnread(files, customer, name + u'/' + file);
}

// What the choice of pages knows of one history folder.
struct ListedHistory {
    QString name;    // the folder's
    int number = 0;  // its number, 1 to 99
    QString rest;    // its name after the number and "_"
    QString history; // the name its own MeasData.csv holds; empty when none
    std::optional<QByteArray> measBytes; // that file, when it could be read
    // Named by its number and its own history's name, as the program names
    // the folders it writes.
    bool named = false;
    // Why it may not be read or entered (0 when it may): what it holds is
    // not known, and it is named as such on its page, never taken for a
    // copy of another.
    int readFailure = 0;
};

ListedHistory ListedHistoryOf(const QString& customer, const QString& name)
{
    ListedHistory h;
    h.name = name;
    h.number = HistoryFolderNumber(name);
    h.rest = name.mid(name.indexOf(u'_') + 1);
    h.readFailure = FolderReadFailure(customer + u'/' + name);
    const QString meas = customer + u'/' + name + u'/' + MeasDataFile;
    if (IsDataFile(meas))
        h.measBytes = ReadFileBytes(meas);
    if (h.measBytes && !h.measBytes->isEmpty())
        h.history = ParseMeasData(*h.measBytes, name).record.HistoryName;
    h.named = !h.history.isEmpty() && h.history == h.rest;
    return h;
}

// Whether `folder` is a copy of a history folder of `listed`: not named
// after its own history, beside a folder of its number that is ("2_West -
// Copy", "2_West (2)", "2_West.bak" made in a file manager beside
// "2_West"), or holding the history of one that is under that folder's
// name lengthened, so that it stays a copy when the histories are
// renumbered around it ("3_West - Copy" once "3_West" became "2_West").
bool IsHistoryCopy(const ListedHistory& folder, const QList<ListedHistory>& listed)
{
    if (folder.named || folder.readFailure != 0)
        return false;
    return std::any_of(listed.begin(), listed.end(), [&](const ListedHistory& original) {
        return original.named &&
               (original.number == folder.number ||
                (folder.history == original.history && folder.rest.startsWith(original.rest)));
    });
}

// The history folders of `names` that are pages, each with its page, in
// page order; the others go to `copies`. Every folder named after its own
// history is a page, several of one number too, and so is any other folder
// that is no copy of one (IsHistoryCopy): a folder renamed by hand, or
// written by an older version, or one that may not be read. A copy is never
// read into a page: no command shows, writes, renames or deletes it. The
// customer tab has 99 pages: a history that would come after them goes to
// `notShown`, to be named, never left out without a word; so does one
// numbered outside them (0, 00, 100 and up: copied in or renumbered by
// hand), to `offPages`, and one of those that may not be read, which may
// be one. The folders of `unlisted` (past the 99 names the read keeps) are
// chosen among the others.
QList<PagedHistory> ChoosePages(const QString& customer, QStringList names, const QStringList& unlisted,
                                FoldersOnNoPage& noPage)
{
    names += unlisted;
    std::sort(names.begin(), names.end(), HistoryPageBefore);
    QList<ListedHistory> listed;
    for (const QString& name : names) {
        if (HistoryFolderNumber(name) > 0) {
            listed << ListedHistoryOf(customer, name);
        } else if (HistoryNumberOffPages(name)) {
            const ListedHistory h = ListedHistoryOf(customer, name);
            if (h.named || h.readFailure != 0)
                noPage.offPages << name;
        }
    }
    QList<PagedHistory> pages;
    int previous = -1;
    for (const ListedHistory& h : listed) {
        if (IsHistoryCopy(h, listed)) {
            noPage.copies << h.name;
            continue;
        }
        // The page of its number, or the one after the page before it where
        // several folders have one number.
        const int page = std::max(h.number - 1, previous + 1);
        // A folder past the names the read lists still has its page: the
        // pages go by the folders' numbers, not by where a name comes in
        // the listing.
        if (page >= MaxHistories) {
            noPage.notShown << h.name; // the files keep 99 histories
            continue;
        }
        pages.append({page, h.name, h.measBytes, h.readFailure});
        previous = page;
    }
    for (QStringList* folders : {&noPage.copies, &noPage.notShown, &noPage.offPages})
        SortNamesAsListed(*folders);
    return pages;
}

// Reads every listed history that is a page into fresh records; the others
// go to `noPage` (ChoosePages). A history that cannot be read whole is
// reported and ends the read with false: a record holding part of a
// history would let the next save write empty contractors or pictures over
// the real ones.
bool ReadHistories(const QString& customer, const HistoryFolderNameArray& names, std::int32_t count,
                   const QStringList& unlisted, HistoryRecordArray& histories,
                   ContractorRecordArray& contractors, FoldersOnNoPage& noPage, CustomerFilesSeen& files)
{
    histories.fill(HistoryRecord{});
    contractors.fill(ContractorRecord{});
    noPage = {};
    count = std::clamp(count, 0, MaxHistories);
    const QList<PagedHistory> pages =
        ChoosePages(customer, QStringList(names.begin(), names.begin() + count), unlisted, noPage);
    const QStringList pictureFolderNames = PictureFolderNames();
    for (const PagedHistory& page : pages)
        if (!Guarded(QStringLiteral("UserDataRead2"), [&] {
                ReadHistoryFolder(customer, page, pictureFolderNames, histories, contractors, files);
            }))
            return false;
    return true;
}

// Older versions renumbered the histories after a deletion by parking a
// folder whose number was still another's under "~renumber-<number>-<n>"
// until the others had moved; one killed there left a history under that
// name, on no page. It goes back under the number it was moving to and its
// history's name (the one its MeasData.csv holds, or a name the folder's
// own gives), or after the last history when that number is another
// folder's now. What cannot be put back stays as it is, for the next read.
void PutBackParkedHistories(const QString& customer)
{
    static const QRegularExpression parkedName(QStringLiteral("^~renumber-([0-9]{1,2})-[0-9]+$"));
    for (const QString& parked :
         ListFolderNames(customer, ListedKind::Folders, QStringLiteral("~renumber-*"), false)) {
        const QRegularExpressionMatch match = parkedName.match(parked);
        int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (number < 1 || number > MaxHistories)
            continue;
        const std::optional<QByteArray> meas = ReadFileBytes(customer + u'/' + parked + u'/' + MeasDataFile);
        QString name = meas ? ParseMeasData(*meas, QString()).record.HistoryName : QString();
        if (name.isEmpty() || !IsSafeNamePart(name) || !FileNameErrorCheck(name))
            name = parked.mid(1);
        int last = 0;
        bool taken = false;
        for (const QString& other : ListUnderscoreFolders(customer)) {
            const int n = HistoryFolderNumber(other);
            last = std::max(last, n);
            taken = taken || n == number;
        }
        if (taken)
            number = last + 1;
        if (number > MaxHistories)
            continue;
        try {
            RenameOrThrow(customer + u'/' + parked, customer + u'/' + QString::number(number) + u'_' + name);
        } catch (const AppError&) {
            // Left for the next read: the history stays whole where it is.
        }
    }
}

// The folder of history record `knownName` in the customer folder, as long
// as a folder is there under that name; empty when none. Never another
// folder of its number: that may be a copy, or another history renumbered.
QString FindHistoryFolder(const QString& customer, const QString& knownName)
{
    return !knownName.isEmpty() && IsPlainFolder(customer + u'/' + knownName) ? knownName : QString();
}

// The folder (with closing "/") the save writes history record `index`
// into before any rename: where its files stand now; empty when none.
QString HistoryFolderPath(const QString& customer, const HistoryRecord& record)
{
    const QString found = FindHistoryFolder(customer, record.FolderName);
    return found.isEmpty() ? QString() : customer + u'/' + found + u'/';
}

// The name the save gives the folder of history record `index`: the name
// it has while the user left the history's name as read (whatever that
// folder is called, whatever bytes the name holds), else its number and
// its name: the number of the folder it was read from (a rename moves no
// history to another number), or for a new history the number of its page.
QString SavedHistoryFolderName(const HistoryRecord& record, int index)
{
    if (record.FolderName.isEmpty())
        return HistoryFolderOf(record, index);
    if (record.HistoryName == record.NameRead)
        return record.FolderName;
    const int number = HistoryFolderNumber(record.FolderName);
    return QString::number(number > 0 ? number : index + 1) + u'_' + record.HistoryName;
}

// Refuses, before anything is written, a history name the save would give
// a folder when another entry has it already (a copy beside the page, or a
// file): 58 naming it.
void CheckHistoryFolderNamesFree(const QString& customer)
{
    for (int i = 0; i < MaxHistories; ++i) {
        const HistoryRecord& record = Global::HistoryRecords[std::size_t(i)];
        if (record.HistoryName.isEmpty())
            continue;
        const QString target = SavedHistoryFolderName(record, i);
        if (target != record.FolderName && KindOf(customer + u'/' + target, false) != DiskKind::Missing)
            throw FileError(58, customer + u'/' + target);
    }
}

// Refuses, before anything is written, a history the save would write
// (or rename) whose folder could not be read when read, or cannot be now
// (PageReadFailure): its error naming it.
void CheckHistoriesReadable(const QString& customer)
{
    for (const HistoryRecord& record : Global::HistoryRecords)
        if (!record.HistoryName.isEmpty())
            if (const int why = PageReadFailure(customer, record); why != 0)
                throw FileError(why, customer + u'/' + record.FolderName);
}

// The loaded customer's files as seen: RecordsFiles and, for the
// customer the tab shows, LoadedCustomerFiles.
std::array<CustomerFilesSeen*, 2> FilesSeenMaps()
{
    return {&Global::RecordsFiles, &Global::LoadedCustomerFiles};
}

// The save just wrote `bytes` into the file `relative` of the customer's
// folder: what this window wrote is what it has seen.
void SavedAsSeen(const QString& customer, const QString& relative, const QByteArray& bytes)
{
    for (CustomerFilesSeen* files : FilesSeenMaps())
        files->insert(relative, SeenAs(customer + u'/' + relative, bytes));
    if (Global::LoadedCustomerTree.taken)
        TakeIntoSeenTree(Global::LoadedCustomerTree, customer, relative);
}

// The files seen in the history folder `from` are those of `to` now that
// the save renamed it.
void FolderRenamedAsSeen(const QString& from, const QString& to)
{
    const QString before = from + u'/';
    for (CustomerFilesSeen* files : FilesSeenMaps()) {
        CustomerFilesSeen moved;
        for (auto it = files->begin(); it != files->end();) {
            if (it.key().startsWith(before)) {
                moved.insert(to + u'/' + it.key().mid(before.size()), it.value());
                it = files->erase(it);
            } else {
                ++it;
            }
        }
        files->insert(moved);
    }
    RenameInSeenTree(Global::LoadedCustomerTree, from, to);
}

// Writes history record `index` into its own folder: the one it was read
// from (renamed only when the user changed its name), or one made for a
// new history. The one check (CheckCustomerFolders) has found that folder
// still the one read, so no other history's folder is ever written.
void SaveHistory(const QString& customer, int index, HistoryRecord& record,
                 const ContractorRecord& contractors, bool keepPictureData,
                 const QStringList& pictureFolderNames, PictureCheck& pictures)
{
    const QString target = SavedHistoryFolderName(record, index);
    if (record.FolderName.isEmpty()) {
        MakeFolderOrThrow(customer + u'/' + target);
        record.FolderId = FolderIdentityOf(customer + u'/' + target);
    } else if (record.FolderName != target) {
        RenameOrThrow(customer + u'/' + record.FolderName, customer + u'/' + target);
        FolderRenamedAsSeen(record.FolderName, target);
    }
    record.FolderName = target;
    const QString h = customer + u'/' + target + u'/';

    const QString measPath = h + MeasDataFile;
    bool marked = false;
    PictureNames olderKept;
    QByteArray before;
    if (IsDataFile(measPath)) {
        before = ReadFileOrThrow(measPath);
        marked = MeasDataTotalsMarked(before);
        // An older picture path whose picture could not be copied into the
        // picture folder yet is written back as it was read, for the next
        // read to try again.
        const PictureNames older = OlderPictureLines(before);
        for (int j = 0; j < PictureSlots; ++j)
            if (!older[j].isEmpty() && older[j] == record.PicturePaths[j])
                olderKept[j] = older[j];
    }
    QByteArray measBytes = MeasDataBytes(record, marked, olderKept, before);
    // Totals the tick memory does not show as the sums of the ticked files
    // there now are not written back: they are not known.
    const auto known = [](const QString& total) { return total != NoTotal; };
    if ((known(record.HistoryPmTotal) || known(record.HistoryVocTotal) || known(record.HistoryIscTotal)) &&
        !StoredTotalsBelongToTicks(customer + u'/' + target, measBytes)) {
        record.HistoryPmTotal = record.HistoryVocTotal = record.HistoryIscTotal = NoTotal;
        measBytes = MeasDataBytes(record, marked, olderKept, before);
    }
    WriteFileOrThrow(measPath, measBytes);
    SavedAsSeen(customer, target + u'/' + MeasDataFile, measBytes);
    record.NameRead = record.HistoryName;

    if (!keepPictureData) {
        // Written from the pictures as they lie in this folder now, so that a
        // renamed history keeps them, whichever language named their picture
        // folder. A reference is dropped only when the disk says its file is
        // gone from every picture folder of the history, and the user is
        // told; one whose folder cannot be looked into is kept.
        PictureNames names;
        for (int j = 0; j < PictureSlots; ++j) {
            if (!olderKept[j].isEmpty())
                continue;
            names[j] = HistoryPictureName(h, record.PicturePaths[j], pictureFolderNames, pictures);
        }
        const QByteArray pictureBytes = PictureDataBytes(names);
        WriteFileOrThrow(h + PictureDataFile, pictureBytes);
        SavedAsSeen(customer, target + u'/' + PictureDataFile, pictureBytes);
    }

    const QByteArray contractorBytes = ContractorBytes(contractors, BytesBefore(h + ContractorFile));
    WriteFileOrThrow(h + ContractorFile, contractorBytes);
    SavedAsSeen(customer, target + u'/' + ContractorFile, contractorBytes);
}

UserListItem ListItemOf(const UserDataRecordType& u, const QString& folder)
{
    return UserListItem{u.CustomerCode, u.CustomerName, u.NameReading,      u.SiteName, u.PostalCode,
                        u.Address,      u.Phone1,       u.RegistrationDate, folder};
}

} // namespace

// ---- Names and paths -------------------------------------------------------

QString UserDataFolder(const QString& key)
{
    return Global::DataFolder + QStringLiteral("/USER_DATA/") + key;
}

QString DocumentsFolderName()
{
    return LanguageFolderName(UiDocumentsFolderKey);
}

QString DocumentsMarkerName()
{
    return LanguageFolderName(UiDocumentsMarkerKey);
}

QString PictureFolderName()
{
    return LanguageFolderName(UiPictureFolderKey);
}

QStringList PictureFolderNames()
{
    return LanguageFolderNames(UiPictureFolderKey);
}

QStringList DocumentsFolderNames()
{
    return LanguageFolderNames(UiDocumentsFolderKey);
}

namespace {

QString WithoutClosingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString NamedFolderIn(const QString& parent, const QStringList& names, const QString& newName)
{
    const QString base = WithoutClosingSlash(parent) + u'/';
    for (const QString& name : names)
        if (KindOf(base + name) == DiskKind::Folder)
            return base + name;
    return IsSafeNamePart(newName) ? base + newName : QString();
}

QString FindHistoryPicture(const QString& historyFolder, const QString& name,
                           const QStringList& pictureFolderNames, const QString& preferred,
                           std::optional<AppError>* unknown)
{
    if (!IsSafeNamePart(name))
        return QString();
    QStringList folders;
    if (!preferred.isEmpty())
        folders << WithoutClosingSlash(preferred);
    const QString h = WithoutClosingSlash(historyFolder) + u'/';
    for (const QString& n : pictureFolderNames)
        if (!folders.contains(h + n))
            folders << h + n;
    for (const QString& folder : folders)
        if (const QString onDisk = PictureFileName(folder, name, unknown); !onDisk.isEmpty())
            return folder + u'/' + onDisk;
    return QString();
}

QString HistoryPictureName(const QString& historyFolder, QString& reference,
                           const QStringList& pictureFolderNames, PictureCheck& check)
{
    if (reference.isEmpty())
        return QString();
    const QString h = WithoutClosingSlash(historyFolder);
    const QString file = FileNameOfPath(reference);
    // The reference's own picture folder first, under the history's
    // present name (a renamed history's references name the old one).
    const QString referenced = reference.size() > file.size()
                                   ? FileNameOfPath(reference.left(reference.size() - file.size() - 1))
                                   : QString();
    const QString preferred = IsSafeNamePart(referenced) ? h + u'/' + referenced : QString();
    std::optional<AppError> unknown;
    const QString found = FindHistoryPicture(h, file, pictureFolderNames, preferred, &unknown);
    if (!found.isEmpty()) {
        reference = found;
        return FileNameOfPath(found);
    }
    // A picture an older version kept outside the picture folder, not
    // copied in yet, is no file of the picture folder, but not gone.
    const DiskLookUp there = LookUp(reference);
    if (there.kind == DiskKind::File)
        return QString();
    if (there.failure != 0 && !unknown)
        unknown = FileError(there.failure, there.blocked);
    // Only the disk's word that the file is not there drops a reference: one
    // that cannot be looked for is kept, and the folder named.
    if (unknown) {
        const auto same = [&](const AppError& e) { return e.description == unknown->description; };
        if (std::none_of(check.unknown.begin(), check.unknown.end(), same))
            check.unknown << *unknown;
        return file;
    }
    check.gone << FileNameOfPath(h) + QStringLiteral(": ") + file;
    reference.clear();
    return QString();
}

void ReportPictureCheck(const PictureCheck& check, const QString& title)
{
    if (!check.gone.isEmpty())
        MsgBox(Global::UiText.value(UiPicturesGone) + QStringLiteral("\r\n\r\n") + NameLines(check.gone),
               vbOKOnly | vbExclamation);
    if (!check.unknown.isEmpty()) {
        AppError first = check.unknown.first();
        if (check.unknown.size() > 1)
            first.description += QStringLiteral(" (+%1)").arg(check.unknown.size() - 1);
        ShowErrorReport(title, first);
    }
}

bool HistoryPageBefore(const QString& a, const QString& b)
{
    const int na = HistoryFolderNumber(a);
    const int nb = HistoryFolderNumber(b);
    return na != nb ? na < nb : ListedBefore(a, b);
}

namespace {

// The digits a folder's name begins with, before its first "_"; empty
// when it begins with anything else.
QStringView LeadingDigits(const QString& folderName)
{
    const qsizetype cut = folderName.indexOf(u'_');
    if (cut <= 0)
        return {};
    const QStringView digits = QStringView(folderName).left(cut);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
               ? digits
               : QStringView();
}

} // namespace

int HistoryFolderNumber(const QString& folderName)
{
    const QStringView digits = LeadingDigits(folderName);
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    const int number = digits.toInt();
    return number >= 1 && number <= MaxHistories ? number : 0;
}

bool HistoryNumberOffPages(const QString& folderName)
{
    return !LeadingDigits(folderName).isEmpty() && HistoryFolderNumber(folderName) == 0;
}

QString HistoryFolderOf(const HistoryRecord& record, int index)
{
    if (!record.FolderName.isEmpty())
        return record.FolderName;
    return QString::number(index + 1) + u'_' + record.HistoryName;
}

int LastHistoryNumber()
{
    int last = 0;
    for (int i = 0; i < HistorySlots; ++i)
        if (!Global::HistoryRecords[std::size_t(i)].FolderName.isEmpty())
            last = i + 1;
    return last;
}

void CheckCustomerFolders(const QString& folder, const FolderIdentity& identity, PagesChecked pages,
                          const LookAgain& again)
{
    QList<SeenFolder> seen{{folder, identity}};
    QList<int> newHistories;
    for (int i = 0; pages != PagesChecked::None && i < MaxHistories; ++i) {
        if (pages == PagesChecked::Shown && i != Global::HistoryPage)
            continue;
        const HistoryRecord& record = Global::HistoryRecords[std::size_t(i)];
        if (!record.FolderName.isEmpty())
            seen.append({folder + u'/' + record.FolderName, record.FolderId});
        else if (!record.HistoryName.isEmpty())
            newHistories << i + 1;
    }
    CheckFoldersAsSeen(seen, again);
    // A new history's folder is made under its number: one that another
    // copy of the program made meanwhile is named, never written into. A
    // copy the read found there (left beside a history renumbered away from
    // it) is none: the new history goes beside it.
    if (newHistories.isEmpty())
        return;
    const QStringList copies = !Global::RecordsFolder.isEmpty() && UserDataFolder(Global::RecordsFolder) == folder
                                   ? Global::HistoryCopies
                                   : QStringList();
    for (const QString& name : ListUnderscoreFolders(folder))
        if (newHistories.contains(HistoryFolderNumber(name)) && !copies.contains(name))
            throw FileError(58, folder + u'/' + name);
}

void CheckLoadedCustomerFolder(PagesChecked pages)
{
    const QString& key = Global::LoadedCustomerKey;
    if (key.isEmpty())
        return;
    const QString folder = UserDataFolder(key);
    if (!IsSafeNamePart(key))
        throw FileError(76, folder);
    // The records are the shown customer's pages only while they were read
    // from its folder (another tab may have read another customer). After
    // a wait, the command looks again as it does here: at the customer and
    // the pages as they are then (a save it ran meanwhile may have renamed
    // a history, and read the customer again).
    CheckCustomerFolders(folder, Global::LoadedCustomerId, Global::RecordsFolder == key ? pages : PagesChecked::None,
                         {QStringLiteral("the customer shown, pages %1").arg(int(pages)),
                          [pages] { CheckLoadedCustomerFolder(pages); }});
}

void CheckHistoryFolder(const SeenFolder& history)
{
    CheckFoldersAsSeen({{PathFolder(history.path), {}}, history});
    // Nothing is written into, or read as, a history the program may not
    // read: its files are not known.
    if (const int why = FolderReadFailure(history.path); why != 0 && why != 76)
        throw FileError(why, history.path);
}

int PageReadFailure(const QString& customer, const HistoryRecord& record)
{
    if (record.FolderName.isEmpty())
        return 0;
    if (record.ReadFailure != 0)
        return record.ReadFailure;
    const int why = FolderReadFailure(customer + u'/' + record.FolderName);
    return why == 76 ? 0 : why;
}

void CheckPageReadable(int page)
{
    if (Global::LoadedCustomerKey.isEmpty() || page < 0 || page >= HistorySlots)
        return;
    const QString c = UserDataFolder(Global::LoadedCustomerKey);
    const HistoryRecord& record = Global::HistoryRecords[std::size_t(page)];
    if (const int why = PageReadFailure(c, record); why != 0)
        throw FileError(why, c + u'/' + record.FolderName);
}

bool FirstNamingSinceChoice(const QString& text)
{
    if (Global::PicturesNamed.contains(text))
        return false;
    Global::PicturesNamed.insert(text);
    return true;
}

void NameFoldersNotShownOnce()
{
    if (Global::RecordsFolder.isEmpty())
        return;
    const QString c = UserDataFolder(Global::RecordsFolder);
    const auto part = [&c](const QString& words, const QStringList& folders) {
        QStringList paths;
        for (const QString& folder : folders)
            paths << c + u'/' + folder;
        return folders.isEmpty() ? QString() : words + QStringLiteral("\r\n\r\n") + NameLines(paths);
    };
    QStringList parts{
        part(UiTextOr(UiHistoryCopies,
                      QStringLiteral("These folders have the number of another construction history's "
                                     "folder (copies made beside it). They are not shown, and are left "
                                     "as they are:")),
             Global::HistoryCopies),
        part(UiTextOr(
                 UiHistoriesNotShown,
                 QStringLiteral("These construction-history folders are not shown: the customer tab has "
                                "pages for 99 construction histories, and these come after them. They are "
                                "left as they are:")),
             Global::HistoriesNotShown),
        part(
            UiTextOr(UiHistoriesOffPages,
                     QStringLiteral("These construction-history folders are not shown: their numbers are "
                                    "outside 1 to 99, the numbers of the customer tab's pages. They are left "
                                    "as they are:")),
            Global::HistoriesOffPages)};
    parts.removeAll(QString());
    const QString text = parts.join(QStringLiteral("\r\n\r\n"));
    if (!text.isEmpty() && FirstNamingSinceChoice(text))
        MsgBox(text, vbOKOnly | vbExclamation);
}

// ---- Parsers ---------------------------------------------------------------

UserDataRecordType ParseUserData(const QByteArray& bytes)
{
    LineCursor in(bytes);
    UserDataRecordType u;
    for (QString* field : {&u.CustomerCode, &u.CustomerName, &u.NameReading, &u.SiteName, &u.PostalCode,
                           &u.Address, &u.Phone1, &u.Phone2, &u.Mail, &u.RegistrationDate})
        *field = in.next();
    u.CustomerMemo = in.rest();
    return u;
}

void ParseMakerData(const QByteArray& bytes, ArrayConfigurationType& into)
{
    LineCursor in(bytes);
    into.TotalPm = in.next();
    for (int g = 0; g < GroupCount && !in.atEnd(); ++g) {
        into.GroupMaker[g] = in.next();
        for (int k = 0; k < RowsPerGroup; ++k) {
            const QStringList parts = in.next().split(u',');
            StringRow& row = into.StringRows[g * RowsPerGroup + k];
            if (parts.size() < 5)
                continue; // too short to be a row: the row stays as it was
            row.ModelCode = parts[0];
            row.SeriesCount = parts[1];
            row.ModulePm = parts[2];
            row.ModuleVoc = parts[3];
            row.ModuleIsc = parts[4];
            row.ParallelCount = parts.size() >= 6 ? parts[5] : QString();
        }
        GroupPowConEntry& pc = into.GroupPowCon[g];
        pc.PowConNo = in.next();
        pc.PowConMaker = in.next();
        pc.PowConModel = in.next();
    }
    into.ExtMemo = in.rest();
}

QString ReadMarkedTotal(const QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0 || line.left(comma).toUpper() != QStringLiteral("SEL_OK"))
        return NoTotal;
    const QString value = line.mid(comma + 1);
    const qsizetype next = value.indexOf(u',');
    return next < 0 ? value : value.left(next);
}

MeasDataContent ParseMeasData(const QByteArray& bytes, const QString& folderName)
{
    MeasDataContent out;
    HistoryRecord& r = out.record;
    LineCursor in(bytes);
    if (in.atEnd()) {
        const qsizetype cut = folderName.indexOf(u'_');
        r.HistoryName = cut < 0 ? QString() : folderName.mid(cut + 1);
        r.HistoryPmTotal = r.HistoryVocTotal = r.HistoryIscTotal = NoTotal;
        return out;
    }
    r.HistoryName = in.next();
    r.MeasDate = in.next();
    r.HistoryPmTotal = ReadMarkedTotal(in.next());
    r.HistoryVocTotal = ReadMarkedTotal(in.next());
    r.HistoryIscTotal = ReadMarkedTotal(in.next());
    for (int j = 0; j < PictureSlots; ++j)
        out.olderPictures[j] = in.next();
    in.skipTo(MeasDataMemoLine);
    r.HistoryMemo = in.rest();
    return out;
}

bool MeasDataTotalsMarked(const QByteArray& bytes)
{
    const QStringList lines = AnsiCodec::splitLines(bytes);
    const qsizetype last = std::min<qsizetype>(3, lines.size());
    return last > 0 && lines.at(last - 1).toUpper().contains(QStringLiteral("SEL_OK"));
}

QByteArray ClearOlderPictureLines(const QByteArray& bytes, const PictureSlotFlags& which)
{
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(bytes);
    for (int j = 0; j < PictureSlots; ++j)
        if (which[j] && MeasDataPictureLine + j < lines.size())
            lines[MeasDataPictureLine + j].clear();
    return AnsiCodec::joinLineBytes(lines);
}

PictureNames ParsePictureData(const QByteArray& bytes)
{
    LineCursor in(bytes);
    PictureNames names;
    for (int j = 0; j < PictureSlots; ++j) {
        const QString line = in.next();
        if (IsSafeNamePart(line))
            names[j] = line;
    }
    return names;
}

ContractorRecord ParseContractors(const QByteArray& bytes)
{
    LineCursor in(bytes);
    ContractorRecord c;
    for (int k = 0; k < ContractorCount; ++k) {
        c.ContractorNames[k] = in.next();
        c.ContractorPhones[k] = in.next();
        c.ContractorPersons[k] = in.next();
    }
    return c;
}

// ---- Writers ---------------------------------------------------------------

QByteArray UserDataBytes(const UserDataRecordType& u, const QByteArray& before)
{
    return DataFileBytes({u.CustomerCode, u.CustomerName, u.NameReading, u.SiteName, u.PostalCode, u.Address,
                          u.Phone1, u.Phone2, u.Mail, u.RegistrationDate},
                         u.CustomerMemo, AnsiCodec::splitLineBytes(before));
}

QByteArray MakerDataBytes(const ArrayConfigurationType& a, const QByteArray& before)
{
    QStringList lines{a.TotalPm};
    for (int g = 0; g < GroupCount; ++g) {
        lines << a.GroupMaker[g];
        for (int k = 0; k < RowsPerGroup; ++k) {
            const StringRow& r = a.StringRows[g * RowsPerGroup + k];
            lines << QStringList{r.ModelCode, r.SeriesCount, r.ModulePm,
                                 r.ModuleVoc, r.ModuleIsc,   r.ParallelCount}
                         .join(u',');
        }
        const GroupPowConEntry& pc = a.GroupPowCon[g];
        lines << pc.PowConNo << pc.PowConMaker << pc.PowConModel;
    }
    return DataFileBytes(lines, a.ExtMemo, AnsiCodec::splitLineBytes(before));
}

QByteArray MeasDataBytes(const HistoryRecord& h, bool marked, const PictureNames& olderPictures,
                         const QByteArray& before)
{
    const QString prefix = marked ? MarkedPrefix : QString();
    return DataFileBytes({h.HistoryName, h.MeasDate, prefix + h.HistoryPmTotal, prefix + h.HistoryVocTotal,
                          prefix + h.HistoryIscTotal, olderPictures[0], olderPictures[1], olderPictures[2],
                          olderPictures[3]},
                         h.HistoryMemo, AnsiCodec::splitLineBytes(before));
}

QByteArray PictureDataBytes(const PictureNames& names)
{
    QStringList lines;
    for (const QString& name : names)
        lines << (HeldFileName(name) == name ? name : QString());
    return AnsiCodec::joinLines(lines);
}

QByteArray ContractorBytes(const ContractorRecord& c, const QByteArray& before)
{
    QStringList lines;
    for (int k = 0; k < ContractorCount; ++k)
        lines << c.ContractorNames[k] << c.ContractorPhones[k] << c.ContractorPersons[k];
    return DataFileBytes(lines, AnsiCodec::splitLineBytes(before));
}

CustomerTextBytes CustomerTextBytesOnDisk(const QString& key)
{
    CustomerTextBytes texts;
    if (!IsSafeNamePart(key))
        return texts;
    const QString c = UserDataFolder(key);
    const auto lines = [](const QString& path) { return AnsiCodec::splitLineBytes(BytesBefore(path)); };
    texts.user = DataFileTextBytes(lines(c + u'/' + UserDataFile), UserDataFields);
    texts.maker = DataFileTextBytes(lines(c + u'/' + MakerDataFile), MakerDataLines);
    for (int i = 0; i < MaxHistories; ++i) {
        const HistoryRecord& record = Global::HistoryRecords[std::size_t(i)];
        const QString h = record.HistoryName.isEmpty() ? QString() : HistoryFolderPath(c, record);
        if (h.isEmpty())
            continue;
        texts.meas[std::size_t(i)] = DataFileTextBytes(lines(h + MeasDataFile), MeasDataLines);
        texts.contractors[std::size_t(i)] = DataFileTextBytes(lines(h + ContractorFile), ContractorLines);
    }
    return texts;
}

// ---- Folder procedures -----------------------------------------------------

bool UserDataRead(const QString& folder)
{
    bool read = false;
    std::int32_t folders = 0;
    Guarded(QStringLiteral("UserDataRead"), [&] {
        if (!IsSafeNamePart(folder))
            return;
        const QString c = UserDataFolder(folder);
        const QString userPath = c + u'/' + UserDataFile;
        if (!IsDataFile(userPath))
            return;
        // The folder read is the one its commands will act on: taken before
        // its files, so that a folder put in its place meanwhile is told.
        const FolderIdentity identity = FolderIdentityOf(c);
        const QByteArray userBytes = ReadFileOrThrow(userPath);
        const QByteArray makerBytes = ReadFileOrThrow(c + u'/' + MakerDataFile);

        // Everything is read into fresh records first and replaces the loaded
        // customer only at the end, so that a failed read leaves the previous
        // customer whole.
        auto s = std::make_unique<CustomerSnapshot>();
        NoteSeen(s->files, c, UserDataFile, userBytes);
        NoteSeen(s->files, c, MakerDataFile, makerBytes);
        PutBackParkedHistories(c);
        s->user = ParseUserData(userBytes);
        s->array = ArrayConfigurationType{};
        const ArrayConfigurationType& old = Global::ArrayConfiguration;
        // Derived when the array configuration window is filled, not stored:
        // they stay as they are.
        s->array.GroupRatedPm = old.GroupRatedPm;
        s->array.GroupPmTempCoef = old.GroupPmTempCoef;
        s->array.GroupAlpha = old.GroupAlpha;
        s->array.GroupBeta = old.GroupBeta;
        s->array.GroupRs = old.GroupRs;
        s->array.GroupK = old.GroupK;
        s->array.GroupCellsDown = old.GroupCellsDown;
        s->array.GroupCellsAcross = old.GroupCellsAcross;
        ParseMakerData(makerBytes, s->array);

        // The documents folder is no history, whichever language named it.
        const QStringList documents = DocumentsFolderNames();
        for (const QString& name : ListUnderscoreFolders(c)) {
            if (documents.contains(name))
                continue;
            if (s->historyCount >= MaxHistories)
                s->unlisted << name; // the customer tab has pages for 99 histories
            else
                s->folderNames[s->historyCount++] = name;
        }
        if (!ReadHistories(c, s->folderNames, s->historyCount, s->unlisted, s->histories, s->contractors,
                           s->noPage, s->files))
            return; // reported; the customer loaded before stays

        Global::UserDataRecord = s->user;
        Global::ArrayConfiguration = s->array;
        Global::HistoryRecords = s->histories;
        Global::ContractorRecords = s->contractors;
        Global::HistoryCount = s->historyCount;
        Global::HistoryFolderNames = s->folderNames;
        Global::HistoryCopies = s->noPage.copies;
        Global::HistoriesNotShown = s->noPage.notShown;
        Global::HistoriesOffPages = s->noPage.offPages;
        Global::RecordsFolder = folder;
        Global::RecordsFolderId = identity;
        Global::RecordsFiles = s->files;
        // Every history folder is counted, those past the names kept too.
        folders = s->historyCount + std::int32_t(s->unlisted.size());
        read = true;
    });
    if (read && Global::ShowHistoryTotalHook)
        Guarded(QStringLiteral("UserDataRead"), [folders] { Global::ShowHistoryTotalHook(folders); });
    return read;
}

bool UserDataRead2(const QString& folder)
{
    if (!IsSafeNamePart(folder))
        return false;
    auto histories = std::make_unique<HistoryRecordArray>();
    auto contractors = std::make_unique<ContractorRecordArray>();
    FoldersOnNoPage noPage;
    CustomerFilesSeen files;
    if (!ReadHistories(UserDataFolder(folder), Global::HistoryFolderNames, Global::HistoryCount, {},
                       *histories, *contractors, noPage, files))
        return false;
    Global::HistoryRecords = *histories;
    Global::ContractorRecords = *contractors;
    Global::HistoryCopies = noPage.copies;
    Global::HistoriesNotShown = noPage.notShown;
    Global::HistoriesOffPages = noPage.offPages;
    // The histories' files as read now; the customer's own as before.
    for (auto it = Global::RecordsFiles.begin(); it != Global::RecordsFiles.end();)
        it = it.key().contains(u'/') ? Global::RecordsFiles.erase(it) : std::next(it);
    Global::RecordsFiles.insert(files);
    return true;
}

bool UserDataSave(const QString& key, bool keepPictureData)
{
    PictureCheck pictures;
    QStringList changedOutside;
    const bool saved = Guarded(QStringLiteral("UserDataSave"), [&] {
        if (!IsSafeNamePart(key))
            throw AppError(52);
        if (Global::UserDataScreenToRecordsHook)
            Global::UserDataScreenToRecordsHook();
        if (Global::CurUserRow == 0) {
            // A customer not listed yet takes the row after the listed ones.
            Global::CurUserIndex = Global::UserListCount;
            Global::CurUserRow = Global::UserListCount + 1;
        }
        if (Global::CurUserIndex < 0 || Global::CurUserIndex >= UserListCapacity)
            throw AppError(9);
        Global::UserListItems[Global::CurUserIndex] = ListItemOf(Global::UserDataRecord, key);

        // History names the user gave become folder names: refuse any that
        // could name a place outside the customer folder before anything is
        // written. A name left as read keeps its folder, whatever it holds.
        for (int i = 0; i < MaxHistories; ++i) {
            const HistoryRecord& record = Global::HistoryRecords[i];
            if (!record.HistoryName.isEmpty() && SavedHistoryFolderName(record, i) != record.FolderName &&
                !IsSafeNamePart(record.HistoryName))
                throw AppError(52);
        }

        // A customer read from disk has its folder, and each history page its
        // own: one gone since, or another folder under its name (renamed or
        // renumbered in a file manager or by another copy of the program),
        // is named before anything is written, never made a second time nor
        // written into. A new customer's folder is made.
        const QString c = UserDataFolder(key);
        if (!Global::LoadedCustomerKey.isEmpty() || IsPlainFolder(c))
            CheckCustomerFolders(
                c, Global::LoadedCustomerKey.isEmpty() ? FolderIdentity{} : Global::LoadedCustomerId,
                PagesChecked::All);
        CheckHistoryFolderNamesFree(c);
        CheckHistoriesReadable(c);
        // Every file the save writes over still holds what the tab showed:
        // another copy's saved edit is never written over with this older
        // view of the whole file.
        if (!Global::LoadedCustomerKey.isEmpty()) {
            changedOutside = CustomerFilesChangedOutside(c, keepPictureData);
            if (!changedOutside.isEmpty())
                return;
        }

        // Every text becomes file bytes before anything is written: one that
        // the files cannot hold stops the save with every file as it was.
        const QByteArray userBytes =
            UserDataBytes(Global::UserDataRecord, BytesBefore(c + u'/' + UserDataFile));
        const QByteArray makerBytes =
            MakerDataBytes(Global::ArrayConfiguration, BytesBefore(c + u'/' + MakerDataFile));
        for (int i = 0; i < MaxHistories; ++i) {
            const HistoryRecord& record = Global::HistoryRecords[i];
            if (!record.HistoryName.isEmpty()) {
                // A history without a folder yet has no files to keep.
                const QString h = HistoryFolderPath(c, record);
                const auto was = [&h](const QString& file) {
                    return h.isEmpty() ? QByteArray() : BytesBefore(h + file);
                };
                MeasDataBytes(record, false, {}, was(MeasDataFile));
                ContractorBytes(Global::ContractorRecords[i], was(ContractorFile));
            }
        }

        MakeFolderOrThrow(c);

        WriteFileOrThrow(c + u'/' + MakerDataFile, makerBytes);
        SavedAsSeen(c, MakerDataFile, makerBytes);

        // One named in another language serves as well: no second one.
        const QString documents = NamedFolderIn(c, DocumentsFolderNames(), DocumentsFolderName());
        if (!documents.isEmpty() && KindOf(documents) != DiskKind::Folder) {
            MakeFolderOrThrow(documents);
            const QString marker = DocumentsMarkerName();
            if (IsSafeNamePart(marker)) {
                WriteFileOrThrow(documents + u'/' + marker, QByteArrayLiteral("\r\n"));
                SavedAsSeen(c, PathFileName(documents) + u'/' + marker, QByteArrayLiteral("\r\n"));
            }
        }
        RemoveLeftOvers(documents); // what a marker write killed half-way left

        const QStringList pictureFolderNames = PictureFolderNames();
        for (int i = 0; i < MaxHistories; ++i) {
            HistoryRecord& record = Global::HistoryRecords[i];
            if (!record.HistoryName.isEmpty())
                SaveHistory(c, i, record, Global::ContractorRecords[i], keepPictureData, pictureFolderNames,
                            pictures);
        }

        // Last: a customer is listed only once this file is there.
        WriteFileOrThrow(c + u'/' + UserDataFile, userBytes);
        SavedAsSeen(c, UserDataFile, userBytes);
        Global::RecordsFolder = key;
        Global::RecordsFolderId = FolderIdentityOf(c);
    });
    if (!changedOutside.isEmpty()) {
        TellChangedOutside(changedOutside);
        return false;
    }
    ReportPictureCheck(pictures, QStringLiteral("UserDataSave"));
    return saved;
}

QStringList CustomerFilesChangedOutside(const QString& folder, bool keepPictureData)
{
    QStringList files{UserDataFile, MakerDataFile};
    for (const HistoryRecord& record : Global::HistoryRecords) {
        if (record.HistoryName.isEmpty() || record.FolderName.isEmpty())
            continue;
        for (const QString& file : {MeasDataFile, PictureDataFile, ContractorFile})
            if (file != PictureDataFile || !keepPictureData)
                files << record.FolderName + u'/' + file;
    }
    // A file the tab never read (a history folder made by a picture's
    // registration) is taken as it stands.
    QList<SeenFile> seen;
    for (const QString& relative : files)
        if (const auto it = Global::LoadedCustomerFiles.constFind(relative);
            it != Global::LoadedCustomerFiles.cend())
            seen << SeenFile{folder + u'/' + relative, it->present, it->digest};
    return ChangedSinceSeen(seen);
}

void TakeWrittenAsSeen(const QString& path, const QByteArray& bytes)
{
    const std::pair<const QString*, CustomerFilesSeen*> owners[] = {
        {&Global::RecordsFolder, &Global::RecordsFiles},
        {&Global::LoadedCustomerKey, &Global::LoadedCustomerFiles}};
    for (const auto& [key, files] : owners) {
        const QString folder = key->isEmpty() ? QString() : UserDataFolder(*key) + u'/';
        if (!folder.isEmpty() && path.startsWith(folder))
            files->insert(path.mid(folder.size()), SeenAs(path, bytes));
    }
    TakeMadeAsShown(path);
}

void TakeMadeAsShown(const QString& path)
{
    const QString& key = Global::LoadedCustomerKey;
    const QString folder = key.isEmpty() ? QString() : UserDataFolder(key);
    if (Global::LoadedCustomerTree.taken && !folder.isEmpty() && path.startsWith(folder + u'/'))
        TakeIntoSeenTree(Global::LoadedCustomerTree, folder, path.mid(folder.size() + 1));
}

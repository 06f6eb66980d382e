#include "catalog/ModelFiles.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"
#include "platform/FolderReader.h"
#include "platform/TextOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Module files of the versioned layout: line 1 the version, then these
// fields line by line (-1: a reserved line, read and dropped), then the memo.
constexpr int kVersionedLines[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                   14, 15, 16, 17, 18, 19, 22, -1, -1, -1, -1, 21};
// The old layout: fields 1 to 19, the picture, then the memo.
constexpr int kOldLines[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                             11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
constexpr int kModuleMemo = 20;
// Power-conditioner files: fields 1 to 24, the picture (26), then the memo.
constexpr int kPowConLines[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26};
constexpr int kPowConMemo = 25;

const QString kVersionLine = QStringLiteral("VER.8");

// The lines of a file's bytes, split as every reader of these files splits
// them: at CR LF or a lone CR, or at LF in a file without any CR; what
// follows the last line end is one more line when it is not empty.
class LineCursor {
  public:
    explicit LineCursor(const QByteArray& bytes)
        : at(bytes.constData()), end(at + bytes.size()),
          hasCr(!bytes.isEmpty() && std::memchr(at, '\r', std::size_t(bytes.size())) != nullptr)
    {
    }
    bool atEnd() const { return at >= end; }
    const char* position() const { return at; }
    const char* fileEnd() const { return end; }
    bool crLines() const { return hasCr; }
    // The next line without its line end; false when there is none.
    bool next(const char*& line, qsizetype& size)
    {
        if (at >= end)
            return false;
        line = at;
        const auto* stop = static_cast<const char*>(std::memchr(at, hasCr ? '\r' : '\n', std::size_t(end - at)));
        if (!stop) {
            size = end - at;
            at = end;
            return true;
        }
        size = stop - at;
        at = stop + 1;
        if (hasCr && at < end && *at == '\n')
            ++at;
        return true;
    }

  private:
    const char* at;
    const char* end;
    bool hasCr;
};

// The rest of the file from `lines` on, its lines joined with CR LF. Bytes
// whose lines already end in CR LF are decoded in one piece.
QString restJoined(LineCursor& lines)
{
    const char* from = lines.position();
    qsizetype size = lines.fileEnd() - from;
    bool plain = lines.crLines();
    for (const char* p = from; plain;) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(from + size - p)));
        if (!cr)
            break;
        plain = cr + 1 < from + size && cr[1] == '\n';
        p = cr + 2;
    }
    if (plain) {
        if (size >= 2 && from[size - 2] == '\r' && from[size - 1] == '\n')
            size -= 2;
        return AnsiCodec::decodeKeepingBytes(from, size);
    }
    QStringList rest;
    const char* line = nullptr;
    qsizetype n = 0;
    while (lines.next(line, n))
        rest << AnsiCodec::decodeKeepingBytes(line, n);
    return rest.join(QStringLiteral("\r\n"));
}

// Sets `field` to a line's text. Plain ASCII goes into the room the field
// has already, so that a catalogue read again over its own records
// allocates little. A byte that is no character of the code page is kept
// (AnsiCodec::decodeKeepingBytes), so that the model is written back with
// the bytes it was read with.
void assignLine(QString& field, const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            field = AnsiCodec::decodeKeepingBytes(data, size);
            return;
        }
    }
    field.resize(0);
    field.append(QLatin1StringView(data, size));
}

// Fills `model` (every field emptied first, the code given) from the lines
// of `lines` by the layout `fields`; missing lines read as empty; the lines
// after the layout are the memo, joined with CR LF.
template <class Model, std::size_t N, std::size_t L>
void readLayout(Model& model, const QString& code, LineCursor& lines, const std::array<QString Model::*, N>& table,
                const int (&fields)[L], int memoField)
{
    for (auto field : table)
        (model.*field).resize(0);
    model.ModelCode = code;
    const char* line = nullptr;
    qsizetype size = 0;
    for (int f : fields) {
        if (!lines.next(line, size))
            return;
        if (f >= 0)
            assignLine(model.*table[std::size_t(f)], line, size);
    }
    if (!lines.atEnd())
        model.*table[std::size_t(memoField)] = restJoined(lines);
}

bool isVersionedModuleFile(const QByteArray& bytes)
{
    return bytes.size() >= 4 && qstrnicmp(bytes.constData(), "VER.", 4) == 0;
}

void parseModuleInto(ModuleModelRecord& m, const QByteArray& bytes, const QString& code)
{
    LineCursor lines(bytes);
    if (isVersionedModuleFile(bytes)) {
        const char* first = nullptr;
        qsizetype size = 0;
        lines.next(first, size);
        readLayout(m, code, lines, ModuleFields, kVersionedLines, kModuleMemo);
    } else {
        readLayout(m, code, lines, ModuleFields, kOldLines, kModuleMemo);
    }
}

void parsePowConInto(PowConModelRecord& m, const QByteArray& bytes, const QString& code)
{
    LineCursor lines(bytes);
    readLayout(m, code, lines, PowConFields, kPowConLines, kPowConMemo);
}

// The lines of a model file's bytes as its layout `fields` gives them to
// the fields: field f's line (reserved lines and those past the end of the
// file left out), and the memo's lines from `memoField` on.
template <std::size_t L>
std::vector<QList<QByteArray>> fieldLines(const QByteArray& bytes, const int (&fields)[L], int fieldCount,
                                          int memoField, bool versionLine)
{
    std::vector<QList<QByteArray>> byField(static_cast<std::size_t>(fieldCount));
    LineCursor lines(bytes);
    const char* line = nullptr;
    qsizetype size = 0;
    if (versionLine)
        lines.next(line, size);
    for (int f : fields) {
        if (!lines.next(line, size))
            return byField;
        if (f >= 0)
            byField[std::size_t(f)] = {QByteArray(line, size)};
    }
    while (lines.next(line, size))
        byField[std::size_t(memoField)] << QByteArray(line, size);
    return byField;
}

// The file of `model` in the layout `fields` after the lines `head`. With
// `before`, the model's file as it stands read by `beforeFields` (its own
// layout), every text the model holds unchanged keeps the bytes it was read
// from (DataFileBytes).
template <class Model, std::size_t N, std::size_t L, std::size_t B>
QByteArray writeLayout(const Model& model, const QStringList& head,
                       const std::array<QString Model::*, N>& table, const int (&fields)[L], int memoField,
                       const QByteArray& before, const int (&beforeFields)[B], bool beforeVersioned)
{
    QStringList lines = head;
    for (int f : fields)
        lines << (f >= 0 ? model.*table[std::size_t(f)] : QString());
    // The memo's own lines become file lines; an empty memo is one empty line.
    const QString& memo = model.*table[std::size_t(memoField)];
    if (before.isEmpty())
        return DataFileBytes(lines, memo);
    const std::vector<QList<QByteArray>> was =
        fieldLines(before, beforeFields, int(N), memoField, beforeVersioned);
    QList<QByteArray> kept;
    if (!head.isEmpty())
        kept << (beforeVersioned ? AnsiCodec::splitLineBytes(before).value(0) : QByteArray());
    for (int f : fields)
        kept << (f >= 0 ? was[std::size_t(f)].value(0) : QByteArray());
    kept << was[std::size_t(memoField)];
    return DataFileBytes(lines, memo, kept);
}

// The entries of one kind of an open folder (`path`), hidden ones left out,
// sorted as a user sees them; names that cannot be shown are reported once.
QStringList sortedEntries(const FolderReader& folder, const QString& path, bool folders)
{
    NamesLeftOut leftOut;
    leftOut.folder = path;
    QStringList names = folders ? folder.subfolders(&leftOut) : folder.files(&leftOut);
    ReportNamesNotShown(leftOut);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith(u'.'); }),
                names.end());
    SortNamesAsListed(names);
    return names;
}

bool isModelFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive);
}

QStringList modelFilesOf(const FolderReader& folder, const QString& path)
{
    QStringList files = sortedEntries(folder, path, false);
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString& f) { return !isModelFileName(f); }),
                files.end());
    return files;
}

// The code of a model file the catalogue takes (see CatalogNameAccepted).
bool modelCodeAccepted(const QString& code)
{
    return !code.isEmpty() && IsPortableCatalogName(code, true);
}

void addProblem(CatalogLoadResult& r, int number, const QString& path)
{
    if (r.problems++ == 0) {
        r.firstNumber = number;
        r.firstPath = path;
    }
}

// Why a folder listed a moment ago could not be opened: gone (76), or not
// to be read (70).
int unreadableFolderNumber(const QString& folder)
{
    const int number = FolderReadFailure(folder);
    return number != 0 ? number : 70;
}

// Reads the model files of the maker folder `makerFolder` into `maker`'s
// models, over the records there from `loaded` on (which it advances past
// each model read); what it meets goes into `result`.
template <class Model, class Parse>
void loadMaker(CatalogMakerOf<Model>& maker, const QString& makerFolder, std::size_t& loaded,
               CatalogLoadResult& result, Parse parse, const ModelFileReader& read, QByteArray& bytes)
{
    const FolderReader dir(makerFolder);
    if (!dir.isOpen()) {
        addProblem(result, unreadableFolderNumber(makerFolder), makerFolder);
        return;
    }
    const QStringList files = modelFilesOf(dir, makerFolder);
    maker.Models.reserve(std::size_t(std::min<qsizetype>(files.size(), Catalog::MaxModels)));
    for (const QString& file : files) {
        const QString code = ModelCodeOf(file);
        if (!modelCodeAccepted(code)) {
            result.refusedNames << maker.MakerName + u'/' + file;
            continue;
        }
        if (loaded == std::size_t(Catalog::MaxModels)) {
            addProblem(result, 9, makerFolder + u'/' + file);
            continue;
        }
        FolderReader::ReadOutcome got = FolderReader::ReadOutcome::Read;
        if (read) {
            auto given = read(makerFolder + u'/' + file);
            got = !given                              ? FolderReader::ReadOutcome::Failed
                  : given->size() > MaxModelFileBytes ? FolderReader::ReadOutcome::TooLarge
                                                      : FolderReader::ReadOutcome::Read;
            bytes = given.value_or(QByteArray());
        } else {
            got = dir.readAtMost(file, MaxModelFileBytes, bytes);
        }
        if (got == FolderReader::ReadOutcome::TooLarge) {
            result.oversized << maker.MakerName + u'/' + file;
            continue;
        }
        if (got == FolderReader::ReadOutcome::Failed) {
            // A file removed since the folder was listed is no file
            // that may not be read.
            const QString path = makerFolder + u'/' + file;
            addProblem(result, ReadFailureNumber(path), path);
            continue;
        }
        if (loaded == maker.Models.size())
            maker.Models.emplace_back();
        parse(maker.Models[loaded++], bytes, code);
    }
}

template <class Model, class Parse>
CatalogLoadResult loadCatalog(int side, std::array<CatalogMakerOf<Model>, Catalog::MaxMakers>& table,
                              std::int32_t& count, Parse parse, const ModelFileReader& read)
{
    // The records of the last load are read over where the new one has as
    // many; the rest are dropped at the end.
    std::array<std::size_t, Catalog::MaxMakers> used{};
    for (auto& maker : table) {
        maker.MakerName.clear();
        maker.ModelCount = 0;
    }
    count = 0;
    struct DropUnused {
        std::array<CatalogMakerOf<Model>, Catalog::MaxMakers>& table;
        const std::array<std::size_t, Catalog::MaxMakers>& used;
        ~DropUnused()
        {
            for (std::size_t j = 0; j < table.size(); ++j) {
                auto& models = table[j].Models;
                models.erase(models.begin() + std::ptrdiff_t(std::min(used[j], models.size())), models.end());
                table[j].ModelCount = std::int32_t(models.size());
            }
        }
    } dropUnused{table, used};

    CatalogLoadResult result;
    const QString folder = CatalogFolder(side);
    const FolderReader catalogue(folder);
    if (!catalogue.isOpen()) {
        if (KindOf(folder) != DiskKind::Folder) {
            MakeFolder(folder);
            return result;
        }
        result.folderFound = true;
        addProblem(result, unreadableFolderNumber(folder), folder);
        return result;
    }
    result.folderFound = true;

    // Makers first, then their models.
    for (const QString& name : sortedEntries(catalogue, folder, true)) {
        if (!CatalogNameAccepted(name, false)) {
            result.refusedNames << name;
            continue;
        }
        if (count == Catalog::MaxMakers) {
            addProblem(result, 9, folder + u'/' + name);
            continue;
        }
        table[std::size_t(count++)].MakerName = name;
    }
    QByteArray bytes;
    for (int j = 0; j < count; ++j)
        loadMaker(table[std::size_t(j)], folder + u'/' + table[std::size_t(j)].MakerName,
                  used[std::size_t(j)], result, parse, read, bytes);
    return result;
}

// Reads the models of maker `maker` of `table` anew from its folder; the
// records past those read are dropped.
template <class Model, class Parse>
CatalogLoadResult loadOneMaker(int side, std::array<CatalogMakerOf<Model>, Catalog::MaxMakers>& table,
                               int count, int maker, Parse parse)
{
    CatalogLoadResult result;
    if (maker < 0 || maker >= count || maker >= Catalog::MaxMakers)
        return result;
    auto& entry = table[std::size_t(maker)];
    std::size_t loaded = 0;
    QByteArray bytes;
    loadMaker(entry, MakerFolder(side, entry.MakerName), loaded, result, parse, {}, bytes);
    entry.Models.erase(entry.Models.begin() + std::ptrdiff_t(std::min(loaded, entry.Models.size())),
                       entry.Models.end());
    entry.ModelCount = std::int32_t(entry.Models.size());
    return result;
}

} // namespace

QString ModelCodeOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

ModuleModelRecord ParseModuleModel(const QByteArray& bytes, const QString& code)
{
    ModuleModelRecord m;
    parseModuleInto(m, bytes, code);
    return m;
}

PowConModelRecord ParsePowConModel(const QByteArray& bytes, const QString& code)
{
    PowConModelRecord m;
    parsePowConInto(m, bytes, code);
    return m;
}

QByteArray ModuleModelBytes(const ModuleModelRecord& model, const QByteArray& before)
{
    if (isVersionedModuleFile(before))
        return writeLayout(model, {kVersionLine}, ModuleFields, kVersionedLines, kModuleMemo, before,
                           kVersionedLines, true);
    return writeLayout(model, {kVersionLine}, ModuleFields, kVersionedLines, kModuleMemo, before, kOldLines,
                       false);
}

QByteArray PowConModelBytes(const PowConModelRecord& model, const QByteArray& before)
{
    return writeLayout(model, {}, PowConFields, kPowConLines, kPowConMemo, before, kPowConLines, false);
}

QList<QByteArray> ModelFieldBytes(int side, const QByteArray& bytes)
{
    std::vector<QList<QByteArray>> byField;
    int memoField = kPowConMemo;
    if (side == Catalog::ModuleSide) {
        memoField = kModuleMemo;
        byField = isVersionedModuleFile(bytes)
                      ? fieldLines(bytes, kVersionedLines, int(ModuleFields.size()), kModuleMemo, true)
                      : fieldLines(bytes, kOldLines, int(ModuleFields.size()), kModuleMemo, false);
    } else {
        byField = fieldLines(bytes, kPowConLines, int(PowConFields.size()), kPowConMemo, false);
    }
    QList<QByteArray> out;
    for (std::size_t f = 0; f < byField.size(); ++f) {
        const QList<QByteArray>& lines = byField[f];
        out << (int(f) == memoField ? DataFileTextBytes(lines, 0).value(0) : lines.value(0));
    }
    return out;
}

QByteArray NewModelBytes(int side)
{
    const int lines = side == Catalog::ModuleSide ? Catalog::NewModuleFileLines : Catalog::NewPowConFileLines;
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out.append("\r\n");
    return out;
}

QString CatalogFolderName(int side)
{
    return side == Catalog::ModuleSide ? QStringLiteral("MODULE_DATA") : QStringLiteral("POWER_CONDITIONER_DATA");
}

QString CatalogFolder(int side)
{
    return Global::DataFolder + u'/' + CatalogFolderName(side);
}

QString MakerFolder(int side, const QString& maker)
{
    return CatalogFolder(side) + u'/' + maker;
}

QString ModelFilePath(int side, const QString& maker, const QString& code)
{
    return MakerFolder(side, maker) + u'/' + code + QStringLiteral(".dat");
}

QString ModelFileOnDisk(int side, const QString& maker, const QString& code)
{
    const QString folder = MakerFolder(side, maker);
    for (const QString& file : ListModelFiles(folder))
        if (ModelCodeOf(file) == code)
            return folder + u'/' + file;
    return ModelFilePath(side, maker, code);
}

QStringList ListMakerFolders(const QString& catalogFolder)
{
    return sortedEntries(FolderReader(catalogFolder), catalogFolder, true);
}

QStringList ListModelFiles(const QString& makerFolder)
{
    return modelFilesOf(FolderReader(makerFolder), makerFolder);
}

bool IsPortableCatalogName(const QString& name, bool modelCode)
{
    if (name.isEmpty())
        return true;
    if (!modelCode)
        return IsPortableName(name);
    return IsPortableName(name + QStringLiteral(".dat")) && !name.contains(u',');
}

bool CatalogNameAccepted(const QString& name, bool modelFile)
{
    if (!modelFile)
        return !name.isEmpty() && IsPortableCatalogName(name, false);
    return modelCodeAccepted(ModelCodeOf(name));
}

bool CatalogEntryRefused(const QString& relative, bool folder)
{
    const QStringList parts = relative.split(u'/');
    // Entries the catalogue never lists are copied as they are.
    if (parts[0].startsWith(u'.') || (parts.size() == 1 && !folder))
        return false;
    if (!CatalogNameAccepted(parts[0], false))
        return true;
    return parts.size() == 2 && !folder && !parts[1].startsWith(u'.') && isModelFileName(parts[1]) &&
           !CatalogNameAccepted(parts[1], true);
}

CatalogLoadResult LoadModuleCatalog(ModuleCatalogTable& table, std::int32_t& count, const ModelFileReader& read)
{
    return loadCatalog(Catalog::ModuleSide, table, count, parseModuleInto, read);
}

CatalogLoadResult LoadPowConCatalog(PowConCatalogTable& table, std::int32_t& count, const ModelFileReader& read)
{
    return loadCatalog(Catalog::PowConSide, table, count, parsePowConInto, read);
}

CatalogLoadResult LoadModuleMaker(ModuleCatalogTable& table, std::int32_t count, int maker)
{
    return loadOneMaker(Catalog::ModuleSide, table, count, maker, parseModuleInto);
}

CatalogLoadResult LoadPowConMaker(PowConCatalogTable& table, std::int32_t count, int maker)
{
    return loadOneMaker(Catalog::PowConSide, table, count, maker, parsePowConInto);
}

QString PassedOverReport(const QStringList& refusedNames, const QStringList& oversized)
{
    // Each list named as every box names files: so that the box fits the
    // screen, however many the catalogue passed over.
    QStringList parts;
    auto add = [&](int key, const QStringList& names) {
        if (!names.isEmpty())
            parts << Global::UiText.value(key) + QStringLiteral("\r\n") + NameLines(names);
    };
    add(UiNamesPassedOver, refusedNames);
    add(UiFilesTooLarge, oversized);
    return parts.join(QStringLiteral("\r\n\r\n"));
}

#include "customers/CustomerList.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "customers/CustomerGlobals.h"
#include "customers/CustomerTab.h"
#include "customers/TabControls.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"
#include "platform/FolderReader.h"
#include "platform/TextOrder.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>

namespace {

constexpr int ListColumns = 8;
constexpr int ListLinesRead = 10; // lines 1 to 10 of UserData.csv
constexpr qsizetype MaxPath = 256;

// Column widths of blanks in the grid's font; the first column centred.
const QString ListFormat = QStringLiteral("^          |                        |                            |"
                                          "                  |            |                                |"
                                          "                 |              ");

void NoteError(CustomerScan& scan, const AppError& error)
{
    scan.errors << error;
}

// Names the customer's own file `path` when something is there that cannot
// be read as a plain file (a pipe, a socket, a folder, a link to a device,
// a file that may not be read): the customer is left out of the list, never
// without a word. Nothing for a file that is not there.
void NoteUnreadableFile(CustomerScan& scan, const QString& path)
{
    if (const int why = ReadFailureNumber(path); why != 53 && why != 76)
        NoteError(scan, FileError(why, path));
}

// The entry of the customer folder `name`, or nothing when the folder is no
// customer (a file missing). `bytes` is room for the file, kept from one
// customer to the next.
std::optional<UserListItem> ReadListEntry(const FolderReader& users, const QString& folder,
                                          const QString& name, CustomerScan& scan, QByteArray& bytes)
{
    const QString userFile = name + QStringLiteral("/UserData.csv");
    const QString makerFile = name + QStringLiteral("/MakerData.csv");
    // Paths the file checks cannot look up count as missing, as everywhere.
    if (folder.size() + 1 + std::max(userFile.size(), makerFile.size()) >= MaxPath)
        return std::nullopt;
    if (!users.isFile(makerFile)) {
        // A folder without it is no customer; one that may not be entered
        // may well be one, and is named, not passed over without a word.
        const QString path = folder + u'/' + name;
        if (const int why = FolderReadFailure(path); why != 0 && why != 76)
            NoteError(scan, FileError(why, path));
        else if (why == 0)
            NoteUnreadableFile(scan, folder + u'/' + makerFile);
        return std::nullopt;
    }
    if (users.readAtMost(userFile, std::numeric_limits<qint64>::max(), bytes) !=
        FolderReader::ReadOutcome::Read) {
        NoteUnreadableFile(scan, folder + u'/' + userFile);
        return std::nullopt;
    }
    // Only the lines the list shows are decoded; the memo is not.
    std::array<QByteArrayView, ListLinesRead> lines{};
    int found = 0;
    AnsiCodec::forEachLine(bytes, [&](QByteArrayView line) {
        lines[std::size_t(found++)] = line;
        return found < ListLinesRead;
    });
    if (found < ListLinesRead)
        NoteError(scan, FileError(62, folder + u'/' + userFile));
    // Read as the customer tab reads them (bytes that are no character
    // kept), so that the list shows the tab's texts and finds its customer.
    UserListItem item;
    const QByteArrayView parts[] = {lines[0], lines[1], lines[2], lines[3],
                                    lines[4], lines[5], lines[6], lines[9]};
    QString* const texts[] = {&item.CustomerCode, &item.CustomerName,    &item.NameReading,
                              &item.SiteName,     &item.PostalCode,      &item.Address,
                              &item.Phone1,       &item.RegistrationDate};
    AnsiCodec::decodeKeepingBytes(parts, texts, std::size(texts));
    item.FolderName = name;
    return item;
}

} // namespace

CustomerScan ScanCustomerFolders(const QString& userDataFolder)
{
    CustomerScan scan;
    const FolderReader users(userDataFolder);
    scan.namesLeftOut.folder = userDataFolder;
    QStringList folders = users.subfolders(&scan.namesLeftOut);
    // The order a user sees: names without regard to case.
    SortNamesAsListed(folders);
    scan.items.reserve(std::size_t(std::min<qsizetype>(folders.size(), Customer::UserListCapacity)));
    QByteArray bytes;
    for (const QString& name : folders) {
        std::optional<UserListItem> entry = ReadListEntry(users, userDataFolder, name, scan, bytes);
        if (!entry)
            continue;
        if (int(scan.items.size()) >= Customer::UserListCapacity) {
            NoteError(scan, AppError(9));
            break;
        }
        scan.items.push_back(std::move(*entry));
    }
    return scan;
}

int EffectiveSortColumn(int sortColumn)
{
    return sortColumn >= 0 && sortColumn < ListColumns ? sortColumn : 0;
}

int CompareListTexts(QStringView a, QStringView b, int sortDirection)
{
    const int c = CompareCaseBlind(a, b);
    if (c == 0)
        return 0;
    const int sign = c < 0 ? -1 : 1;
    return sortDirection == 1 ? -sign : sign;
}

const QString& ListCell(const UserListItem& item, int column)
{
    switch (column) {
    case 0:
        return item.CustomerCode;
    case 1:
        return item.CustomerName;
    case 2:
        return item.NameReading;
    case 3:
        return item.SiteName;
    case 4:
        return item.PostalCode;
    case 5:
        return item.Address;
    case 6:
        return item.Phone1;
    default:
        return item.RegistrationDate;
    }
}

std::vector<int> ListOrder(const std::vector<UserListItem>& items, int column, int sortDirection)
{
    // Each item's cell is looked up once, not at every comparison.
    std::vector<QStringView> cells;
    cells.reserve(items.size());
    for (const UserListItem& item : items)
        cells.emplace_back(ListCell(item, column));
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareListTexts(cells[std::size_t(a)], cells[std::size_t(b)], sortDirection) < 0;
    });
    return order;
}

// ---- The grid --------------------------------------------------------------

void UserListIni(bool visible)
{
    std::optional<AppError> failure;
    NamesLeftOut leftOut;
    Guarded(QStringLiteral("UserListIni"), [&] {
        UserDataClearLock();
        FlexGrid* grid = CustomerUi::UserGrid();
        if (!grid)
            return;

        grid->setRedraw(false);
        {
            // The view hears of the cells once, when all are filled.
            const GridBatch batch(grid);
            grid->Clear();
            grid->setGridFont(QStringLiteral("MS Gothic"), 9);
            grid->setFormatString(ListFormat);
            grid->setRows(2);
            for (int k = 0; k < ListColumns; ++k) {
                grid->setTextMatrix(0, k, Global::UiText.value(44 + k));
                grid->setCellAlignment(0, k, FlexGrid::flexAlignCenterCenter);
            }
            // Every data cell is left-aligned and vertically centred.
            for (int k = 0; k < ListColumns; ++k)
                grid->setColAlignment(k, FlexGrid::flexAlignLeftCenter);

            const QString userData = Global::DataFolder + QStringLiteral("/USER_DATA");
            CustomerScan scan = ScanCustomerFolders(userData);
            if (!scan.errors.isEmpty())
                failure = OneReport(scan.errors);
            leftOut = scan.namesLeftOut;
            const int count = int(scan.items.size());
            // The rows come in the sorted order: the same as the grid sorting
            // itself by MfgUserList_Compare, without moving every cell twice.
            const int column = EffectiveSortColumn(Global::SortColumn);
            const std::vector<int> order = ListOrder(scan.items, column, Global::SortDirection);
            for (int i = 0; i < count; ++i)
                Global::UserListItems[std::size_t(i)] = std::move(scan.items[std::size_t(i)]);
            Global::UserListCount = count;

            grid->setRows(count > 0 ? count + 1 : 1);
            for (int r = 0; r < count; ++r) {
                const UserListItem& item = Global::UserListItems[std::size_t(order[std::size_t(r)])];
                for (int k = 0; k < ListColumns; ++k)
                    grid->setTextMatrix(r + 1, k, ListCell(item, k));
                // The row is the folder it was listed from, wherever a sort
                // moves it.
                grid->setRowData(r + 1, item.FolderName);
            }
        }
        grid->setRedraw(true);
        grid->setVisible(visible);

        const bool any = grid->Rows() >= 2;
        for (int i : {0, 1, 2, 10, 11})
            CustomerUi::Enable("CmdBtn", i, any);
        if (any) {
            grid->setRow(1);
            grid->setCol(1);
            grid->setTopRow(1);
        }
        grid->viewport()->update();
        Global::HistoryNameEdited = false;
    });
    // Reported once the list is shown, so that the customers found stay
    // usable whatever one folder holds.
    if (failure)
        ShowErrorReport(QStringLiteral("UserListIni"), *failure);
    ReportNamesNotShown(leftOut);
}

int MfgUserList_Compare(int row1, int row2)
{
    int cmp = 0;
    Guarded(QStringLiteral("MfgUserList_Compare"), [&] {
        FlexGrid* grid = CustomerUi::UserGrid();
        if (!grid)
            return;
        const int column = grid->Col();
        cmp = CompareListTexts(grid->TextMatrix(row1, column), grid->TextMatrix(row2, column),
                               Global::SortDirection);
    });
    return cmp;
}

namespace {

void PaintRow(FlexGrid& grid, int row, quint32 back, quint32 fore)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        grid.setCellBackColor(row, col, back);
        grid.setCellForeColor(row, col, fore);
    }
}

} // namespace

void UserRawBackClear()
{
    try {
        FlexGrid* grid = CustomerUi::UserGrid();
        if (!grid)
            return;
        const int row = Global::CurUserRow;
        if (grid->Rows() <= 1 || row == 0 || row > grid->Rows() - 1)
            return;
        grid->setRedraw(false);
        PaintRow(*grid, row, UserRowBack, UserRowFore);
        grid->setRedraw(true);
        Global::CurUserRow = grid->Row();
    } catch (const AppError& e) {
        if (auto* grid = CustomerUi::UserGrid())
            grid->setRedraw(true);
        // An invalid row is no fault of the user's: nothing to change.
        if (e.number != 30009)
            ShowErrorReport(QStringLiteral("UserRawBackClear"), e);
    }
}

void HighlightCurrentUserRow()
{
    FlexGrid* grid = CustomerUi::UserGrid();
    if (!grid || grid->Row() < 1)
        return;
    grid->setRedraw(false);
    PaintRow(*grid, grid->Row(), UserRowSelectedBack, UserRowSelectedFore);
    grid->setRedraw(true);
    Global::CurUserRow = grid->Row();
}

bool FindUserRowByFolder(const QString& folder)
{
    FlexGrid* grid = CustomerUi::UserGrid();
    if (!grid || folder.isEmpty())
        return false;
    for (int row = 1; row < grid->Rows(); ++row) {
        if (grid->RowData(row).toString() == folder) {
            grid->setRow(row);
            return true;
        }
    }
    return false;
}

int UserListIndexOfRow(int row)
{
    FlexGrid* grid = CustomerUi::UserGrid();
    if (!grid || row < 1 || row >= grid->Rows())
        return -1;
    const QString folder = grid->RowData(row).toString();
    if (folder.isEmpty())
        return -1;
    for (int i = 0; i < Customer::UserListCapacity; ++i)
        if (Global::UserListItems[std::size_t(i)].FolderName == folder)
            return i;
    return -1;
}

void FillCustomerChoice(QComboBox* codes, QComboBox* names)
{
    if (!codes || !names)
        return;
    const QSignalBlocker blockCodes(codes);
    const QSignalBlocker blockNames(names);
    codes->clear();
    names->clear();
    const int count = std::clamp<int>(Global::UserListCount, 0, int(Global::UserListItems.size()));
    for (int i = 0; i < count; ++i) {
        const UserListItem& item = Global::UserListItems[std::size_t(i)];
        codes->addItem(item.CustomerCode, item.FolderName);
        names->addItem(item.CustomerName, item.FolderName);
    }
    codes->setCurrentIndex(-1);
    names->setCurrentIndex(-1);
}

QString ChosenCustomerFolder(const QComboBox* codes)
{
    return codes && codes->currentIndex() >= 0 ? codes->currentData().toString() : QString();
}

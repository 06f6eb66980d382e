#pragma once
// The customer list: the customers of USER_DATA read into the list cache
// (Global::UserListItems) and shown, sorted, in the grid `MfgUserList`, and
// the highlight of the chosen customer's row.
//
// The scan and the order are plain code; UserListIni lays them out in the
// grid.
#include "customers/CustomerRecords.h"
#include "platform/AppError.h"
#include "platform/DiskNames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

class FlexGrid;
class QComboBox;

// Row colours (0x00BBGGRR): the chosen customer's row, and every other row.
inline constexpr quint32 UserRowSelectedBack = 0x00800000; // dark blue
inline constexpr quint32 UserRowSelectedFore = 0x00FFFFFF; // white
inline constexpr quint32 UserRowBack = 0x00FFFFFF;
inline constexpr quint32 UserRowFore = 0x00000000;

// What a scan of USER_DATA found.
struct CustomerScan {
    // The listed customers in folder order (names sorted without regard to
    // case), at most Customer::UserListCapacity.
    std::vector<UserListItem> items;
    // Everything that went wrong, in folder order (a 1025th customer: 9; a
    // UserData.csv of fewer than ten lines: 62 naming it, the customer
    // listed all the same with the missing lines empty; a UserData.csv, or
    // a folder, that may not be read: 70 naming it, the customer left out;
    // a UserData.csv or MakerData.csv that is no plain file, a pipe, a
    // socket, a folder or a link to a device: 75 naming it, the customer
    // left out); the customers found are listed either way.
    QList<AppError> errors;
    // The names in the folder left out of the list, reported once the list
    // is shown.
    NamesLeftOut namesLeftOut;
};

// Lists the customer folders of `userDataFolder`: every real folder (no
// link) holding both UserData.csv and MakerData.csv; lines 1 to 7 and 10 of
// its UserData.csv make its entry, with the folder's name. Two folders of
// one code and name (a copy) are two entries.
CustomerScan ScanCustomerFolders(const QString& userDataFolder);

// The column the list sorts by: SortColumn, or 0 when it names no column.
int EffectiveSortColumn(int sortColumn);
// The list's comparison of two cell texts: without regard to letter case,
// turned round for SortDirection 1. Negative when `a` comes first.
int CompareListTexts(QStringView a, QStringView b, int sortDirection);
// The cell text of `item` in grid column `column` (0 to 7).
const QString& ListCell(const UserListItem& item, int column);
// The order in which `items` are shown: indexes into `items`, sorted by
// `column` in `sortDirection`; items that compare equal keep their order.
std::vector<int> ListOrder(const std::vector<UserListItem>& items, int column, int sortDirection);

// ---- The grid --------------------------------------------------------------

// Rebuilds the list from the data folder: empties and locks the customer
// tab, lays the grid out (header from UI texts 44 to 51), lists and sorts
// the customers, enables the save, delete, sort, array and documents
// buttons when there is any (else disables them), and leaves the grid at
// row 1, column 1, shown when `visible`. No row is highlighted. A scan that
// went wrong is reported (titled "UserListIni") after the list is shown, in
// one box naming every error (OneReport): each customer left out is named.
void UserListIni(bool visible);
// The grid's comparison of data rows `row1` and `row2` by the grid's
// current column.
int MfgUserList_Compare(int row1, int row2);
// Takes the highlight off the row of CurUserRow (when it is a data row of
// the grid); CurUserRow then becomes the grid's current row.
void UserRawBackClear();
// Highlights the grid's current row and makes it CurUserRow.
void HighlightCurrentUserRow();
// Makes current the data row listed from the customer folder `folder` (its
// name under USER_DATA). False, and nothing changed, when none is.
bool FindUserRowByFolder(const QString& folder);
// The index in UserListItems of the customer of data row `row` (the entry
// of the folder the row was listed from); -1 when the row has none.
int UserListIndexOfRow(int row);

// ---- The measurement tabs' customer choice ---------------------------------

// Fills the code and name lists of a measurement tab with the customers of
// the list cache, entry i for UserListItems(i), each carrying the folder it
// was listed from (item data); nothing chosen, no handler run.
void FillCustomerChoice(QComboBox* codes, QComboBox* names);
// The folder of the customer chosen in such a code list; empty when none.
QString ChosenCustomerFolder(const QComboBox* codes);

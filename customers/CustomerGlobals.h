#pragma once
// Shared state of this subsystem, in namespace Global (see app/Global.h).
#include "customers/CustomerRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace Global {

// The loaded customer (see customers/CustomerRecords.h).
inline UserDataRecordType UserDataRecord;
inline ArrayConfigurationType ArrayConfiguration;
// Record k is page k of the customer tab: the history folder numbered
// k + 1, or where several folders have one number, each on the page after
// the one before it (HistoryPageBefore, customers/UserData.h).
inline HistoryRecordArray HistoryRecords;
inline ContractorRecordArray ContractorRecords;
// Number of history folders found when the customer was read last.
inline std::int32_t HistoryCount = 0;
// Their names, entries 0 to HistoryCount - 1, in listing order.
inline HistoryFolderNameArray HistoryFolderNames;
// The history folders that are no page: copies made beside a history's
// folder (IsHistoryCopy in customers/UserData.cpp), each left exactly as
// it is. Named once when the customer is chosen.
inline QStringList HistoryCopies;
// The history folders that are no copy and still on no page: the customer
// tab has 99 (after page 99, or past the 99 folders a read lists). Each is
// left as it is, and named once when the customer is chosen.
inline QStringList HistoriesNotShown;
// The history folders whose numbers are outside the pages' 1 to 99 (0, 00,
// 100 and up: copied in or renumbered by hand; the program writes none):
// those named after their own histories, and those that may not be read.
// Each is left as it is, and named once when the customer is chosen.
inline QStringList HistoriesOffPages;
// The customer folder the records were read from or last saved to (its
// name under USER_DATA and the entry it was then); empty while they hold a
// customer not on disk.
inline QString RecordsFolder;
inline FolderIdentity RecordsFolderId;
// Its files the customer save writes, as the read found them (or this
// program last wrote them).
inline CustomerFilesSeen RecordsFiles;

// The construction-history page shown on the customer tab (0-based).
inline std::int32_t HistoryPage = 0;
// The folder of that page as the tab showed it (empty while the page shows
// no history on disk). The records may be read again under the tab (by
// another tab, or by a command's own read) with the pages in other places:
// the page the user is on is found again by this folder, never by its
// number (TakeBackShownCustomer, the tab switch).
inline PageFolder HistoryPageFolder;
// The history-name box has had the focus or a key since the last save
// question or list rebuild.
inline bool HistoryNameEdited = false;
// Held while the customer is shown again on the way to the page the user
// was on (PageNamingHeld, customers/HistoryPages.h).
inline int PageNamingHolds = 0;
// The copy buffer of the contractor block: row i is contractor i, columns
// name, telephone, person in charge. Lives until the program ends.
inline std::array<std::array<QString, 3>, Customer::ContractorCount> ContractorClip;

// The folder name (key) of the customer the customer tab shows, the folder
// its list row was listed from; empty while the tab shows no saved customer
// (nothing chosen, or a new customer not saved yet). It need not be code &
// "_" & name. Every command on the customer acts on this folder, never on
// one the code and name boxes name, and never on a customer another tab
// read into the records; LoadedCustomerId is the entry it was when read.
inline QString LoadedCustomerKey;
inline FolderIdentity LoadedCustomerId;
// Its files as the read that showed it found them (RecordsFiles then), or
// as this program last wrote them: a save writes only over files that
// still hold that, never over what another copy of the program or an
// editor saved meanwhile, which the tab does not show.
inline CustomerFilesSeen LoadedCustomerFiles;
// Everything its folder held when the tab showed it (the customer chosen,
// or shown again on the way back to the tab or after a command), with what
// this window wrote or made there since: Delete Customer and Delete History
// delete nothing that came in since (a history, a measurement moved in, a
// picture, a document). A save keeps it through the read that follows, so
// that what came in meanwhile (during a question asked before the save)
// stays unseen.
inline SeenTree LoadedCustomerTree;

// The texts of the boxes that named a picture or a history folder copy of
// the customer tab since the user last chose a customer in the list, so
// that each is named once however often its page is shown again.
inline QSet<QString> PicturesNamed;

// The customer list cache and the loaded customer's place in it.
inline std::array<UserListItem, Customer::UserListCapacity> UserListItems;
inline std::int32_t UserListCount = 0;
inline std::int32_t CurUserIndex = 0; // index in UserListItems
inline std::int32_t CurUserRow = 0;   // highlighted grid row, 0 for none

// Window hooks, installed by the main window; unset in plain use and tests.
// Called by UserDataRead with the number of history folders it found, to
// show it in LblTotalPage.
inline std::function<void(std::int32_t)> ShowHistoryTotalHook;
// Called first by UserDataSave: copies the customer tab, the shown history
// page and the array configuration window into the records, and gives a
// new customer (CurUserRow 0) its highlighted grid row, setting
// CurUserIndex and CurUserRow.
inline std::function<void()> UserDataScreenToRecordsHook;

} // namespace Global

#pragma once
#include <QString>

// Throws error 76 naming the customer folder that holds the history folder
// `historyFolder` when that folder is no longer there under its name
// (renamed or removed in a file manager while the customer is shown), so
// that a command writes nothing into its histories, nor makes the folder
// anew.
void CheckCustomerFolderOf(const QString& historyFolder);

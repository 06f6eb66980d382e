/*
 * Checks that the folder holding a history folder is still a folder, and throws error 76 if it is
 * not.
 */
#include "measview/CustomerFolderCheck.h"

#include "platform/AppError.h"
#include "platform/DiskNames.h"
#include "platform/PathText.h"

void CheckCustomerFolderOf(const QString& historyFolder)
{
    const QString customerFolder = PathFolder(historyFolder);
    // Anything else under that name, such as a plain file, counts as missing too.
    if (KindOf(customerFolder) != DiskKind::Folder)
        throw FileError(76, customerFolder);
}

/*
 * Sorts a name list in the order ListedBefore defines.
 */
#include "platform/TextOrder.h"

void SortNamesAsListed(QStringList& names)
{
    std::sort(names.begin(), names.end(), ListedBefore);
}

#include "platform/TextOrder.h"

void SortNamesAsListed(QStringList& names)
{
    // A strict order (names equal without regard to case go by their code
    // units), so that any sort gives the one result.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = CompareCaseBlind(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}

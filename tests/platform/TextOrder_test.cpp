#include "platform/TextOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Texts where folding matters: ASCII letters and the signs between the
// capitals and the small letters, Latin-1 and Greek letters whose folds lie
// elsewhere (µ, ς, the Kelvin and Ohm signs, the capital sharp s), a
// title-case letter, full-width and circled letters, Japanese, and pairs of
// surrogates and lone ones, which Qt folds as it reads them.
// clang-format off
const QStringList Pool = {
    "", "a", "A", "b", "B", "ab", "aB", "Ab", "AB", "abc", "_", "[", "`", "~", "_a", "Z", "z",
    "C0001_顧客", "c0001_顧客", "C0002", "顧客", "顧客1", "顧客A", "顧客a", "顧客b", "こきゃく",
    "ｱ", "Ａ", "ａ", "ß", "ss", "SS", "ẞ", "Straße", "STRASSE", "µ", "μ", "Μ", "Σ", "σ", "ς",
    "K", "k", "Ω", "ω", "É", "é", "İ", "ı", "i", "ǅ", "ǆ", "Ⅰ", "ⅰ", "Ⓐ", "ⓐ",
    "𐐀", "𐐨", "a𐐀", "a𐐨", "x𐐀y", "X𐐨Y",
    QString(QChar(0xD800)), QString(QChar(0xDC00)) + "a", "a" + QString(QChar(0xD801)), "A" + QString(QChar(0xDC01)),
};
// clang-format on

} // namespace

TEST(TextOrder, ComparesAsQtsCaseBlindComparison)
{
    for (const QString& a : Pool)
        for (const QString& b : Pool)
            EXPECT_EQ(Sign(CompareCaseBlind(a, b)), Sign(QString::compare(a, b, Qt::CaseInsensitive)))
                << a.toStdString() << " / " << b.toStdString();
}

TEST(TextOrder, NamesSortAsQtsCaseBlindComparisonThenByCodeUnits)
{
    QStringList names = Pool + Pool; // every name twice: equal names side by side
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        QStringList expected = names;
        std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        QStringList sorted = names;
        SortNamesAsListed(sorted);
        EXPECT_EQ(sorted, expected);
    }
}

#pragma once
// The order of texts in the program's lists: Qt's comparison without regard
// to letter case (QString::compare with Qt::CaseInsensitive). Qt folds every
// character of both texts through its tables each time it compares them;
// the lists' sorts compare each text many times, mostly on characters that
// are the same in both or plain ASCII, so CompareCaseBlind folds only where
// two characters differ, ASCII inline.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>

// Negative, zero or positive as QString::compare(a, b, Qt::CaseInsensitive).
inline int CompareCaseBlind(QStringView a, QStringView b)
{
    // Qt compares the folded characters one by one, then the lengths. Two
    // characters that are the same fold the same. Qt folds a surrogate pair
    // as one character: where one of two characters that differ is part of
    // a pair, the texts are left to Qt.
    const auto fold = [](char16_t u) -> char32_t {
        if (u < 0x80)
            return u >= u'A' && u <= u'Z' ? char32_t(u + (u'a' - u'A')) : char32_t(u);
        return QChar::toCaseFolded(char32_t(u));
    };
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i])
            continue;
        if (QChar::isSurrogate(x[i]) || QChar::isSurrogate(y[i]))
            return a.compare(b, Qt::CaseInsensitive);
        const char32_t fx = fold(x[i]);
        const char32_t fy = fold(y[i]);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Whether name `a` comes before `b` as a folder is listed to a user:
// without regard to letter case, and names that differ only in case by
// their code units (QString's operator<). A strict order, so that any sort
// gives the one result.
inline bool ListedBefore(const QString& a, const QString& b)
{
    const int c = CompareCaseBlind(a, b);
    return c != 0 ? c < 0 : a < b;
}

// Sorts `names` in that order.
void SortNamesAsListed(QStringList& names);

#include "common/TextHelpers.h"

#include "common/AppGlobals.h"
#include "common/Language.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"

#include <algorithm>
#include <cmath>

QString SlCoCut(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u'/' && c != u':')
            out.append(c);
    return out;
}

bool FileNameErrorCheck(const QString& name)
{
    static const QString forbidden = QStringLiteral("/><?:;\"\\*|");
    for (QChar c : name)
        if (forbidden.contains(c))
            return false;
    // "." and ".." (and any name of dots only) would name the folder itself
    // or its parent: a customer, maker or model named so would be stored,
    // and later deleted, outside its own folder.
    if (!name.isEmpty() && name.count(u'.') == name.size())
        return false;
    return true;
}

namespace {

bool isReservedDeviceName(const QString& name)
{
    // Windows reserves these names whatever follows a first "." and
    // whatever blanks stand before it, in any letter case.
    QString base = name.section(u'.', 0, 0).toUpper();
    while (base.endsWith(u' '))
        base.chop(1);
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= u'1' && base[3] <= u'9';
}

} // namespace

bool IsSafeNamePart(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool IsPortableName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    if (name.endsWith(u' ') || name.endsWith(u'.'))
        return false;
    bool ascii = true;
    for (QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
        ascii = ascii && ch.unicode() < 0x80;
    }
    if (!FileNameErrorCheck(name) || isReservedDeviceName(name))
        return false;
    // Plain ASCII reads back unchanged and takes a byte a character.
    if (ascii)
        return name.size() <= 255;
    if (AnsiCodec::decode(AnsiCodec::encode(name)) != name)
        return false;
    return name.toUtf8().size() <= 255;
}

bool IsSingleByteText(const QString& text)
{
    const QList<quint16> codes = AnsiCodec::charCodes(text);
    for (quint16 code : codes)
        if (code > 0xFF)
            return false;
    return true;
}

bool HasDependentChar(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QList<quint16> codes = AnsiCodec::charCodes(text);
    for (quint16 code : codes) {
        if ((code >= 0x8540 && code <= 0x889E) || (code >= 0xEB40 && code <= 0xEFFC) || code >= 0xF040 ||
            (code >= 0xA0 && code <= 0xFF))
            return true;
    }
    return false;
}

QString OneLineText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n' || c == QChar(0x85) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

QString CharNotHeld(const QString& text)
{
    const qsizetype at = AnsiCodec::firstUnheld(text);
    if (at < 0)
        return QString();
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    return text.mid(at, pair ? 2 : 1);
}

namespace {

// A text as its lines read, each line break (CR LF, CR or LF) one "\n",
// with where each of its characters starts in `text` (and its end last).
struct BrokenLines {
    QString text;
    QList<qsizetype> at;
};

BrokenLines LinesOf(const QString& text)
{
    BrokenLines out;
    out.text.reserve(text.size());
    out.at.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.at.append(i);
        if (text[i] == u'\r') {
            out.text.append(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out.text.append(text[i]);
        }
    }
    out.at.append(text.size());
    return out;
}

// A memo as its file takes it: its line breaks as CR LF, ending its lines
// where the box ended them; but the start and end the user did not change
// keep the text they were read from (`before`), whatever line ends it
// held. A box shows a line feed inside a line of the file as a line break
// like any other, so that only this keeps such a memo byte for byte.
QString MemoFileText(const QString& text, const QByteArray& before)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (before.isEmpty())
        return lines;
    const QString old = AnsiCodec::decodeKeepingBytes(before);
    const BrokenLines was = LinesOf(old);
    const BrokenLines now = LinesOf(lines);
    const qsizetype most = std::min(was.text.size(), now.text.size());
    qsizetype head = 0;
    while (head < most && was.text[head] == now.text[head])
        ++head;
    qsizetype tail = 0;
    while (tail < most - head && was.text[was.text.size() - 1 - tail] == now.text[now.text.size() - 1 - tail])
        ++tail;
    const qsizetype newFrom = now.at[head];
    const qsizetype newTo = now.at[now.text.size() - tail];
    return old.left(was.at[head]) + lines.mid(newFrom, newTo - newFrom) +
           old.mid(was.at[was.text.size() - tail]);
}

// A text as its file takes it: a field on one line (a field that reads as
// its bytes keeps them whole, a line feed inside a line included), a memo
// as MemoFileText writes it.
QString FileText(const QString& text, const QByteArray& before, bool memo)
{
    if (memo)
        return MemoFileText(text, before);
    const QString line = OneLineText(text);
    if (line != text && !before.isEmpty() && AnsiCodec::decodeKeepingBytes(before) == text)
        return text;
    return line;
}

// The byte a character keeps from its file, when it stands for one byte
// that is no character of its own (AnsiCodec::byteChar and the bytes the
// code page maps to private-use characters); -1 for any other character.
int KeptByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u != 0x80 && (u < 0xE000 || u > 0xF8FF))
        return -1;
    const QByteArray b = AnsiCodec::encodeChar(u);
    return b.size() == 1 && b != "?" ? int(quint8(b[0])) : -1;
}

// The text around position `at` on one line, each kept byte as "[XX]".
QString AroundKeptByte(const QString& text, qsizetype at)
{
    constexpr qsizetype kAround = 10;
    const qsizetype from = std::max<qsizetype>(0, at - kAround);
    const qsizetype to = std::min(text.size(), at + 1 + kAround);
    QString shown = from > 0 ? QStringLiteral("\u2026") : QString();
    for (qsizetype i = from; i < to; ++i) {
        const int byte = KeptByte(text[i]);
        shown += byte < 0 ? QString(text[i])
                          : u'[' + QString::number(byte, 16).toUpper().rightJustified(2, u'0') + u']';
    }
    if (to < text.size())
        shown += QStringLiteral("\u2026");
    return OneLineText(shown);
}

QString KeptByteJoinsText()
{
    return UiTextOr(
        UiKeptByteJoins,
        QStringLiteral("This was not saved: in the text below, a byte that is no character on its own "
                       "(shown as [XX], its value; it was in the file already, for example where a line "
                       "was cut inside a character) stands right before another character, and the file "
                       "would read the two as one other character. Remove that byte, or put a blank "
                       "after it, then save again."));
}

// The bytes of `text` in its file; throws AppError 5 where a character
// would be lost or read back as another.
QByteArray HeldBytes(const QString& text, const QByteArray& before)
{
    const QString ch = CharNotHeld(text);
    if (!ch.isEmpty())
        throw AppError(5, AppError::standardText(5) + QStringLiteral(": \"") + ch +
                              QStringLiteral("\" cannot be held in code page 932"));
    QByteArray bytes = AnsiCodec::encodeKeeping(text, before);
    if (const qsizetype at = AnsiCodec::firstReadOtherwise(text, bytes); at >= 0)
        throw AppError(5, AppError::standardText(5) + QStringLiteral(": \"") + AroundKeptByte(text, at) +
                              QStringLiteral("\" would be read back as another text"));
    return bytes;
}

} // namespace

QString TextNotHeldRefusal(const QList<NamedText>& texts)
{
    for (const NamedText& t : texts) {
        const QString ch = CharNotHeld(t.text);
        if (!ch.isEmpty()) {
            const char32_t code = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
            return Global::UiText.value(UiTextNotHeld) + QStringLiteral("\n\n") + t.field +
                   QStringLiteral(": \"") + ch + QStringLiteral("\" (U+") +
                   QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0') + u')';
        }
        // What the file will hold reads back as what the box shows: a byte
        // kept from the file never joins with a character typed after it.
        const QString text = FileText(t.text, t.before, t.memo);
        if (const qsizetype at =
                AnsiCodec::firstReadOtherwise(text, AnsiCodec::encodeKeeping(text, t.before));
            at >= 0)
            return KeptByteJoinsText() + QStringLiteral("\n\n") + t.field + QStringLiteral(": \"") +
                   AroundKeptByte(text, at) + u'"';
    }
    return QString();
}

QByteArray DataFileBytes(const QStringList& fields)
{
    return DataFileBytes(fields, QList<QByteArray>());
}

QByteArray DataFileBytes(const QStringList& fields, const QString& memo)
{
    return DataFileBytes(fields, memo, QList<QByteArray>());
}

QByteArray DataFileBytes(const QStringList& fields, const QList<QByteArray>& before)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray& was = before.value(i);
        out += HeldBytes(FileText(fields[i], was, false), was);
        out += "\r\n";
    }
    return out;
}

QByteArray DataFileBytes(const QStringList& fields, const QString& memo, const QList<QByteArray>& before)
{
    QByteArray out = DataFileBytes(fields, before);
    // The memo's lines are written as one text, so that an unchanged start
    // and end keep their bytes whatever line was added or removed between.
    const QByteArray was = DataFileTextBytes(before, fields.size()).value(fields.size());
    out += HeldBytes(FileText(memo, was, true), was);
    out += "\r\n";
    return out;
}

QList<QByteArray> DataFileTextBytes(const QList<QByteArray>& lines, qsizetype fields)
{
    QList<QByteArray> texts = lines.mid(0, fields);
    while (texts.size() < fields)
        texts.append(QByteArray());
    const QList<QByteArray> memo = lines.mid(std::min(fields, lines.size()));
    texts.append(memo.isEmpty() ? QByteArray() : AnsiCodec::joinLineBytes(memo).chopped(2));
    return texts;
}

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString TrimAtNull(const QString& text)
{
    QString s = text;
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return TrimBlanks(s);
}

std::uint16_t LoWordOf(std::int32_t value)
{
    return std::uint16_t(std::uint32_t(value) & 0xFFFFu);
}

namespace {

bool lessThan(const QString& a, const QString& b, int mode)
{
    if (mode == 0)
        return a.compare(b, Qt::CaseSensitive) < 0; // UTF-16 code units
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

void quickSort(QStringList& items, int first, int last, int mode)
{
    // The smaller side is sorted by recursion and the larger one by looping,
    // so the depth stays small whatever the input; the ranges are disjoint,
    // so the order in which they are sorted does not change the result.
    while (first < last) {
        const int mid = first + (last - first) / 2;
        QString pivot = items[mid];
        items[mid] = items[first];
        int boundary = first;
        for (int j = first + 1; j <= last; ++j) {
            if (lessThan(items[j], pivot, mode)) {
                ++boundary;
                items.swapItemsAt(boundary, j);
            }
        }
        items[first] = items[boundary];
        items[boundary] = pivot;
        if (boundary - first < last - boundary) {
            quickSort(items, first, boundary - 1, mode);
            first = boundary + 1;
        } else {
            quickSort(items, boundary + 1, last, mode);
            last = boundary - 1;
        }
    }
}

} // namespace

void QuickSortStrings(QStringList& items, int first, int last, int mode)
{
    if (first >= last)
        return;
    if (first < 0 || last >= items.size())
        throw AppError(9);
    quickSort(items, first, last, mode);
}

double RoundUp(double x)
{
    double result = 0.0;
    Guarded(QStringLiteral("RoundUp"), [&] {
        if (!std::isfinite(x))
            throw AppError(6);
        const double up = std::ceil(std::fabs(x));
        result = up == 0.0 ? 0.0 : (x < 0 ? -up : up);
    });
    return result;
}

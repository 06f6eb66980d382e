#pragma once
// The system's single-byte ("ANSI") code page, fixed to code page 932
// (Microsoft's Shift-JIS, windows-31j). Data files, language files and the
// settings all count and store text in these bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstring>

namespace AnsiCodec {

// Bytes to text. A byte sequence that is not code page 932 decodes to U+FFFD.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// The same, keeping every byte: a lead byte that makes no character with the
// byte after it becomes byteChar(lead) instead of U+FFFD, so that encode
// gives the bytes back (measurement files, which carry the instrument's
// bytes as they came).
QString decodeKeepingBytes(const QByteArray& bytes);
QString decodeKeepingBytes(const char* data, qsizetype size);

// decodeKeepingBytes of many texts at once: `count` texts, text i of
// `parts[i]`, into `*texts[i]`. The texts of plain ASCII share one block
// of memory (each stands alone to every reader and writer, as any text
// copied from another does): a file's fields are read by the dozen, and
// one allocation serves them all.
void decodeKeepingBytes(const QByteArrayView* parts, QString* const* texts, qsizetype count);

// The character one byte stands for on its own, for texts that must keep
// one character per byte (the instrument's read-out): the byte's character
// where it is one, and for a lead byte of a double-byte character (0x81 to
// 0x9F, 0xE0 to 0xFC) the private-use character U+F700 + byte, which encodes
// back to that single byte. Every byte value survives decoding and encoding.
QChar byteChar(unsigned char byte);

// Text to bytes. A character that code page 932 cannot hold becomes "?".
QByteArray encode(const QString& text);

// The bytes of `text`, keeping those of `before` (bytes it was read from
// with decodeKeepingBytes) for what the text still shares with them: a text
// unchanged gives `before` itself, byte for byte, and an edit encodes anew
// only the part between the unchanged start and the unchanged end. Code
// page 932 writes some characters in two forms (an IBM extension and its
// NEC twin) and reads a byte that is no character by what follows it, so
// encoding again what was read may give other bytes, or another text.
QByteArray encodeKeeping(const QString& text, const QByteArray& before);

// The position in `text` of the first character that `bytes`, the text's
// encoding (encode or encodeKeeping), do not give back when read with
// decodeKeepingBytes; -1 when they read back as the text. Each character
// is compared with what it reads back as on its own (a look-alike written
// as Windows writes it reads back as that character). A byte kept on its
// own (byteChar of a lead byte) reads back joined with the byte after it
// when the two make a character: such a text is saved as another one.
qsizetype firstReadOtherwise(const QString& text, const QByteArray& bytes);

// Whether code page 932 holds the character: it encodes to bytes of its
// own, not to the "?" that stands in for a character the code page lacks.
bool holds(char32_t codePoint);

// The position (in UTF-16 units) of the first character of `text` that code
// page 932 cannot hold, a lone surrogate included; -1 when it holds them all.
qsizetype firstUnheld(const QString& text);

// Number of bytes `text` takes in code page 932 ("?" counts one).
qsizetype byteLength(const QString& text);

// Bytes of one character (one code point, surrogate pairs taken together).
QByteArray encodeChar(char32_t codePoint);

// The ANSI code of a character: its one byte (0..255), or lead * 256 + trail
// for a double-byte character. An unrepresentable character gives '?' (0x3F).
quint16 charCode(char32_t codePoint);

// The ANSI codes of every character of `text`, in order.
QList<quint16> charCodes(const QString& text);

// Lines of a text held in code page 932. A line ends at CR LF or at a lone
// CR; a LF without a CR stays in the line. When the bytes hold no CR at all
// they are split at LF instead (files saved by editors that write LF only).
// A final line end does not start an extra empty line.
QStringList splitLines(const QByteArray& bytes);

// The same split, each line read with decodeKeepingBytes, for files whose
// texts are written back with the bytes they were read from.
QStringList splitLinesKeepingBytes(const QByteArray& bytes);

// The same split, on bytes, for formats that must keep bytes exactly.
QList<QByteArray> splitLineBytes(const QByteArray& bytes);

// The same split without copies: `line`(view) for each line in turn, a view
// into `bytes`, until it returns false. For readers that want a few lines of
// many files.
template <class Line> void forEachLine(QByteArrayView bytes, Line&& line)
{
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    const char end = n > 0 && std::memchr(data, '\r', std::size_t(n)) ? '\r' : '\n';
    qsizetype start = 0;
    while (start < n) {
        const void* hit = std::memchr(data + start, end, std::size_t(n - start));
        const qsizetype at = hit ? static_cast<const char*>(hit) - data : n;
        if (!line(QByteArrayView(data + start, at - start)))
            return;
        start = at + 1;
        if (end == '\r' && start < n && data[start] == '\n')
            ++start;
    }
}

// Lines joined with CR LF after each one, encoded in code page 932.
QByteArray joinLines(const QStringList& lines);

// Lines of bytes, each ended by CR LF (the inverse of splitLineBytes for
// lines written back).
QByteArray joinLineBytes(const QList<QByteArray>& lines);

} // namespace AnsiCodec

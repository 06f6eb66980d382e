#pragma once
// Small pure helpers for texts and numbers that every subsystem shares.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// UI text of the refusal of a character the data files cannot hold.
inline constexpr int UiTextNotHeld = 975;
// UI text of the refusal of a byte kept as it was read (no character on its
// own) that would be read back joined with the character after it.
inline constexpr int UiKeptByteJoins = 931;

// The text without "/" and ":" (12:07:09 gives 120709).
QString SlCoCut(const QString& text);
// False when the name holds / > < ? : ; " \ * or |; an empty name gives true.
bool FileNameErrorCheck(const QString& name);
// True when a name the user typed can be one folder or file name on Windows
// and on this system, so that data travels between computers on backups and
// copies: not empty, no leading dot (a hidden entry here, "." and ".."
// included), no trailing blank or dot (Windows drops them), no control
// character, none of the characters FileNameErrorCheck refuses, not a
// reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an
// extension), read back unchanged from code page 932 (the data files hold
// the name in it; a name that reads back otherwise would no longer find its
// folder), and at most 255 bytes as this system stores names.
bool IsPortableName(const QString& name);
// True when `name` can be one entry of a folder: not empty, not "." or
// "..", and without "/", "\" or NUL. Names read from files pass this before
// they become part of a path.
bool IsSafeNamePart(const QString& name);
// True when every character takes one byte in code page 932.
bool IsSingleByteText(const QString& text);
// True when a machine-dependent character occurs (code page 932 codes
// 0x8540-0x889E, 0xEB40-0xEFFC, 0xF040-0xFFFF and the single bytes
// 0xA0-0xFF). A null or empty text gives false.
bool HasDependentChar(const QString& text);
// ---- Texts bound for a code page 932 data file ------------------------------
// Every text that goes into a data file (customer, history, contractor and
// array files, model files, measurement files) passes this one rule: a
// field is one line, so a line break in it becomes one blank; a character
// code page 932 cannot hold is refused before anything is written, never
// replaced by "?". Names of folders and files have their own checks.

// The text as one line: each line-break character (CR, LF, NEL, the
// Unicode line and paragraph separators) becomes a blank, so CR LF gives
// two blanks and nothing after it moves to another line.
QString OneLineText(const QString& text);
// The first character of `text` that code page 932 cannot hold (a surrogate
// pair whole); empty when it holds every one.
QString CharNotHeld(const QString& text);
// A text of a data file and the name its field has for the user; with the
// bytes it stands on in the file now (its line, or a memo's lines joined
// with CR LF; empty for none), which it keeps where it is unchanged.
struct NamedText {
    QString field;
    QString text;
    QByteArray before = QByteArray();
    bool memo = false; // its line breaks make further lines
};
// The refusal of the first text the file cannot hold as it is: a character
// code page 932 cannot hold (UI text UiTextNotHeld, then the field, the
// character and its code point, since the character may not show), or a
// byte the text keeps from its file that is no character on its own and
// would be read back joined with what now follows it into another
// character (UI text UiKeptByteJoins, then the field and the text around
// the byte, the byte as "[XX]"). A byte that stands where it was read is
// never refused. Empty when every text is held and reads back as it is.
QString TextNotHeldRefusal(const QList<NamedText>& texts);
// The bytes of a data file: each field on one line (OneLineText), then,
// with the second form, the memo, whose own line breaks make further
// lines; CR LF after every line. A character code page 932 cannot hold,
// and a text whose bytes would read back as another text, throw AppError 5
// naming it: the callers refuse such texts first (TextNotHeldRefusal), so a
// file is never written with a character lost or changed.
QByteArray DataFileBytes(const QStringList& fields);
QByteArray DataFileBytes(const QStringList& fields, const QString& memo);
// The same for a file rewritten in place: `before` holds the lines of the
// file as it stands (bytes without their line ends), in the places these
// fields and the memo's lines take. A text the user did not change keeps
// its bytes exactly: a field that reads as its line of `before` is written
// with that line's bytes, and the memo keeps the bytes of its unchanged
// start and end (AnsiCodec::encodeKeeping), its line ends among them
// whatever line breaks the box gave it, so that a file read and saved
// without an edit is written back byte for byte (a line feed inside a
// line of a file whose lines end in CR included, in a field or a memo).
QByteArray DataFileBytes(const QStringList& fields, const QList<QByteArray>& before);
QByteArray DataFileBytes(const QStringList& fields, const QString& memo, const QList<QByteArray>& before);
// The bytes each text of such a file stands on (the `before` of
// NamedText): the lines of `fields` fields, then the memo's lines joined
// with CR LF; a missing line gives empty bytes.
QList<QByteArray> DataFileTextBytes(const QList<QByteArray>& lines, qsizetype fields);

// The text without leading and trailing blanks (spaces only; tabs stay).
QString TrimBlanks(const QString& text);
// The part before the first NUL, without leading and trailing blanks.
QString TrimAtNull(const QString& text);
// The low 16 bits.
std::uint16_t LoWordOf(std::int32_t value);
// Sorts items first..last ascending in place by character codes (mode 0,
// the only mode in use); empty texts sort first.
void QuickSortStrings(QStringList& items, int first, int last, int mode = 0);
// Rounds away from zero to a whole number (2.3 gives 3, -0.5 gives -1).
double RoundUp(double x);

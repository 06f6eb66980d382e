#include "common/TextHelpers.h"

#include "common/AppGlobals.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(TextHelpers, SlCoCutDropsSlashesAndColons)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2017/04/25", "20170425"},    {"12:07:09", "120709"}, {"", ""}, {"abc", "abc"}, {"/:/:", ""},
        {"日付/時刻：", "日付時刻："}, // full-width colon stays
    };
    for (auto& c : cases)
        EXPECT_EQ(SlCoCut(u8(c.in)), u8(c.out)) << c.in;
}

TEST(TextHelpers, FileNameErrorCheckRefusesEachForbiddenCharacter)
{
    for (QChar bad : QStringLiteral("/><?:;\"\\*|")) {
        for (const QString& name : {QString(bad), QStringLiteral("ab") + bad, bad + QStringLiteral("cd"),
                                    QStringLiteral("a") + bad + QStringLiteral("b")})
            EXPECT_FALSE(FileNameErrorCheck(name)) << name.toStdString();
    }
    struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"", true},         {"Customer 01", true},
        {"山田太郎", true}, {"株式会社：東京", true}, // full-width colon
        {"Ａ／Ｂ", true},                             // full-width slash
        {"a.b", true},      {".hidden", true},
        {"a,b", true},      {"...x", true},
        {".", false},  // the folder itself
        {"..", false}, // its parent
        {"...", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(FileNameErrorCheck(u8(c.name)), c.ok) << c.name;
}

TEST(TextHelpers, IsSingleByteText)
{
    struct {
        const char* text;
        bool single;
    } cases[] = {
        {"", true},      {"ABC-123", true}, {"ｱｲｳｴｵ", true}, // half-width katakana
        {"AＢC", false}, {"あ", false},     {"12①", false},
        {"a€", true}, // not in the code page: "?" counts one byte
    };
    for (auto& c : cases)
        EXPECT_EQ(IsSingleByteText(u8(c.text)), c.single) << c.text;
}

TEST(TextHelpers, HasDependentCharRanges)
{
    // Characters picked by their code page 932 code, at and around each
    // edge of the four ranges.
    struct {
        QByteArray bytes;
        bool dependent;
    } cases[] = {
        // The range edges 0x8540, 0x889E and the lone byte 0xA0 hold no
        // character of the code page; their nearest characters stand in.
        {"A", false},        {"\x7e", false},     {"\xa1", true},      // half-width katakana
        {"\xb1", true},      {"\xdf", true},      {"\x82\xa0", false}, // hiragana a
        {"\x84\xbe", false}, {"\x87\x40", true},  {"\x87\x54", true},  // circled one, Roman one
        {"\x87\x7e", true},  {"\x88\x9f", false}, {"\x98\x9f", false}, // first kanji of both levels
        {"\xea\xa4", false}, {"\xed\x40", true},  {"\xee\xfc", true},  // NEC-selected IBM extensions
        {"\xf0\x40", true},  {"\xf9\xfc", true},  {"\xfa\x40", true},  // user-defined, IBM extensions
        {"\xfb\xfc", true},  {"\xfc\x4b", true},
    };
    for (auto& c : cases) {
        // (A character of the NEC-selected rows encodes back to its IBM
        // twin; both ranges count alike.)
        const QString text = AnsiCodec::decode(c.bytes);
        ASSERT_FALSE(text.contains(QChar(0xFFFD))) << c.bytes.toHex().toStdString();
        EXPECT_EQ(HasDependentChar(text), c.dependent) << c.bytes.toHex().toStdString();
        EXPECT_EQ(HasDependentChar(QStringLiteral("plain ") + text + QStringLiteral(" text")), c.dependent)
            << c.bytes.toHex().toStdString();
    }
    EXPECT_FALSE(HasDependentChar(QString()));
    EXPECT_FALSE(HasDependentChar(QStringLiteral("")));
    EXPECT_FALSE(HasDependentChar(QStringLiteral("20170425_120709_0001-01-01.csv")));
    EXPECT_FALSE(HasDependentChar(u8("ひらがなカタカナ漢字")));
    EXPECT_TRUE(HasDependentChar(u8("Ⅰ")));    // Roman numeral one, NEC row 13
    EXPECT_TRUE(HasDependentChar(u8("髙橋"))); // IBM extension 0xFBFC
}

TEST(TextHelpers, TrimAtNull)
{
    const QChar nul(0);
    EXPECT_EQ(TrimAtNull(QStringLiteral("  Service Pack 3") + nul + QStringLiteral("junk  ")),
              QStringLiteral("Service Pack 3"));
    EXPECT_EQ(TrimAtNull(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TrimAtNull(QString(nul) + QStringLiteral("x")), QString());
    EXPECT_EQ(TrimAtNull(QString()), QString());
    EXPECT_EQ(TrimAtNull(QStringLiteral("\tC\t")), QStringLiteral("\tC\t")); // blanks only
}

TEST(TextHelpers, LoWordOf)
{
    EXPECT_EQ(LoWordOf(0), 0);
    EXPECT_EQ(LoWordOf(0x12345678), 0x5678);
    EXPECT_EQ(LoWordOf(-1), 0xFFFF);
    EXPECT_EQ(LoWordOf(0x00010200), 0x0200);
    EXPECT_EQ(LoWordOf(std::int32_t(0x80000000u)), 0);
}

TEST(TextHelpers, QuickSortStrings)
{
    struct {
        QStringList in;
        int first, last;
        QStringList out;
    } cases[] = {
        {{"b", "", "a", "B"}, 0, 3, {"", "B", "a", "b"}},
        {{"b", "", "a", "B"}, 1, 2, {"b", "", "a", "B"}}, // only the range moves
        {{"d", "c", "b", "a"}, 1, 3, {"d", "a", "b", "c"}},
        {{"x"}, 0, 0, {"x"}},
        {{}, 0, -1, {}},
        {{"b", "a"}, 1, 0, {"b", "a"}}, // first above last: nothing
        {{"a", "a", "a"}, 0, 2, {"a", "a", "a"}},
        {{"_2", "_10", "_1", "~", "Z", "z", "あ", "ア"},
         0,
         7,
         {"Z", "_1", "_10", "_2", "z", "~", "あ", "ア"}},
    };
    for (auto& c : cases) {
        QStringList items = c.in;
        QuickSortStrings(items, c.first, c.last, 0);
        EXPECT_EQ(items, c.out) << c.in.join(u',').toStdString();
    }
}

TEST(TextHelpers, QuickSortStringsSortsFilePathsLikeAStableReference)
{
    // A larger list, sorted and reverse-sorted input included: the result
    // is the binary order.
    QStringList paths;
    for (int i = 0; i < 1200; ++i)
        paths.append(
            QStringLiteral("/d/2017%1_%2.csv").arg((i * 7919) % 997, 4, 10, QChar(u'0')).arg(i % 13));
    paths.append(QString());
    for (QStringList items : {paths,
                              [&] {
                                  QStringList s = paths;
                                  std::sort(s.begin(), s.end());
                                  return s;
                              }(),
                              [&] {
                                  QStringList s = paths;
                                  std::sort(s.rbegin(), s.rend());
                                  return s;
                              }()}) {
        QStringList expected = items;
        std::sort(expected.begin(), expected.end());
        QuickSortStrings(items, 0, int(items.size()) - 1, 0);
        EXPECT_EQ(items, expected);
    }
}

TEST(TextHelpers, QuickSortStringsOutsideTheArrayIsAnError)
{
    QStringList items{"b", "a"};
    EXPECT_THROW(QuickSortStrings(items, 0, 2, 0), AppError);
    EXPECT_THROW(QuickSortStrings(items, -1, 1, 0), AppError);
}

TEST(TextHelpers, RoundUp)
{
    TestEnv env;
    struct {
        double in, out;
    } cases[] = {
        {2.3, 3}, {-2.3, -3},  {2, 2},    {0, 0},        {-0.5, -1},
        {10, 10}, {0.0001, 1}, {-0.0, 0}, {99.999, 100}, {1e300, 1e300},
    };
    for (auto& c : cases) {
        const double r = RoundUp(c.in);
        EXPECT_EQ(r, c.out) << c.in;
        EXPECT_FALSE(std::signbit(r) && r == 0) << c.in;
    }
    EXPECT_TRUE(env.dialogs->log.isEmpty());

    EXPECT_EQ(RoundUp(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(RoundUp(std::numeric_limits<double>::quiet_NaN()), 0);
    ASSERT_EQ(env.dialogs->log.size(), 2);
    EXPECT_EQ(env.dialogs->log[0].message.text, QStringLiteral("ERROR No:6 Overflow"));
    EXPECT_EQ(env.dialogs->log[0].message.title, QStringLiteral("RoundUp"));
}

TEST(TextHelpers, AFieldOfADataFileIsOneLine)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Nagano 1-2", "Nagano 1-2"},
        {"a\r\nb", "a  b"}, // CR LF: a blank for each
        {"a\rb", "a b"},
        {"a\nb", "a b"},
        {"\r\nab\r", "  ab "},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xc2\x85" "d", "a b c d"}, // line and paragraph separators, NEL
        {"tab\tstays", "tab\tstays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLineText(u8(c.in)), u8(c.out)) << c.in;
}

TEST(TextHelpers, ACharacterTheDataFilesCannotHoldIsNamedWithItsField)
{
    TestEnv env;
    TestEnv::loadUiText();
    EXPECT_EQ(CharNotHeld(u8("東京 1-2")), QString());
    EXPECT_EQ(CharNotHeld(u8("Müllerstraße")), u8("ü"));
    EXPECT_EQ(CharNotHeld(u8("x😀y")), u8("😀"));

    EXPECT_EQ(TextNotHeldRefusal({{u8("Address"), u8("東京")}, {u8("Mail"), u8("m@example.jp")}}), QString());
    const QString refusal =
        TextNotHeldRefusal({{u8("Address"), u8("東京")}, {u8("Phone 1"), u8("Straße")}, {u8("Mail"), u8("é")}});
    EXPECT_TRUE(refusal.startsWith(Global::UiText.value(UiTextNotHeld))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(u8("Phone 1: \"ß\" (U+00DF)"))) << refusal.toStdString();
    EXPECT_TRUE(TextNotHeldRefusal({{u8("Memo"), u8("a😀")}}).endsWith(u8("\"😀\" (U+1F600)")));
}

TEST(TextHelpers, DataFileBytesWriteFieldsOnOneLineAndTheMemoOnItsOwnLines)
{
    EXPECT_EQ(DataFileBytes({u8("a\r\nb"), u8("東"), QString()}),
              QByteArray("a  b\r\n\x93\x8C\r\n\r\n"));
    EXPECT_EQ(DataFileBytes({u8("x")}, u8("m1\r\nm2\rm3\nm4")), QByteArray("x\r\nm1\r\nm2\r\nm3\r\nm4\r\n"));
    EXPECT_EQ(DataFileBytes({u8("x")}, QString()), QByteArray("x\r\n\r\n")) << "an empty memo is one empty line";
    for (const char* bad : {"Café", "\xf0\x9f\x98\x80"}) {
        EXPECT_THROW(DataFileBytes({u8(bad)}), AppError) << bad;
        EXPECT_THROW(DataFileBytes({u8("x")}, u8(bad)), AppError) << bad;
    }
}

// A memo rewritten in place keeps the text it was read from where the user
// changed nothing, a line feed alone inside one of its lines included,
// whatever line breaks the box gave it; what the user typed ends its lines
// with CR LF.
TEST(TextHelpers, AMemoKeepsTheLineEndsOfWhatTheUserDidNotChange)
{
    const QList<QByteArray> before = {"x", "a\nb", "c", "d\ne"};
    const struct {
        const char* what;
        const char* memo;
        const char* written;
    } cases[] = {
        {"as the box gives it back", "a\r\nb\r\nc\r\nd\r\ne", "a\nb\r\nc\r\nd\ne"},
        {"as it was read", "a\nb\r\nc\r\nd\ne", "a\nb\r\nc\r\nd\ne"},
        {"a line changed between", "a\nb\nC2\nd\ne", "a\nb\r\nC2\r\nd\ne"},
        {"a line added at the end", "a\nb\nc\nd\ne\nf", "a\nb\r\nc\r\nd\ne\r\nf"},
        {"the first character changed", "A\nb\nc\nd\ne", "A\nb\r\nc\r\nd\ne"},
        {"a line typed first", "z\na\nb\nc\nd\ne", "z\r\na\nb\r\nc\r\nd\ne"},
        {"a line removed", "a\nb\nd\ne", "a\nb\r\nd\ne"},
        {"emptied", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFileBytes({u8("x")}, u8(c.memo), before), QByteArray("x\r\n") + c.written + "\r\n")
            << c.what;
}

// A byte kept from the file that is no character on its own (a line cut
// inside a character) may not join with what the user types after it: the
// text is refused, naming the field and showing the byte, and is never
// written. Where nothing joins it, the text is saved as it reads.
TEST(TextHelpers, AKeptByteThatWouldJoinWhatFollowsItIsRefusedNamingTheField)
{
    TestEnv env;
    TestEnv::loadUiText();
    const QByteArray cut = "Panel \x8A";
    const QString panel = AnsiCodec::decodeKeepingBytes(cut);
    const QByteArray stray = "Osaka \x81\xFF Kita";
    const QString osaka = AnsiCodec::decodeKeepingBytes(stray);
    const QByteArray beforeName = "\x8A Kita";
    const struct {
        const char* what;
        QString text;
        QByteArray before;
        bool memo;
        const char* shown; // the text around the byte in the refusal; null: saved
    } cases[] = {
        {"unedited", panel, cut, false, nullptr},
        {"A typed after it", panel + "A", cut, false, "Panel [8A]A"},
        {"@home typed after it", panel + "@home", cut, false, "Panel [8A]@home"},
        {"a blank between", panel + " A", cut, false, nullptr},
        {"typed before it", "New " + panel, cut, false, nullptr},
        {"the blank after it deleted", AnsiCodec::decodeKeepingBytes(beforeName).remove(1, 1), beforeName,
         false, "[8A]Kita"},
        {"a stray pair, edited elsewhere", osaka + " 1-2", stray, false, nullptr},
        {"in a memo's second line", "line 1\r\n" + panel + "A", "line 1\r\n" + cut, true,
         "\u2026 1  Panel [8A]A"},
        {"far into a long text", QStringLiteral("0123456789abcdef") + panel + "A", "0123456789abcdef" + cut,
         false, "\u2026cdefPanel [8A]A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refusal =
            TextNotHeldRefusal({{u8("Address"), u8("東京")}, {u8("Memo"), c.text, c.before, c.memo}});
        const QList<QByteArray> before = AnsiCodec::splitLineBytes(c.before);
        if (!c.shown) {
            EXPECT_EQ(refusal, QString());
            const QByteArray bytes =
                c.memo ? DataFileBytes({}, c.text, before) : DataFileBytes({c.text}, before);
            EXPECT_EQ(AnsiCodec::splitLinesKeepingBytes(bytes).join(QStringLiteral("\r\n")), c.text);
            continue;
        }
        EXPECT_EQ(refusal, Global::UiText.value(UiKeptByteJoins) + QStringLiteral("\n\nMemo: \"") +
                               u8(c.shown) + u'"');
        if (c.memo)
            EXPECT_THROW(DataFileBytes({}, c.text, before), AppError);
        else
            EXPECT_THROW(DataFileBytes({c.text}, before), AppError);
    }
}

// Random one-place edits of texts read with bytes that are no character:
// each is saved and reads back as the text edited, or is refused; a text
// left as it was read is written back byte for byte.
TEST(TextHelpers, EditedTextsReadBackAsTheyStandOrAreRefused)
{
    TestEnv env;
    TestEnv::loadUiText();
    const QByteArray sources[] = {
        "Panel \x8A",
        "Osaka \x81\xFF Kita",
        "a\x81\x7F"
        "b",
        "\x8A \x93\x8C\x8B\x9E",
        "\xEE\xEE\xFB-\xFA\x4A",
        "\xFF\xFE\x80\xA0\xFD",
        "\x9F",
        "x\xE0\r\n\x8A\r\nend\x81",
    };
    // Characters that each read back as themselves, kept bytes among them.
    const QString typed = u8("A@a 1,東あｱ") + QChar(0xF78A) + QChar(0xF781) + QChar(0xF8F3);
    std::mt19937 random(54);
    const auto pick = [&random](qsizetype n) {
        return qsizetype(std::uniform_int_distribution<int>(0, int(n) - 1)(random));
    };
    int refused = 0, saved = 0;
    for (int round = 0; round < 6000; ++round) {
        const QByteArray& source = sources[pick(std::size(sources))];
        const bool memo = source.contains('\r') || pick(2) == 0;
        const QList<QByteArray> lines = AnsiCodec::splitLineBytes(source);
        const QString read = AnsiCodec::splitLinesKeepingBytes(source).join(QStringLiteral("\r\n"));
        QString text = read;
        const qsizetype at = pick(text.size() + 1);
        switch (pick(3)) {
        case 0:
            text.insert(at, typed[pick(typed.size())]);
            break;
        case 1:
            text.remove(std::min(at, text.size() - 1), 1);
            break;
        default:
            if (at < text.size())
                text[at] = typed[pick(typed.size())];
        }
        // In a memo a line end cut in two is a line end still.
        QString expected = OneLineText(text);
        if (memo) {
            expected = text;
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        }
        const QString refusal =
            TextNotHeldRefusal({{u8("Memo"), text, memo ? source : lines.value(0), memo}});
        const auto write = [&] {
            return memo ? DataFileBytes({}, text, lines) : DataFileBytes({text}, lines);
        };
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << source.toHex().toStdString() << " as "
                                        << text.toStdString());
        if (!refusal.isEmpty()) {
            ++refused;
            EXPECT_TRUE(refusal.startsWith(Global::UiText.value(UiKeptByteJoins)));
            EXPECT_THROW(write(), AppError);
            continue;
        }
        ++saved;
        const QByteArray bytes = write();
        EXPECT_EQ(AnsiCodec::splitLinesKeepingBytes(bytes).join(QStringLiteral("\r\n")), expected);
        if (text == read)
            EXPECT_EQ(bytes, AnsiCodec::joinLineBytes(lines));
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(saved, 3000);
}

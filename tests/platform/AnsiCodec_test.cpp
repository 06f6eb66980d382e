#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

TEST(AnsiCodec, EncodesAndDecodesCodePage932)
{
    struct Case {
        const char* utf8;
        QByteArray bytes;
    } cases[] = {
        {"abc", "abc"},
        {"\\~", "\\~"},
        {"あ", "\x82\xa0"},
        {"日本", "\x93\xfa\x96\x7b"},
        {"ｱ", "\xb1"},           // half-width katakana
        {"①", "\x87\x40"},       // NEC special character
        {"～", "\x81\x60"},      // full-width tilde
        {"，", "\x81\x43"},      // full-width comma
        {"髙", "\xfb\xfc"},      // IBM extension
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(AnsiCodec::encode(text), c.bytes) << c.utf8;
        EXPECT_EQ(AnsiCodec::decode(c.bytes), text) << c.utf8;
        EXPECT_EQ(AnsiCodec::byteLength(text), c.bytes.size()) << c.utf8;
    }
}

TEST(AnsiCodec, UnrepresentableCharactersBecomeOneQuestionMark)
{
    QString text = QString::fromUtf8("a€b😀c한");
    EXPECT_EQ(AnsiCodec::encode(text), QByteArray("a?b?c?"));
    EXPECT_EQ(AnsiCodec::byteLength(text), 6);
    EXPECT_EQ(AnsiCodec::charCode(U'😀'), quint16('?'));
}

TEST(AnsiCodec, CharacterCodes)
{
    EXPECT_EQ(AnsiCodec::charCode(U'A'), 0x41);
    EXPECT_EQ(AnsiCodec::charCode(U'あ'), 0x82A0);
    EXPECT_EQ(AnsiCodec::charCode(U'①'), 0x8740);
    EXPECT_EQ(AnsiCodec::charCode(U'ｱ'), 0xB1);
    QList<quint16> expected{0x41, 0x82A0, 0xB1};
    EXPECT_EQ(AnsiCodec::charCodes(QString::fromUtf8("Aあｱ")), expected);
}

TEST(AnsiCodec, SplitsLinesAtCrLfLoneCrOrLf)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}}, // a LF without CR stays when the file has CRs
        {"a\nb\n", {"a", "b"}},       // a file without any CR splits at LF
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\r", {"a", ""}},
        {"a\r\n\nb\r\n", {"a", "\nb"}}, // only the LF right after a CR ends the line with it
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiCodec::splitLines(c.bytes), c.lines) << c.bytes.toStdString();
        // The split without copies gives the same lines, and stops where asked.
        for (qsizetype most = 0; most <= c.lines.size(); ++most) {
            QStringList seen;
            AnsiCodec::forEachLine(c.bytes, [&](QByteArrayView line) {
                seen << AnsiCodec::decode(line.toByteArray());
                return seen.size() < most;
            });
            EXPECT_EQ(seen, c.lines.mid(0, std::max<qsizetype>(most, 1))) << c.bytes.toStdString() << " " << most;
        }
    }
    EXPECT_EQ(AnsiCodec::joinLines({"a", QString::fromUtf8("あ")}), QByteArray("a\r\n\x82\xa0\r\n"));
}

TEST(AnsiCodec, EveryByteOutsideDoubleByteCharactersRoundTrips)
{
    // Control characters pass unchanged, and the single bytes that only
    // Windows maps (0x80, 0xA0, 0xFD-0xFF) come back as they were.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
            all.append(char(b));
    const QString text = AnsiCodec::decode(all);
    EXPECT_EQ(text.size(), all.size());
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    EXPECT_EQ(AnsiCodec::encode(text), all);
    EXPECT_EQ(AnsiCodec::decode(QByteArray("\x1a\x1c\x7f")), QString::fromLatin1("\x1a\x1c\x7f"));
}

TEST(AnsiCodec, BrokenDoubleByteCharactersDecodeToReplacement)
{
    EXPECT_EQ(AnsiCodec::decode(QByteArray("\x81")), QString(QChar(0xFFFD)));
    EXPECT_EQ(AnsiCodec::decode(QByteArray("\x82 a")), QString(QChar(0xFFFD)) + QStringLiteral(" a"));
    EXPECT_EQ(AnsiCodec::decode(QByteArray("a\x82\xa0")), QString::fromUtf8("aあ"));
}

// Every two-byte sequence decodes to one character that encodes back to a
// sequence of the same character (NEC and IBM duplicates to one of them),
// or to the replacement character and what follows it.
TEST(AnsiCodec, EveryDoubleByteSequenceDecodesToACharacterThatRoundTrips)
{
    int characters = 0;
    for (int lead : {0x81, 0x88, 0x9F, 0xE0, 0xEA, 0xED, 0xEE, 0xF0, 0xFA, 0xFB, 0xFC}) {
        for (int second = 0x40; second <= 0xFC; ++second) {
            const char bytes[2] = {char(lead), char(second)};
            const QByteArray pair(bytes, 2);
            const QString text = AnsiCodec::decode(pair);
            ASSERT_FALSE(text.isEmpty());
            if (text.size() == 1 && text[0] != QChar(0xFFFD)) {
                ++characters;
                EXPECT_EQ(AnsiCodec::decode(AnsiCodec::encode(text)), text) << lead << " " << second;
                // The same inside a text, after and before other characters.
                EXPECT_EQ(AnsiCodec::decode("a" + pair + "\x82\xa0"), "a" + text + QString::fromUtf8("あ"));
            } else {
                EXPECT_EQ(text[0], QChar(0xFFFD)) << lead << " " << second;
            }
        }
    }
    EXPECT_GT(characters, 1000);
}

TEST(AnsiCodec, TypedLookAlikesAreWrittenAsWindowsWritesThem)
{
    struct Case {
        const char* utf8;
        QByteArray bytes;
    } cases[] = {
        {"〜", "\x81\x60"}, {"‖", "\x81\x61"}, {"−", "\x81\x7c"}, {"—", "\x81\x5c"},
        {"¢", "\x81\x91"},  {"£", "\x81\x92"}, {"¬", "\x81\xca"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiCodec::encode(QString::fromUtf8(c.utf8)), c.bytes) << c.utf8;
        EXPECT_EQ(AnsiCodec::byteLength(QString::fromUtf8(c.utf8)), 2) << c.utf8;
    }
}

TEST(AnsiCodec, TellsWhichCharactersCodePage932Holds)
{
    struct {
        const char* utf8;
        qsizetype firstUnheld;
    } cases[] = {
        {"", -1},
        {"plain ASCII ?", -1},
        {"全角カナ ｶﾅ 〜", -1}, // the wave dash is written as Windows writes it
        {"Müller", 1},
        {"Straße", 4},
        {"Café", 3},
        {"ab😀", 2}, // a surrogate pair, outside the code page
        {"€5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodec::firstUnheld(QString::fromUtf8(c.utf8)), c.firstUnheld) << c.utf8;
    EXPECT_EQ(AnsiCodec::firstUnheld(QString(QChar(0xD800)) + u'a'), 0) << "a lone surrogate";
    EXPECT_TRUE(AnsiCodec::holds(U'?'));
    EXPECT_TRUE(AnsiCodec::holds(U'東'));
    EXPECT_FALSE(AnsiCodec::holds(U'ü'));
}

// Many texts decoded at once read as each decoded alone, and each stands
// alone: a change to one leaves the others, and every text's characters
// end in a 0 as any text's do.
TEST(AnsiCodec, TextsDecodedTogetherStandAlone)
{
    const QByteArray wide = AnsiCodec::encode(QStringLiteral("計測器"));
    const QByteArray lone = QByteArray("\x82", 1);
    const QByteArray bytes[] = {"24/05/03", "", "402.30", wide, "Roof 3", lone, "x"};
    constexpr qsizetype count = std::size(bytes);
    QByteArrayView parts[count];
    QString texts[count];
    QString* targets[count];
    for (qsizetype i = 0; i < count; ++i) {
        parts[i] = bytes[i];
        texts[i] = QStringLiteral("old");
        targets[i] = &texts[i];
    }
    AnsiCodec::decodeKeepingBytes(parts, targets, count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString alone = AnsiCodec::decodeKeepingBytes(bytes[i]);
        EXPECT_EQ(texts[i], alone) << i;
        EXPECT_EQ(texts[i].isNull(), alone.isNull()) << i;
        EXPECT_EQ(texts[i].utf16()[texts[i].size()], 0) << i;
    }

    const QStringList before(std::begin(texts), std::end(texts));
    texts[0].append(u'!');
    texts[2][0] = u'9';
    texts[4].clear();
    EXPECT_EQ(texts[0], QStringLiteral("24/05/03!"));
    EXPECT_EQ(texts[2], QStringLiteral("902.30"));
    EXPECT_EQ(texts[6], QStringLiteral("x"));
    for (qsizetype i : {1, 3, 5, 6})
        EXPECT_EQ(texts[i], before[i]) << i;
    // The last of them outlives the others.
    QString kept = texts[6];
    for (QString& t : texts)
        t = QString();
    EXPECT_EQ(kept, QStringLiteral("x"));
}

// Code page 932 writes some characters in two forms and reads a byte that
// is no character by what follows it: a text written back where it was
// read keeps the bytes of every part that did not change.
TEST(AnsiCodec, ATextIsWrittenBackWithTheBytesItWasReadFrom)
{
    const struct {
        QByteArray before;
        QByteArray encoded; // what encoding the text alone gives
    } unchanged[] = {
        {"\xEE\xEE\xFB", "\xEE\xFA\x56"}, // a stray byte before a NEC-selected character
        {"\xEE\xFB", "\xFA\x56"},         // the NEC-selected twin of an IBM extension
        {"\xFA\x4A", "\x87\x54"},         // an IBM extension with an NEC twin
        {"\x87\x90", "\x81\xE0"},         // an NEC special character with a JIS twin
        {QByteArray("a\x81\x7F") + 'b', QByteArray("a\x81\x7F") + 'b'}, // a lead byte alone
        {"plain", "plain"},
    };
    for (const auto& k : unchanged) {
        const QString text = AnsiCodec::decodeKeepingBytes(k.before);
        EXPECT_EQ(AnsiCodec::encode(text), k.encoded) << k.before.toHex().toStdString();
        EXPECT_EQ(AnsiCodec::encodeKeeping(text, k.before), k.before) << k.before.toHex().toStdString();
    }
    // The stray byte's text stays itself however often it is written back.
    const QByteArray once = AnsiCodec::encode(AnsiCodec::decodeKeepingBytes("\xEE\xEE\xFB"));
    EXPECT_NE(AnsiCodec::decodeKeepingBytes(once), AnsiCodec::decodeKeepingBytes("\xEE\xEE\xFB"))
        << "encoding alone reads back as another text";

    // An edit encodes the changed part alone; the start and end keep their
    // bytes, a character cut in two included.
    const QByteArray before = "\xEE\xFB-a-\xFA\x4A";
    const QString text = AnsiCodec::decodeKeepingBytes(before);
    const struct {
        QString edited;
        QByteArray bytes;
    } edits[] = {
        {QString(text).replace(u'a', u'b'), "\xEE\xFB-b-\xFA\x4A"},
        {text + "!", "\xEE\xFB-a-\xFA\x4A!"},
        {"!" + text, "!\xEE\xFB-a-\xFA\x4A"},
        {text.mid(1), "-a-\xFA\x4A"},
        {text.left(3), "\xEE\xFB-a"},
        {QString::fromUtf8("あ"), "\x82\xA0"},
        {QString(), ""},
    };
    for (const auto& k : edits)
        EXPECT_EQ(AnsiCodec::encodeKeeping(k.edited, before), k.bytes) << k.edited.toStdString();
    EXPECT_EQ(AnsiCodec::encodeKeeping(QString::fromUtf8("あう"), "\x82\xA0\x82\xA2"), "\x82\xA0\x82\xA4");
    EXPECT_EQ(AnsiCodec::encodeKeeping(QString::fromUtf8("いい"), "\x82\xA0\x82\xA2"), "\x82\xA2\x82\xA2");
    EXPECT_EQ(AnsiCodec::encodeKeeping(text, QByteArray()), AnsiCodec::encode(text));
}

// A lead byte kept on its own reads back joined with the byte after it when
// the two make a character; the first character that does not read back
// as itself is named, every other text reads back whole.
TEST(AnsiCodec, TellsWhereBytesReadBackAsAnotherText)
{
    const QString cut = AnsiCodec::decodeKeepingBytes("Panel \x8A"); // a line cut inside a character
    const struct {
        QString text;
        qsizetype joinedAt;
    } cases[] = {
        {cut, -1},
        {cut + QStringLiteral("A"), 6},     // 8A 41 reads as one kanji
        {cut + QStringLiteral("@home"), 6}, // 8A 40 too
        {cut + QStringLiteral(" A"), -1},   // a blank is never a second byte
        {cut + QString::fromUtf8("東"), 6}, // so does the first byte of a two-byte character
        {AnsiCodec::decodeKeepingBytes("\x85") + QStringLiteral("A"), -1}, // 85 41 is no character
        {AnsiCodec::decodeKeepingBytes("\x81\xFF") + QStringLiteral("A"), -1},
        {QStringLiteral("A") + cut, -1},
        {QString::fromUtf8("〜"), -1}, // a look-alike reads back as the code page's own character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiCodec::firstReadOtherwise(c.text, AnsiCodec::encode(c.text)), c.joinedAt)
            << c.text.toStdString();
    }
    // Bytes read as they stand give their text back, whatever they hold.
    for (const QByteArray& bytes : {QByteArray("Osaka \x81\xFF Kita"), QByteArray("\xEE\xEE\xFB"),
                                    QByteArray("\xFF\xFE\x80\xA0\xFD"), QByteArray("\x9F")}) {
        const QStringList lines = AnsiCodec::splitLinesKeepingBytes(bytes + "\r\nnext");
        ASSERT_EQ(lines.size(), 2);
        EXPECT_FALSE(lines[0].contains(QChar::ReplacementCharacter)) << bytes.toHex().toStdString();
        EXPECT_EQ(AnsiCodec::firstReadOtherwise(lines[0], bytes), -1) << bytes.toHex().toStdString();
        EXPECT_EQ(AnsiCodec::encodeKeeping(lines[0], bytes), bytes);
    }
}

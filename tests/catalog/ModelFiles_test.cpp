// The model files and the catalogue load as plain code: each layout read
// into its record, the writer against files made from the rules, the fixture
// catalogue (sorted listing, ignored entries, short, empty and unreadable
// files), the limits of 256 makers and models, and the names a maker or a
// model may take.
#include "catalog/CatalogGlobals.h"
#include "catalog/ModelFiles.h"
#include "catalog/support/CatalogFixture.h"
#include "common/AppGlobals.h"
#include "common/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/FolderReader.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CatalogFixture;

namespace {

// Joins the path returned by Dir() with data/ and the relative path, which must not start with a
// slash because the slash is supplied here.
QString fixture(const QString& relative)
{
    return Dir() + QStringLiteral("/data/") + relative;
}

// Derives the model code from the file name with ModelCodeOf. A record built here therefore
// compares equal to the one the catalogue load produces for the same file, and
// FixtureLoadsEveryMakerAndModelInNameOrder and ALoadReplacesTheWholeTable depend on that.
ModuleModelRecord moduleFixture(const QString& maker, const QString& file)
{
    return ParseModuleModel(Bytes(fixture(QStringLiteral("MODULE_DATA/") + maker + u'/' + file)),
                            ModelCodeOf(file));
}

// Reads a power conditioner file the same way moduleFixture reads a module file, with the model
// code also taken from the file name.
PowConModelRecord powConFixture(const QString& maker, const QString& file)
{
    return ParsePowConModel(Bytes(fixture(QStringLiteral("POWER_CONDITIONER_DATA/") + maker + u'/' + file)),
                            ModelCodeOf(file));
}

// ModuleFields holds pointers to the record's QString members, and m.*f reads each in turn. The
// list therefore follows ModuleFields' order, which starts with the model code and holds 24
// entries, as the expected list in the first read test counts.
QStringList moduleFields(const ModuleModelRecord& m)
{
    QStringList out;
    for (auto f : ModuleFields)
        out << m.*f;
    return out;
}

// Works like moduleFields over PowConFields, which holds 27 entries: the model code first, then
// the 26 values that NewAndShortAndEmptyFilesReadAsPaddedWithEmptyLines compares.
QStringList powConFields(const PowConModelRecord& m)
{
    QStringList out;
    for (auto f : PowConFields)
        out << m.*f;
    return out;
}

// Takes only the first count slots. The table has a fixed size, so passing the load's count leaves
// out the empty slots after the last maker.
QStringList makerNames(const ModuleCatalogTable& t, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << t[std::size_t(i)].MakerName;
    return out;
}

// Serves both table kinds. It walks ModelCount entries rather than Models.size(), so it shows the
// models the count claims were loaded.
template <class Maker> QStringList codes(const Maker& maker)
{
    QStringList out;
    for (int i = 0; i < maker.ModelCount; ++i)
        out << maker.Models[std::size_t(i)].ModelCode;
    return out;
}

} // namespace

// ---- Reading each layout -------------------------------------------------------

TEST(ModelFileRead, VersionedModuleFileFillsEveryFieldAndDropsTheReservedLines)
{
    const ModuleModelRecord m = moduleFixture(QStringLiteral("Alpha Solar"), QStringLiteral("AS-250.dat"));
    // The fields follow ModuleFields' order, with the model code first. A value keeps its
    // surrounding spaces (" 40 "). The memo's three file lines, one of them empty, come back
    // joined by CR LF.
    EXPECT_EQ(moduleFields(m),
              (QStringList{"AS-250", "1", "250", "30.5", "8.20", "37.6", "8.75", "17.8", "15.3", "1640", "992",
                           " 40 ", "18.5", "1.627", "6", "10", "0.0053", "-0.126", "0.35", "0.0025",
                           QStringLiteral("単結晶 高効率\r\n\r\n第三行"), "as250.jpg", "-0.45", ""}));
}

TEST(ModelFileRead, OldModuleLayoutHasNoPmTemperatureCoefficient)
{
    const ModuleModelRecord m = moduleFixture(QStringLiteral("Alpha Solar"), QStringLiteral("as-100.dat"));
    // There is no version line, so the first line is already CellType. Every field therefore sits
    // one line earlier than in the versioned layout, and PmTempCoef has no line to come from.
    EXPECT_EQ(m.CellType, "0");
    EXPECT_EQ(m.K, "0.003");
    EXPECT_EQ(m.PictureFile, "");
    EXPECT_EQ(m.Memo, QStringLiteral("旧型")); // the last line had no line end
    EXPECT_EQ(m.PmTempCoef, "");
}

// Only the prefix "VER." decides, compared without regard to case. "VER8" and "VERSION" lack the
// dot, and an empty first line is no version either.
TEST(ModelFileRead, VersionIsAnyFirstLineBeginningVerDotInAnyCase)
{
    struct Case {
        const char* first;
        bool versioned;
    };
    for (const Case c : {Case{"VER.8", true}, Case{"ver.9", true}, Case{"Ver.x", true}, Case{"VER8", false},
                         Case{"", false}, Case{"VERSION", false}}) {
        // These are 27 lines, the versioned minimum: the first line under test, then L2 to L27.
        QStringList lines{QString::fromLatin1(c.first)};
        for (int n = 2; n <= 27; ++n)
            lines << QStringLiteral("L%1").arg(n);
        const ModuleModelRecord m = ParseModuleModel(Lines(lines), QStringLiteral("M"));
        SCOPED_TRACE(c.first);
        EXPECT_EQ(m.CellType, c.versioned ? "L2" : QString::fromLatin1(c.first));
        EXPECT_EQ(m.PmTempCoef, c.versioned ? "L21" : "");
        EXPECT_EQ(m.PictureFile, c.versioned ? "L26" : "L20");
        EXPECT_EQ(m.Memo, c.versioned ? "L27" : QStringLiteral("L21\r\nL22\r\nL23\r\nL24\r\nL25\r\nL26\r\nL27"));
    }
}

TEST(ModelFileRead, NewAndShortAndEmptyFilesReadAsPaddedWithEmptyLines)
{
    for (const char* file : {"NEW.DAT", "Empty.dat"}) {
        const ModuleModelRecord m = moduleFixture(QStringLiteral("Alpha Solar"), QString::fromLatin1(file));
        QStringList fields = moduleFields(m);
        // The first entry is the model code, which comes from the file name and so is never empty
        // here. QStringList(23) is 23 empty strings, one for each remaining field.
        fields.removeFirst();
        EXPECT_EQ(fields, QStringList(23)) << file;
    }
    const ModuleModelRecord shortFile = moduleFixture(QStringLiteral("Alpha Solar"), QStringLiteral("Short.dat"));
    // Short.dat ends after a few lines. Each field past its last line reads as empty instead of
    // failing the parse.
    EXPECT_EQ(shortFile.CellType, "2");
    EXPECT_EQ(shortFile.Pm, "180");
    EXPECT_EQ(shortFile.Vpm, "24");
    EXPECT_EQ(shortFile.Ipm, "");
    EXPECT_EQ(shortFile.Memo, "");

    const PowConModelRecord fresh = powConFixture(QStringLiteral("Delta Power"), QStringLiteral("DP-new.dat"));
    // The 26 fields after the model code are all empty, as with an empty module file.
    EXPECT_EQ(powConFields(fresh).mid(1), QStringList(26));
    const PowConModelRecord cut = powConFixture(QStringLiteral("Delta Power"), QStringLiteral("DP-short.dat"));
    EXPECT_EQ(cut.RatedInputVoltage, "DC 300");
    EXPECT_EQ(cut.OutlineHeight, "");
}

TEST(ModelFileRead, PowerConditionerFileHasOneLayoutWhateverItsFirstLine)
{
    const PowConModelRecord m = powConFixture(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat"));
    EXPECT_EQ(m.InputCircuits, "2");
    EXPECT_EQ(m.RatedInputVoltage, "DC 250");
    EXPECT_EQ(m.PowerFactor, QStringLiteral("0.95 以上"));
    EXPECT_EQ(m.OutlineHeight, "700");
    EXPECT_EQ(m.PictureFile, "dp55.jpg");
    EXPECT_EQ(m.Memo, QStringLiteral("屋外用\r\n塩害地域可"));

    const PowConModelRecord v = powConFixture(QStringLiteral("epsilon"), QStringLiteral("E1.dat"));
    // A first line of "VER.8" is read as the InputCircuits value, not as a version, and the next
    // line becomes RatedInputVoltage.
    EXPECT_EQ(v.InputCircuits, "VER.8");
    EXPECT_EQ(v.RatedInputVoltage, "p2");
    EXPECT_EQ(v.PictureFile, "");
}

TEST(ModelFileRead, MemoKeepsEmptyLinesAndEndsWithoutALineBreak)
{
    QStringList fixed{"VER.8"};
    for (int n = 2; n <= 26; ++n)
        fixed << QString();
    const QByteArray head = Lines(fixed);
    struct Case {
        QByteArray tail;
        QString memo;
    };
    // Only the file's final line end is dropped: "a\r\n\r\n" keeps "a\r\n", and a lone "\r\n"
    // gives an empty memo. A lone CR, including a trailing one, ends a line and comes back as CR
    // LF. A lone LF inside a file that has CR is kept as a character ("a\nb"). Encoded text is
    // decoded back to the same characters.
    for (const Case& c : {Case{"a\r\n\r\nc\r\n", "a\r\n\r\nc"}, Case{"a\r\n\r\nc", "a\r\n\r\nc"},
                          Case{"", ""}, Case{"a\r\n\r\n", "a\r\n"}, Case{"a\rb\r\n", "a\r\nb"},
                          Case{"a\r\nb\r", "a\r\nb"}, Case{"a\nb\r\n", "a\nb"}, Case{"\r\n", ""},
                          Case{AnsiCodec::encode(QStringLiteral("単結晶\r\n屋根")) + "\r\n", QStringLiteral("単結晶\r\n屋根")},
                          // A lead byte without its second byte before a line end:
                          // kept, to be written back as it was.
                          Case{"a\x82\r\nb\r\n", QStringLiteral("a") + AnsiCodec::byteChar(0x82) + QStringLiteral("\r\nb")}}) {
        EXPECT_EQ(ParseModuleModel(head + c.tail, QStringLiteral("M")).Memo, c.memo) << c.tail.toStdString();
    }
    // A file without CR is split at its line feeds.
    QByteArray lf = head + "a\r\n\r\nb\r\n";
    lf.replace("\r\n", "\n");
    // The memo lines split at LF come back joined by CR LF. Pm is empty, which shows that the 26
    // head lines kept their positions.
    const ModuleModelRecord m = ParseModuleModel(lf, QStringLiteral("M"));
    EXPECT_EQ(m.Memo, "a\r\n\r\nb");
    EXPECT_EQ(m.Pm, "");
}

TEST(ModelFileRead, ModelCodeIsTheNameBeforeItsLastDot)
{
    // The cut is made at the last dot only: "X.Y.dat" keeps its inner dot, ".dat" leaves an empty
    // code, and the extension's case does not matter.
    EXPECT_EQ(ModelCodeOf(QStringLiteral("X.Y.dat")), "X.Y");
    EXPECT_EQ(ModelCodeOf(QStringLiteral(".dat")), "");
    EXPECT_EQ(ModelCodeOf(QStringLiteral("NEW.DAT")), "NEW");
}

// ---- Writing ---------------------------------------------------------------------

TEST(ModelFileWrite, RegisteredOldLayoutModelMatchesTheFixtureAndReadsBack)
{
    const ModuleModelRecord m = moduleFixture(QStringLiteral("Alpha Solar"), QStringLiteral("as-100.dat"));
    // as-100.dat is in the old layout. The bytes written are compared whole with the expected
    // file, and reading them back must give the same record, including its empty PmTempCoef.
    const QByteArray bytes = ModuleModelBytes(m);
    EXPECT_EQ(bytes, Bytes(Dir() + QStringLiteral("/expected/as-100.dat")));
    EXPECT_EQ(ParseModuleModel(bytes, m.ModelCode), m);
}

TEST(ModelFileWrite, VersionedModuleFileHasTwentySevenLinesAtLeast)
{
    ModuleModelRecord m;
    m.ModelCode = QStringLiteral("M");
    // An empty record still gives 27 lines: "VER.8" and 26 empty ones.
    const QByteArray empty = ModuleModelBytes(m);
    EXPECT_EQ(empty, Lines(QStringList{"VER.8"} + QStringList(26)));

    m.Memo = QStringLiteral("a\r\n\r\nb\r\n");
    m.PmTempCoef = QStringLiteral("-0.41");
    m.PictureFile = QStringLiteral("p.jpg");
    const QByteArray bytes = ModuleModelBytes(m);
    const QStringList lines = AnsiCodec::splitLines(bytes);
    // 26 fixed lines plus four memo lines make 30. The memo "a\r\n\r\nb\r\n" is followed by the
    // writer's line end, so it splits into "a", "", "b", "".
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[20], "-0.41");
    EXPECT_EQ(lines.mid(21, 4), QStringList(4));
    EXPECT_EQ(lines[25], "p.jpg");
    EXPECT_EQ(lines.mid(26), (QStringList{"a", "", "b", ""}));
    // The memo's own trailing CR LF survives the round trip because the reader drops only the
    // file's final line end.
    EXPECT_EQ(ParseModuleModel(bytes, m.ModelCode), m);
}

TEST(ModelFileWrite, PowerConditionerRoundTripsAndHasNoVersionLine)
{
    PowConModelRecord m = powConFixture(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat"));
    // Writing and reading back an unedited power conditioner record gives an equal record.
    EXPECT_EQ(ParsePowConModel(PowConModelBytes(m), m.ModelCode), m);
    m.RatedInputVoltage = QStringLiteral("DC 260");
    m.Memo.clear();
    // The expected file holds the edited voltage and no memo, and, unlike a module file, no
    // "VER.8" line.
    EXPECT_EQ(PowConModelBytes(m), Bytes(Dir() + QStringLiteral("/expected/DP-55.dat")));
}

TEST(ModelFileWrite, ABytePastTheCodePageIsWrittenBackAsItWasRead)
{
    // A field and the memo holding bytes that are no character of the code
    // page (a lead byte before an ASCII byte, a lead byte at a line end):
    // the record takes them, the typed-text check lets them pass, and the
    // file is written back byte for byte.
    QList<QByteArray> lines{"VER.8", "Pm\x81\x7F", "\x82"};
    for (int n = 4; n <= 26; ++n)
        lines << QByteArray();
    lines << "memo \xE0" << AnsiCodec::encode(QStringLiteral("屋根"));
    const QByteArray bytes = AnsiCodec::joinLineBytes(lines);
    const ModuleModelRecord m = ParseModuleModel(bytes, QStringLiteral("M"));
    const QString fields = moduleFields(m).join(u'|');
    // The field text must still contain "Pm", must hold no replacement character, and must pass
    // TextNotHeldRefusal, whose empty result means nothing is refused.
    EXPECT_TRUE(fields.contains(QStringLiteral("Pm"))) << fields.toStdString();
    EXPECT_FALSE(fields.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(TextNotHeldRefusal({{QStringLiteral("fields"), fields}}), QString());
    EXPECT_EQ(ModuleModelBytes(m), bytes);
}

// A model read and saved without an edit is written back byte for byte,
// however often, whichever form code page 932 gave its characters; an edit
// re-encodes only what it changed.
TEST(ModelFileWrite, AModelSavedWithoutAnEditIsWrittenBackByteForByte)
{
    // A stray byte before a character of two forms, twins of the code page
    // in a field and the memo, a line end inside the memo.
    QList<QByteArray> lines{"VER.8", "0", "\xFA\x4A"};
    for (int n = 4; n <= 26; ++n)
        lines << QByteArray();
    lines << "\xEE\xEE\xFB"
          << "\x87\x90 \xEE\xFB"
          << "";
    const QByteArray versioned = AnsiCodec::joinLineBytes(lines);
    ModuleModelRecord m = ParseModuleModel(versioned, QStringLiteral("M"));
    // Encoding alone would join the stray byte with the character after it.
    EXPECT_THROW(ModuleModelBytes(m), AppError) << "encoding alone reads back as another text";

    QByteArray bytes = versioned;
    // Passing the previous bytes as the second argument lets the writer keep each unchanged line's
    // original bytes. Two rounds show that a save of a save is still identical.
    for (int save = 1; save <= 2; ++save) {
        bytes = ModuleModelBytes(ParseModuleModel(bytes, QStringLiteral("M")), bytes);
        EXPECT_EQ(bytes, versioned) << "save " << save;
    }

    // An edit of the Pm and of the memo's end: the rest keeps its bytes.
    m.Pm = QStringLiteral("250");
    m.Memo += QStringLiteral("x");
    // Pm is index 2, after the version line. The appended "x" lands on the memo's last line, which
    // was empty. Every other line must keep its original bytes.
    QList<QByteArray> edited = lines;
    edited[2] = "250";
    edited.last() = "x";
    EXPECT_EQ(ModuleModelBytes(m, versioned), AnsiCodec::joinLineBytes(edited));

    // A file of the old layout keeps its bytes in the versioned one.
    QList<QByteArray> old{"0", "\xFA\x4A"};
    for (int n = 3; n <= 19; ++n)
        old << QByteArray();
    old << "p.jpg"
        << "\xEE\xEE\xFB";
    const QByteArray oldBytes = AnsiCodec::joinLineBytes(old);
    QList<QByteArray> relaid{"VER.8", "0", "\xFA\x4A"};
    for (int n = 4; n <= 25; ++n)
        relaid << QByteArray();
    relaid << "p.jpg"
           << "\xEE\xEE\xFB";
    EXPECT_EQ(ModuleModelBytes(ParseModuleModel(oldBytes, QStringLiteral("M")), oldBytes),
              AnsiCodec::joinLineBytes(relaid));

    // A power conditioner likewise.
    QList<QByteArray> powCon;
    for (int n = 1; n <= 25; ++n)
        powCon << (n == 15 ? QByteArray("\xEE\xFB") : QByteArray());
    powCon << "\xEE\xEE\xFB";
    const QByteArray powConBytes = AnsiCodec::joinLineBytes(powCon);
    EXPECT_EQ(PowConModelBytes(ParsePowConModel(powConBytes, QStringLiteral("P")), powConBytes), powConBytes);
}

TEST(ModelFileWrite, LineBreaksOfOneLineFieldsNeverReachTheFile)
{
    ModuleModelRecord m;
    // Each line-break character in a one-line field becomes a space. CR LF in Pm gives two spaces
    // ("25  0"), and the Unicode line separator in Voc gives one. The file therefore keeps exactly
    // 27 lines.
    m.Pm = QStringLiteral("25\r\n0");
    m.Voc = QString::fromUtf16(u"1\u20282");
    const QStringList lines = AnsiCodec::splitLines(ModuleModelBytes(m));
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[2], "25  0");
    EXPECT_EQ(lines[5], "1 2");
}

TEST(ModelFileWrite, NewModelFilesAreEmptyLinesOnly)
{
    // A new module file is 20 CR LF pairs: the 40 zero bytes are replaced two at a time.
    EXPECT_EQ(NewModelBytes(Catalog::ModuleSide), QByteArray(20 * 2, '\0').replace(QByteArray(2, '\0'), "\r\n"));
    // A new power conditioner file is 25 CR LF pairs. Its 50 bytes leave room for nothing else.
    EXPECT_EQ(NewModelBytes(Catalog::PowConSide).count("\r\n"), 25);
    EXPECT_EQ(NewModelBytes(Catalog::PowConSide).size(), 50);
}

// ---- Names -----------------------------------------------------------------------

TEST(CatalogNames, PortableNamesOnly)
{
    struct Case {
        QString name;
        bool maker;
        bool model;
    };
    // The second flag is for a model name, the third for a maker name. Models allow a trailing dot
    // or space because ".dat" follows them, but refuse a comma. Device names are refused even with
    // an extension, while COM0 and CONSOLE pass. Length counts encoded bytes: 85 characters of
    // three UTF-8 bytes each make 255, which a maker takes.
    const Case cases[] = {
        {"Alpha Solar", true, true},
        {QStringLiteral("太陽電機"), true, true},
        {"X-1.5", true, true},
        {"", true, true},          // nothing given: the callers stop silently
        {".", false, false},
        {"..", false, false},
        {".hidden", false, false}, // a hidden entry here, never listed
        {"Maker.", false, true},   // Windows drops a folder's trailing dot
        {"Maker ", false, true},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"a:b", false, false},
        {"a*b", false, false},
        {"a?b", false, false},
        {"a|b", false, false},
        {"a\"b", false, false},
        {"a<b", false, false},
        {"a;b", false, false},
        {"a\tb", false, false},
        {"CON", false, false},
        {"con.txt", false, false},
        {"LPT1", false, false},
        {"COM9", false, false},
        {"COM0", true, true},
        {"CONSOLE", true, true},
        {"a,b", true, false}, // one field of a customer's string row
        {QString::fromUtf16(u"\u00e9t\u00e9"), false, false}, // not in code page 932
        {QString(255, u'x'), true, false},                    // 255 bytes; the model file would be 259
        {QString(256, u'x'), false, false},
        {QString(85, QChar(0x592A)), true, false}, // 255 bytes in UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPortableCatalogName(c.name, false), c.maker) << c.name.toStdString();
        EXPECT_EQ(IsPortableCatalogName(c.name, true), c.model) << c.name.toStdString();
    }
}

// ---- Loading the fixture catalogue ----------------------------------------------

class CatalogLoad : public ::testing::Test {
  protected:
    // Each test gets a fresh copy of the fixture catalogue in its own data folder.
    void SetUp() override { Install(env.dataFolder()); }
    TestEnv env;
    ModuleCatalogTable modules;
    PowConCatalogTable powCons;
    // The counts start at -1 rather than 0, so an assertion on them checks a value the load
    // actually wrote.
    std::int32_t moduleCount = -1;
    std::int32_t powConCount = -1;
};

TEST_F(CatalogLoad, FixtureLoadsEveryMakerAndModelInNameOrder)
{
    // Locked.dat cannot be read: it is skipped and reported, nothing else.
    auto reader = [](const QString& path) -> std::optional<QByteArray> {
        if (path.endsWith(QLatin1String("/Locked.dat")))
            return std::nullopt;
        return ReadFileBytes(path);
    };
    const CatalogLoadResult r = LoadModuleCatalog(modules, moduleCount, reader);
    EXPECT_TRUE(r.folderFound);
    EXPECT_EQ(r.problems, 1);
    // The load reports the count of problems and only the first problem's number and path.
    // Locked.dat is left out of the codes below.
    EXPECT_EQ(r.firstNumber, 70);
    EXPECT_TRUE(r.firstPath.endsWith(QLatin1String("Alpha Solar/Locked.dat")));

    // Plain files and hidden folders are no makers; sorted without regard
    // to case.
    ASSERT_EQ(moduleCount, 3);
    EXPECT_EQ(makerNames(modules, 3), (QStringList{"Alpha Solar", "beta", QStringLiteral("Gamma 太陽")}));
    // The order ignores case, so "as-100" comes before "AS-250". Models.size() is checked as well,
    // so the vector holds no entries beyond the six loaded.
    EXPECT_EQ(codes(modules[0]), (QStringList{"as-100", "AS-250", "Empty", "NEW", "Short", "X-1.5"}));
    EXPECT_EQ(modules[0].Models.size(), 6u);
    EXPECT_EQ(modules[0].Models[1], moduleFixture(QStringLiteral("Alpha Solar"), QStringLiteral("AS-250.dat")));
    EXPECT_EQ(modules[0].Models[5].Memo, "m");
    EXPECT_EQ(codes(modules[1]), QStringList());
    EXPECT_EQ(codes(modules[2]), QStringList{"GM-300"});
    EXPECT_EQ(modules[2].Models[0].PmTempCoef, "-0.40");
    // Every slot after the last maker must be empty, with no name and no models.
    for (int i = 3; i < Catalog::MaxMakers; ++i)
        EXPECT_TRUE(modules[std::size_t(i)].MakerName.isEmpty() && modules[std::size_t(i)].Models.empty());

    const CatalogLoadResult p = LoadPowConCatalog(powCons, powConCount);
    EXPECT_EQ(p.problems, 0);
    ASSERT_EQ(powConCount, 2);
    EXPECT_EQ(powCons[0].MakerName, "Delta Power");
    EXPECT_EQ(codes(powCons[0]), (QStringList{"DP-55", "DP-new", "DP-short"}));
    EXPECT_EQ(powCons[0].Models[0], powConFixture(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat")));
    EXPECT_EQ(codes(powCons[1]), QStringList{"E1"});
}

TEST_F(CatalogLoad, AFileWithoutReadPermissionIsSkipped)
{
    // Run as an ordinary user, whom the permissions refuse.
    const QString locked = ModuleFile(QStringLiteral("Alpha Solar"), QStringLiteral("Locked.dat"));
    // Clearing every permission makes Locked.dat unreadable for real, instead of through an
    // injected reader. OpenPathToEveryone lets the child, running as another user, reach the maker
    // folder.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    OpenPathToEveryone(ModuleFile(QStringLiteral("Alpha Solar"), QString()));
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        const CatalogLoadResult load = LoadModuleCatalog(modules, moduleCount);
        send(QStringLiteral("%1 %2 %3 %4")
                 .arg(load.problems)
                 .arg(load.firstNumber)
                 .arg(modules[0].ModelCount)
                 .arg(QStringList{codes(modules[0])}.join(u','))
                 .toUtf8());
        return 0;
    });
    // The permissions are restored before any assertion. An ASSERT failing first would return and
    // leave the file unreadable.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(r.exited);
    // The outcome matches the injected-reader test: one problem, the same number, and six models
    // without Locked.
    EXPECT_EQ(r.output, "1 70 6 as-100,AS-250,Empty,NEW,Short,X-1.5");
}

TEST_F(CatalogLoad, ALoadReplacesTheWholeTable)
{
    LoadModuleCatalog(modules, moduleCount);
    // The first load fills slot 0 with Alpha Solar. After that folder is removed, beta moves into
    // slot 0 on the next load.
    QDir(Global::DataFolder + QStringLiteral("/MODULE_DATA/Alpha Solar")).removeRecursively();
    // Another maker's model in the place of a full one: nothing of the
    // record read before it stays.
    PutTestFile(ModuleFile(QStringLiteral("beta"), QStringLiteral("B-1.dat")), "VER.8\r\n\r\n310\r\n");
    LoadModuleCatalog(modules, moduleCount);
    EXPECT_EQ(moduleCount, 2);
    EXPECT_EQ(modules[0].MakerName, "beta");
    ASSERT_EQ(modules[0].ModelCount, 1);
    ModuleModelRecord b1;
    b1.ModelCode = QStringLiteral("B-1");
    b1.Pm = QStringLiteral("310");
    EXPECT_EQ(modules[0].Models[0], b1);
    EXPECT_EQ(modules[1].ModelCount, 1);
    EXPECT_EQ(modules[1].Models[0], moduleFixture(QStringLiteral("Gamma 太陽"), QStringLiteral("GM-300.dat")));
    // Slot 2 held Gamma before and must now be cleared.
    EXPECT_TRUE(modules[2].MakerName.isEmpty());
    EXPECT_TRUE(modules[2].Models.empty());
}

TEST_F(CatalogLoad, AMissingCatalogueFolderIsCreatedAndLeavesTheTableEmpty)
{
    LoadModuleCatalog(modules, moduleCount);
    QDir(Global::DataFolder + QStringLiteral("/MODULE_DATA")).removeRecursively();
    // The folder is missing, which is not counted as a problem. The load makes the folder again
    // and leaves every slot empty.
    const CatalogLoadResult r = LoadModuleCatalog(modules, moduleCount);
    EXPECT_FALSE(r.folderFound);
    EXPECT_EQ(r.problems, 0);
    EXPECT_EQ(moduleCount, 0);
    EXPECT_TRUE(modules[0].MakerName.isEmpty());
    EXPECT_TRUE(QFileInfo(Global::DataFolder + QStringLiteral("/MODULE_DATA")).isDir());
}

TEST_F(CatalogLoad, PastTheLimitsTheFirst256Load)
{
    const QString root = Global::DataFolder + QStringLiteral("/POWER_CONDITIONER_DATA");
    QDir(root).removeRecursively();
    // This makes 258 maker folders, M000 to M257. M000 gets 257 empty model files, P000 to P256,
    // two and one past the limit of 256.
    for (int i = 0; i < 258; ++i)
        QDir().mkpath(root + QStringLiteral("/M%1").arg(i, 3, 10, QChar(u'0')));
    const QString many = root + QStringLiteral("/M000");
    for (int k = 0; k < 257; ++k)
        QFile(many + QStringLiteral("/P%1.dat").arg(k, 3, 10, QChar(u'0'))).open(QIODevice::WriteOnly);

    const CatalogLoadResult r = LoadPowConCatalog(powCons, powConCount);
    EXPECT_EQ(powConCount, 256);
    EXPECT_EQ(powCons[255].MakerName, "M255");
    EXPECT_EQ(powCons[0].ModelCount, 256);
    EXPECT_EQ(powCons[0].Models[255].ModelCode, "P255");
    // The three left out are M256, M257 and P256. The first path reported is M256, the first maker
    // past the limit.
    EXPECT_EQ(r.problems, 3); // two makers and one model left out
    EXPECT_EQ(r.firstNumber, 9);
    EXPECT_TRUE(r.firstPath.endsWith(QLatin1String("/M256")));
}

TEST_F(CatalogLoad, ListingIsByNameWithoutRegardToCase)
{
    const QString maker = Global::DataFolder + QStringLiteral("/MODULE_DATA/beta");
    // Only files ending ".dat", in any case, are models. "c.dat.bak" and the hidden ".h.dat" are
    // left out.
    for (const char* name : {"b.dat", "B2.dat", "a.DAT", "A.dat", "c.dat.bak", ".h.dat"})
        QFile(maker + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly);
    QDir().mkpath(maker + QStringLiteral("/d.dat")); // a folder, not a model
    // Names equal but for case come out in the order shown, A.dat before a.DAT.
    EXPECT_EQ(ListModelFiles(maker), (QStringList{"A.dat", "a.DAT", "b.dat", "B2.dat"}));
    // An existing file is returned with its own extension case. For a code with no file, the path
    // ends in ".dat".
    EXPECT_EQ(ModelFileOnDisk(Catalog::ModuleSide, QStringLiteral("beta"), QStringLiteral("a")), maker + "/a.DAT");
    EXPECT_EQ(ModelFileOnDisk(Catalog::ModuleSide, QStringLiteral("beta"), QStringLiteral("z")), maker + "/z.dat");
}

// ---- Names the customer files cannot hold, unreadable folders, oversized files ---

TEST_F(CatalogLoad, NamesTheCustomerFilesCannotHoldArePassedOverAndNamed)
{
    const QString root = Global::DataFolder + QStringLiteral("/MODULE_DATA");
    // These makers are refused for a character outside code page 932, a line break, a trailing
    // space and a device name. The models are refused for a comma, such a character, a CR and a
    // tab.
    const QStringList refusedMakers{QStringLiteral("Müller Solar"), QStringLiteral("Line\nBreak"),
                                    QStringLiteral("Trailing "), QStringLiteral("CON")};
    const QStringList refusedModels{QStringLiteral("X,Y.dat"), QStringLiteral("Müller.dat"),
                                    QStringLiteral("Line\rBreak.dat"), QStringLiteral("Tab\tbed.DAT")};
    for (const QString& name : refusedMakers) {
        ASSERT_TRUE(QDir().mkpath(root + u'/' + name));
        QFile(root + u'/' + name + QStringLiteral("/M-1.dat")).open(QIODevice::WriteOnly);
    }
    for (const QString& name : refusedModels)
        QFile(root + QStringLiteral("/Alpha Solar/") + name).open(QIODevice::WriteOnly);
    // Names the catalogue's buttons take stay, also such that look close:
    // a comma in a maker (a line of its own in the customer files).
    QDir().mkpath(root + QStringLiteral("/Kirin, Denki"));
    QFile(root + QStringLiteral("/Alpha Solar/日本 (2).DAT")).open(QIODevice::WriteOnly);

    const CatalogLoadResult r = LoadModuleCatalog(modules, moduleCount);
    // Refused names are not counted as problems. They come back in refusedNames: makers by their
    // folder name, models as maker/file.
    EXPECT_EQ(r.problems, 0);
    QStringList expected = refusedMakers;
    for (const QString& name : refusedModels)
        expected << QStringLiteral("Alpha Solar/") + name;
    // Both lists are sorted because the order of refusedNames is not what this test checks.
    QStringList got = r.refusedNames;
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(r.oversized.isEmpty());
    EXPECT_EQ(makerNames(modules, moduleCount),
              (QStringList{"Alpha Solar", "beta", QStringLiteral("Gamma 太陽"), "Kirin, Denki"}));
    // Locked is listed here because no reader is injected, so its file reads.
    EXPECT_EQ(codes(modules[0]),
              (QStringList{"as-100", "AS-250", "Empty", "Locked", "NEW", "Short", "X-1.5", QStringLiteral("日本 (2)")}));
}

TEST(CatalogNames, AnImportRefusesOnlyTheMakersAndModelsTheLoadPassesOver)
{
    const struct {
        const char* relative;
        bool folder;
        bool refused;
    } cases[] = {
        {"Alpha", true, false},
        {"Alpha/A-1.dat", false, false},
        {"Alpha/X,Y.dat", false, true},
        {"Alpha/X,Y.DAT", false, true},
        {"Alpha/X,Y.txt", false, false},   // no model file
        {"Alpha/X,Y", true, false},        // a maker's own subfolder
        {"Alpha/Pictures/X,Y.dat", false, false},
        {"Alpha/.X,Y.dat", false, false},  // hidden: never listed
        {"Müller Solar", true, true},
        {"Müller Solar/M-1.dat", false, true},
        {"Müller Solar/Pictures/M-1.jpg", false, true},
        {"Müller Solar.txt", false, false}, // a file beside the makers
        {".Müller", true, false},
        {"CON", true, true},
        {"Alpha/CON.dat", false, true},
        {"Alpha/.dat", false, false},
    };
    // Paths are relative to the catalogue folder. Refused means that the load would pass the entry
    // over: a maker folder with a refused name and everything under it, or a ".dat" file directly
    // in a maker folder whose code is refused. Subfolders of a maker, files of other types, files
    // deeper down and hidden entries are never refused.
    for (const auto& c : cases)
        EXPECT_EQ(CatalogEntryRefused(QString::fromUtf8(c.relative), c.folder), c.refused) << c.relative;
}

TEST_F(CatalogLoad, AnUnreadableMakerFolderIsReportedLikeAnUnreadableFile)
{
    // Run as an ordinary user, whom the permissions refuse.
    const QString powCon = Global::DataFolder + QStringLiteral("/POWER_CONDITIONER_DATA/Delta Power");
    const QString module = Global::DataFolder + QStringLiteral("/MODULE_DATA/beta");
    // The folders are opened first so the child can reach them. Clearing their own permissions
    // then makes only their contents unreadable.
    OpenPathToEveryone(powCon);
    OpenPathToEveryone(module);
    ASSERT_TRUE(QFile::setPermissions(powCon, QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(module, QFileDevice::Permissions()));
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        const CatalogLoadResult p = LoadPowConCatalog(powCons, powConCount);
        // The module load gets a plain reader instead of the default, which shows the refusal
        // comes from listing the folder, not from reading a file.
        const CatalogLoadResult m = LoadModuleCatalog(modules, moduleCount, [](const QString& path) {
            return ReadFileBytes(path);
        });
        send(QStringLiteral("%1 %2 %3 %4 %5 | %6 %7")
                 .arg(p.problems)
                 .arg(p.firstNumber)
                 .arg(p.firstPath.mid(Global::DataFolder.size()))
                 .arg(powCons[0].ModelCount)
                 .arg(QStringList{codes(powCons[1])}.join(u','))
                 .arg(m.problems)
                 .arg(makerNames(modules, moduleCount).join(u','))
                 .toUtf8());
        return 0;
    });
    // The execute bit is restored along with read and write, so the folders can be entered again.
    QFile::setPermissions(powCon, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(module, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(r.exited);
    // The maker stays in the list, without models; the other makers load.
    EXPECT_EQ(QString::fromUtf8(r.output),
              QStringLiteral("1 70 /POWER_CONDITIONER_DATA/Delta Power 0 E1 | 1 Alpha Solar,beta,Gamma 太陽"));
}

TEST_F(CatalogLoad, WhatIsGoneOnceListedIsNamedAsGone)
{
    // A file or folder removed while the load runs (another program, a
    // second window of this one) is reported by its own number: before, a
    // model file gone between the listing and its reading said "70
    // Permission denied".
    const QString alpha = ModuleFile(QStringLiteral("Alpha Solar"), QString());
    const QString gamma = Global::DataFolder + QStringLiteral("/MODULE_DATA/Gamma 太陽");
    const struct {
        const char* what;
        QString removed;  // removed as the load reads its first model file
        QString reported; // the first problem's path
        int number;
        QStringList alphaCodes;
        int gammaModels;
    } cases[] = {
        {"a model file", alpha + QStringLiteral("AS-250.dat"), alpha + QStringLiteral("AS-250.dat"), 53,
         {"as-100", "Empty", "Locked", "NEW", "Short", "X-1.5"}, 1},
        {"a maker folder", gamma, gamma, 76, {"as-100", "AS-250", "Empty", "Locked", "NEW", "Short", "X-1.5"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the fixture, because the one before removed part
        // of it.
        Install(Global::DataFolder);
        bool removed = false;
        // On its first call, before the first model file is read, the reader removes the case's
        // file or folder. The load then meets the removed entry only later, from its earlier
        // listing.
        const CatalogLoadResult r = LoadModuleCatalog(modules, moduleCount, [&](const QString& path) {
            if (!removed) {
                removed = true;
                // A folder is removed recursively and a file on its own. EXPECT_TRUE checks that
                // the removal happened.
                EXPECT_TRUE(QFileInfo(c.removed).isDir() ? QDir(c.removed).removeRecursively()
                                                          : QFile::remove(c.removed));
            }
            return ReadFileBytes(path);
        });
        EXPECT_EQ(r.problems, 1);
        EXPECT_EQ(r.firstNumber, c.number);
        EXPECT_EQ(r.firstPath, c.reported);
        // The report the catalogue tab shows names it.
        const AppError report = FileError(r.firstNumber, r.firstPath);
        EXPECT_EQ(report.description, AppError::standardText(c.number) + QStringLiteral(": ") + c.reported);
        // Everything else loads.
        ASSERT_EQ(moduleCount, 3);
        EXPECT_EQ(codes(modules[0]), c.alphaCodes);
        EXPECT_EQ(modules[2].ModelCount, c.gammaModels);
    }
}

TEST_F(CatalogLoad, AFileFarLargerThanAModelFileIsPassedOverUnread)
{
    const QString maker = Global::DataFolder + QStringLiteral("/POWER_CONDITIONER_DATA/epsilon");
    QFile huge(maker + QStringLiteral("/Huge.dat"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize makes the file 50 MiB long without writing its content.
    ASSERT_TRUE(huge.resize(50 * 1024 * 1024)); // sparse: no disk taken
    huge.close();
    QFile largest(maker + QStringLiteral("/Largest.dat"));
    ASSERT_TRUE(largest.open(QIODevice::WriteOnly));
    // A file of exactly MaxModelFileBytes is still within the limit and loads as a model.
    ASSERT_TRUE(largest.write(QByteArray(MaxModelFileBytes, 'x')) == MaxModelFileBytes);
    largest.close();

    const CatalogLoadResult r = LoadPowConCatalog(powCons, powConCount);
    EXPECT_EQ(r.problems, 0);
    // An oversized file is reported as maker/file in oversized and is not counted as a problem.
    EXPECT_EQ(r.oversized, QStringList{"epsilon/Huge.dat"});
    EXPECT_EQ(codes(powCons[1]), (QStringList{"E1", "Largest"}));

    // The read stops just past the limit.
    const FolderReader folder(maker);
    QByteArray bytes("left");
    // On TooLarge the buffer is emptied: "left" is gone, so nothing of an earlier read remains.
    EXPECT_EQ(folder.readAtMost(QStringLiteral("Huge.dat"), MaxModelFileBytes, bytes),
              FolderReader::ReadOutcome::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(folder.readAtMost(QStringLiteral("Largest.dat"), MaxModelFileBytes, bytes),
              FolderReader::ReadOutcome::Read);
    EXPECT_EQ(bytes.size(), MaxModelFileBytes);
    // A file that does not exist gives Failed, not TooLarge.
    EXPECT_EQ(folder.readAtMost(QStringLiteral("Missing.dat"), MaxModelFileBytes, bytes),
              FolderReader::ReadOutcome::Failed);
}

TEST(CatalogNames, OneReportNamesWhatWasPassedOver)
{
    // UiText is saved here and put back at the end, so the texts set in this test do not reach
    // others.
    const QStringList texts = Global::UiText;
    Global::UiText[UiNamesPassedOver] = QStringLiteral("names:");
    Global::UiText[UiFilesTooLarge] = QStringLiteral("large:");
    // With nothing passed over, the report is empty.
    EXPECT_EQ(PassedOverReport({}, {}), QString());
    EXPECT_EQ(PassedOverReport({"Müller Solar", "A/X,Y.dat"}, {}), "names:\r\nMüller Solar\r\nA/X,Y.dat");
    // Each section is its header and its names, one per line. A blank line separates the names
    // section from the large-files section.
    EXPECT_EQ(PassedOverReport({"A/X,Y.dat"}, {"B/big.dat"}), "names:\r\nA/X,Y.dat\r\n\r\nlarge:\r\nB/big.dat");
    QStringList many;
    for (int i = 0; i < 23; ++i)
        many << QStringLiteral("M%1,").arg(i);
    const QStringList lines = PassedOverReport(many, {}).split(QStringLiteral("\r\n"));
    // 23 names give the header, ten names and a last line that ends with the remaining count: 23 −
    // 10 = 13.
    ASSERT_EQ(lines.size(), 12) << "ten names and how many more";
    EXPECT_EQ(lines[10], "M9,");
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral(" 13"))) << lines[11].toStdString();
    Global::UiText = texts;
}

#include "common/Language.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/NumText.h"
#include "platform/QtTexts.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

void LanguageRead(int index)
{
    // Nothing of an earlier load survives, whatever happens below.
    Global::UiText = QStringList(Global::UiTextCount);
    // The count after the names a long list of a box names, in the
    // language read (platform/ has no table of its own).
    Global::MoreNamesText = [] { return Global::UiText.value(UiTextMoreNames); };
    Guarded(QStringLiteral("LanguageRead"), [&] {
        if (index < 0 || index >= Global::MaxLanguageFiles)
            throw AppError(9);
        const QString path = Global::LanguageFolder + Global::LanguageFiles[size_t(index)];
        const QByteArray bytes = ReadWholeFileOrThrow(path);
        // Lines end at CR LF or a lone CR; a file without any CR (saved by
        // an editor that writes LF only) is split at LF.
        const QStringList lines = AnsiCodec::splitLines(bytes);
        const qsizetype n = qMin<qsizetype>(lines.size(), Global::UiTextCount);
        for (qsizetype key = 0; key < n; ++key)
            Global::UiText[key] = lines[key];
        // A line past the last key has no place in the table.
        if (lines.size() > Global::UiTextCount)
            throw AppError(9);
    });
}

QStringList LanguageTexts(int key)
{
    QStringList texts;
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    };
    if (key < 0 || key >= Global::UiTextCount)
        return texts;
    add(Global::UiText.value(key));
    const int count = qBound(0, int(Global::LanguageCount), Global::MaxLanguageFiles);
    for (int i = 0; i < count; ++i) {
        const QString& name = Global::LanguageFiles[std::size_t(i)];
        if (name.isEmpty())
            continue;
        if (const auto lines = ReadLines(Global::LanguageFolder + name))
            add(lines->value(key));
    }
    return texts;
}

namespace {

// The shipped language files' names of folders and files.
struct ShippedName {
    int key;
    const char16_t* english;
    const char16_t* japanese;
};
// clang-format off
constexpr ShippedName ShippedNames[] = {
    {520, u"Documents", u"資料"},
    {521, u"Customer documents.txt", u"顧客資料.txt"},
    {535, u"Documents", u"資料"},
    {536, u"Maker documents.txt", u"メーカー資料.txt"},
    {537, u"Documents", u"資料"},
    {538, u"Maker documents.txt", u"メーカー資料.txt"},
    {540, u"Pictures", u"写真"},
    {541, u"Pictures", u"写真"},
    {542, u"Pictures", u"写真"},
};
// clang-format on

const ShippedName* shippedName(int key)
{
    for (const ShippedName& n : ShippedNames)
        if (n.key == key)
            return &n;
    return nullptr;
}

// A text that can name one entry of a folder, with no byte the code page
// does not decode.
bool namesOneEntry(const QString& text)
{
    return IsSafeNamePart(text) && !text.contains(QChar::ReplacementCharacter);
}

} // namespace

QStringList ShippedFolderNames(int key)
{
    const ShippedName* n = shippedName(key);
    if (!n)
        return {};
    return {QString::fromUtf16(n->english), QString::fromUtf16(n->japanese)};
}

int LanguageCodeInUse()
{
    const QString line = Global::UiText.value(1);
    const QString code = line.isEmpty() ? RegStrGet(RegKeySystem, QStringLiteral("Language")) : line;
    try {
        return NumText::CLng(NumText::Val(code));
    } catch (const AppError&) {
        return 0;
    }
}

QString LanguageFolderName(int key)
{
    const QString text = Global::UiText.value(key);
    if (IsPortableName(text))
        return text;
    const ShippedName* n = shippedName(key);
    if (!n)
        return namesOneEntry(text) ? text : QString();
    return QString::fromUtf16(LanguageCodeInUse() == JapaneseLanguageCode ? n->japanese : n->english);
}

QStringList LanguageFolderNames(int key)
{
    QStringList names = LanguageTexts(key);
    for (const QString& shipped : ShippedFolderNames(key))
        if (!names.contains(shipped))
            names << shipped;
    names.removeIf([](const QString& n) { return !namesOneEntry(n); });
    return names;
}

QString LanguageGet()
{
    QString result;
    Guarded(QStringLiteral("LanguageGet"), [&] {
        const QLocale locale =
            Global::SystemLocaleOverride ? *Global::SystemLocaleOverride : QLocale::system();
        const QLocale::Territory t = locale.territory();
        // The C locale names no country: the same as a failed query.
        if (t == QLocale::AnyTerritory)
            return;
        result = RemoveNull(QLocale::territoryToString(t));
    });
    return result;
}

QString UiTextOr(int key, const QString& english)
{
    const QString text = Global::UiText.value(key);
    return text.isEmpty() ? english : text;
}

QString RemoveNull(const QString& text)
{
    const qsizetype p = text.indexOf(QChar(0));
    return p < 0 ? text : text.left(p);
}

int LanguageIndexOfCode(const QString& code)
{
    std::int32_t whole = 0;
    try {
        whole = NumText::CLng(NumText::Val(code));
    } catch (const AppError&) {
        // Beyond a whole number: no language file carries it.
        return -1;
    }
    const int count = qBound(0, int(Global::LanguageCount), Global::MaxLanguageFiles);
    for (int i = 0; i < count; ++i)
        if (NumText::Val(Global::LanguageList[std::size_t(i)][1]) == whole)
            return i;
    return -1;
}

int StoredLanguageIndex()
{
    return LanguageIndexOfCode(RegStrGet(RegKeySystem, QStringLiteral("Language")));
}

void LoadQtTranslations(int index)
{
    if (Global::QtTranslator) {
        QCoreApplication::removeTranslator(Global::QtTranslator.get());
        Global::QtTranslator.reset();
    }
    if (index < 0 || index >= Global::MaxLanguageFiles ||
        NumText::Val(Global::LanguageList[std::size_t(index)][1]) != JapaneseLanguageCode)
        return;
    QtTexts texts = LoadQtTexts(QLocale(QLocale::Japanese, QLocale::Japan));
    if (!texts.translator) {
        qWarning().noquote() << "Qt's Japanese texts not found in" << texts.folder
                             << "(Debian package qt6-translations-l10n); Qt's own texts stay English";
        return;
    }
    QCoreApplication::installTranslator(texts.translator.get());
    Global::QtTranslator = std::move(texts.translator);
}

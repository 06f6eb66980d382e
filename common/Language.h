#pragma once
// The UI text table and the language files it is loaded from.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <optional>

namespace Global {
// When set, stands for the system's locale in LanguageGet (tests).
inline std::optional<QLocale> SystemLocaleOverride;
// Qt's own texts (Yes, No, OK, Cancel, ...) in the language in use; empty
// while they stay English.
inline std::unique_ptr<QTranslator> QtTranslator;
} // namespace Global

// The language code of the Japanese language files.
inline constexpr int JapaneseLanguageCode = 81;

// Empties Global::UiText and loads it from language file `index` of
// Global::LanguageFiles (0 to 100).
void LanguageRead(int index);
// The English name of the system's country ("Japan", ...).
QString LanguageGet();
// The text of `key` in every language: the language in use first, then
// each language file of the language folder in list order, every text
// once; empty texts are left out. A file that cannot be read adds nothing.
// Folder names taken from the language files (a history's picture folder,
// a documents folder) are looked up under all of these, so that a folder
// named in one language is found again after a switch to another.
QStringList LanguageTexts(int key);
// Folders and files named by the language files (documents folders and
// their marker files, picture folders: UI texts 520, 521, 535 to 538, 540
// to 542). The names the shipped language files give them are known to the
// program itself, so that such a folder is found whatever the installed
// language files hold (a file removed, shortened, of an older version, or
// with its line emptied or damaged).
//
// The name the program ships for `key` in each language: English first,
// then Japanese; empty for any other key.
QStringList ShippedFolderNames(int key);
// The name under which such a folder or file is made: the text of the
// language in use when it can be a name on every system (IsPortableName),
// else the shipped name of the language in use (Japanese for code 81,
// English otherwise); empty for a key that names no folder or file and
// has no such text.
QString LanguageFolderName(int key);
// Every name under which such a folder may lie: the language in use first,
// then every language file's (LanguageTexts), then the shipped names, each
// once; texts that could name no folder of their own (".", "..", holding
// "/", "\", NUL, or a byte the code page does not decode) are left out.
QStringList LanguageFolderNames(int key);
// The language code of the language in use: that of the UI text table's
// file (its line 1), or the stored setting while no table is loaded.
int LanguageCodeInUse();
// The text of `key` in the language in use; where the language file has
// none (a file made before the key was), `english`, the shipped English
// text.
QString UiTextOr(int key, const QString& english);
// The text before its first NUL (the whole text when it has none).
QString RemoveNull(const QString& text);

// The language a stored code stands for: the position in LanguageFiles of
// the first language file whose code (read as a number) equals `code` read
// as a number and rounded to a whole number (halves to the even neighbour).
// -1 when no file carries it, also when no whole number can hold it.
// Start-up and the main window's load both find the language this way.
int LanguageIndexOfCode(const QString& code);
// The same for the code stored in the settings ("Language").
int StoredLanguageIndex();

// Puts Qt's own texts into the language of language file `index`: Japanese
// for a file whose code is 81, English (Qt's built-in texts) for any other
// file and for no file (-1).
// Qt's Japanese texts come from the system's Qt translations; without them
// the texts stay English.
void LoadQtTranslations(int index);

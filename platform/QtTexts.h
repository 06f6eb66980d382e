#pragma once
// Qt's own texts (the Yes, No, OK and Cancel of its boxes, the words of its
// file dialogs) in a language other than English, read from the system's
// Qt translations (Debian's qt6-translations-l10n). Reading them is a file
// read like any other, so it is made here.
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

struct QtTexts {
    std::unique_ptr<QTranslator> translator; // empty when none could be read
    QString folder;                          // where they were looked for
};
// Qt's base texts for `locale`; not installed.
QtTexts LoadQtTexts(const QLocale& locale);

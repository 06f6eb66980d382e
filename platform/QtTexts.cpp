/*
 * Loads Qt's base texts for a locale from Qt's translations folder, keeping the translator only
 * when a file was loaded.
 */
#include "platform/QtTexts.h"

#include <QLibraryInfo>

QtTexts LoadQtTexts(const QLocale& locale)
{
    QtTexts texts;
    texts.folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), texts.folder))
        texts.translator = std::move(translator);
    return texts;
}

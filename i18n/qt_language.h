#pragma once
// Qt's own texts (the standard buttons, the file dialogs) in the program's language: French without a
// language file or with a French one, the language a language file names when Qt has a translation
// for it, English otherwise.
#include <QString>

namespace marvok {

// The locale name ("fr_FR", "de_DE", "en_US") for the `Language` value of a language file: a code,
// or the language's name in English or in itself. Empty or "Fr" is the built-in French; a name Qt
// does not know gives English.
QString qtLanguageCode(const QString& languageName);

// Installs Qt's translation for the locale `code` in place of the one installed before; English
// installs none. The default locale (sizes, dates) follows the same language. False when Qt has no
// translation for it (Qt then speaks English).
bool useQtLanguage(const QString& code);

// The language of the language file at `path` (empty: none chosen) for Qt's texts.
void useQtLanguageOfFile(const QString& path);

} // namespace marvok

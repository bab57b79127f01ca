#include "i18n/qt_language.h"

#include "i18n/language_file.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace marvok {
namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString qtLanguageCode(const QString& languageName) {
    const QString name = languageName.trimmed();
    if (name.isEmpty() || name == u"Fr")
        return QStringLiteral("fr_FR");
    // A code ("de", "pt_BR") or a name in English ("German") or in the language itself ("Deutsch").
    const QLocale asCode(name);
    if (asCode.language() != QLocale::C && name.size() <= 5)
        return asCode.name();
    for (int value = QLocale::AnyLanguage + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = QLocale::Language(value);
        if (language == QLocale::C)
            continue;
        const QLocale locale(language);
        if (locale.language() != language)
            continue;
        if (QLocale::languageToString(language).compare(name, Qt::CaseInsensitive) == 0 ||
            locale.nativeLanguageName().compare(name, Qt::CaseInsensitive) == 0 ||
            // "español de España": the language's own name is its first word.
            locale.nativeLanguageName().section(u' ', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return locale.name();
    }
    return QStringLiteral("en_US");
}

bool useQtLanguage(const QString& code) {
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QLocale locale(code);
    // Sizes and dates speak the program's language too ("4 octets"); a system already in that
    // language keeps its own region's formats.
    QLocale::setDefault(QLocale::system().language() == locale.language() ? QLocale::system() : locale);
    if (locale.language() == QLocale::English)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase_de_DE", then "qtbase_de".
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

void useQtLanguageOfFile(const QString& path) {
    QString name;
    if (!path.isEmpty()) {
        const std::optional<LanguageFile> file = LanguageFile::read(path);
        // A file that cannot be read is not applied: the program stays French.
        if (file)
            name = file->value(QStringLiteral("Infos"), QStringLiteral("Language"));
    }
    useQtLanguage(qtLanguageCode(name));
}

} // namespace marvok

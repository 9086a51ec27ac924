/*
 * Maps the language choice to and from its two-letter code, keeps it as the Language key of the
 * application section through TIniFile, and installs one translator on the running application for
 * it. StoredLanguage relies on ParseLanguage returning nothing for an unknown or missing value and
 * falls back to Chinese.
 */
#include "app/language.h"

#include "base/uIniFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString Application = QStringLiteral("application");
const QString LanguageKey = QStringLiteral("Language");

} // namespace

std::optional<TLanguage> ParseLanguage(const QString& code)
{
    // Trimmed and lowercased first, so " EN " and "En" both give English.
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("zh"))
        return TLanguage::Chinese;
    if (c == QLatin1String("en"))
        return TLanguage::English;
    return std::nullopt;
}

QString LanguageCode(TLanguage language)
{
    // Every value other than English gives "zh".
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

TLanguage StoredLanguage(const TIniFile& ini)
{
    return ParseLanguage(ini.ReadString(Application, LanguageKey, {})).value_or(TLanguage::Chinese);
}

void StoreLanguage(TIniFile& ini, TLanguage language)
{
    ini.WriteString(Application, LanguageKey, LanguageCode(language));
}

bool InstallTranslators(TLanguage language, QString* error)
{
    // Parented to the application so an installed catalogue lives as long as it; a failed load
    // deletes it at once so nothing empty is installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    bool loaded = false;
    if (language == TLanguage::English) {
        loaded = translator->load(EnglishMessages);
        if (!loaded && error)
            *error = QStringLiteral("cannot load %1").arg(EnglishMessages);
    } else {
        // The toolkit's own texts (OK, Cancel, file and colour dialogs); ours are Chinese already.
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Looks in the toolkit's translations folder for a qtbase catalogue named after the
        // Chinese locale with "_" between.
        loaded = translator->load(
            QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder);
        if (!loaded && error)
            *error = QStringLiteral("cannot load Qt's Chinese translations from %1").arg(folder);
    }
    if (!loaded) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

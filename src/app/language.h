#pragma once
// The language of the windows: Chinese, the source texts and the default whatever the system
// locale, or English from the translation compiled into the program's resources. Kept as
// [application] Language in vudoza.cfg and applied at start.
#include <QString>

#include <optional>

class TIniFile;

enum class TLanguage { Chinese, English };

// "zh" or "en" (any case); nothing for anything else.
std::optional<TLanguage> ParseLanguage(const QString& code);
QString LanguageCode(TLanguage language);

// The stored choice; Chinese when the key is missing or unknown.
TLanguage StoredLanguage(const TIniFile& ini);
void StoreLanguage(TIniFile& ini, TLanguage language);

// The resource path of the program's English messages.
inline const QString EnglishMessages = QStringLiteral(":/i18n/qormap_en.qm");

// Installs the translators of language on the application: the program's messages for English,
// Qt's own Chinese ones for the toolkit's dialogs. False, with the reason, when a catalogue
// that should be there cannot be loaded; the windows then keep the source texts.
bool InstallTranslators(TLanguage language, QString* error = nullptr);

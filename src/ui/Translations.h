// The windows' language: Chinese, the language the texts are written in, or English through
// the program's translation (translations/visagist_en.qm). Qt's own dialogs and buttons follow
// with Qt's translations for the language (Debian: qt6-translations-l10n).
#pragma once

#include <QString>

#include <optional>

class QCoreApplication;
class QLocale;

namespace visagist {

enum class UiLanguage { Chinese, English };

// The language the setting Language names ("zh_CN" or "en", letter case and '-' for '_' aside),
// or none for any other value.
std::optional<UiLanguage> LanguageOfSetting(const QString& setting);

// The setting Language when it names one ("zh_CN" or "en", letter case and '-' for '_'
// aside), else the desktop's: every Chinese locale gets Chinese, every other English.
UiLanguage ChooseLanguage(const QString& setting, const QLocale& system);

// The value of the setting Language that chooses the language.
QString LanguageSettingValue(UiLanguage language);

// The language the windows speak: the one InstallTranslations installed, Chinese before.
UiLanguage CurrentLanguage();

// The help text of the language: visagist.Txt or visagist-en.Txt.
const char* HelpFileName(UiLanguage language);

// Where the program's translation is, relative to the folders of FindShippedFile.
inline constexpr const char* EnglishTranslationFile = "translations/visagist_en.qm";

struct TranslationsInstalled {
    bool Program = false; // the program's own texts (always true for Chinese: none needed)
    bool Qt = false;      // Qt's texts (always true for English: Qt's own language)
};

// Installs the translators of the language into the application: for English the program's
// translation from programTranslation, for Chinese Qt's qtbase_zh_CN. What cannot be loaded
// stays in the texts' own language.
TranslationsInstalled InstallTranslations(QCoreApplication& application, UiLanguage language,
                                          const QString& programTranslation);

// Takes out what InstallTranslations installed: the texts are Chinese again.
void RemoveTranslations(QCoreApplication& application);

} // namespace visagist

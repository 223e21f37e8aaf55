#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace visagist {

namespace {

UiLanguage current = UiLanguage::Chinese;

constexpr const char* TranslatorName = "visagistTranslator";

QTranslator* LoadedTranslator(QCoreApplication& application, bool loaded, QTranslator* translator) {
    if (!loaded) {
        delete translator;
        return nullptr;
    }
    translator->setObjectName(QString::fromLatin1(TranslatorName));
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace

std::optional<UiLanguage> LanguageOfSetting(const QString& setting) {
    const QString value = setting.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (value == QLatin1String("zh_cn") || value == QLatin1String("zh")) return UiLanguage::Chinese;
    if (value == QLatin1String("en")) return UiLanguage::English;
    return std::nullopt;
}

UiLanguage ChooseLanguage(const QString& setting, const QLocale& system) {
    if (const std::optional<UiLanguage> chosen = LanguageOfSetting(setting)) return *chosen;
    return system.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

QString LanguageSettingValue(UiLanguage language) {
    return language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
}

UiLanguage CurrentLanguage() {
    return current;
}

const char* HelpFileName(UiLanguage language) {
    return language == UiLanguage::English ? "visagist-en.Txt" : "visagist.Txt";
}

TranslationsInstalled InstallTranslations(QCoreApplication& application, UiLanguage language,
                                          const QString& programTranslation) {
    RemoveTranslations(application);
    current = language;
    TranslationsInstalled installed;
    if (language == UiLanguage::English) {
        auto* translator = new QTranslator;
        installed.Program = LoadedTranslator(application, translator->load(programTranslation),
                                             translator) != nullptr;
        installed.Qt = true;
    } else {
        auto* translator = new QTranslator;
        installed.Qt =
            LoadedTranslator(application,
                             translator->load(QLocale(QLocale::Chinese, QLocale::China),
                                              QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                             translator) != nullptr;
        installed.Program = true;
    }
    return installed;
}

void RemoveTranslations(QCoreApplication& application) {
    for (QTranslator* translator : application.findChildren<QTranslator*>(
             QString::fromLatin1(TranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    current = UiLanguage::Chinese;
}

} // namespace visagist

/*
 * A language choice is resolved to one of two catalogues, which replaces the installed one before
 * the choice goes to the configuration manager. Only the resolved value picks the catalogue, so
 * choice 0 on a Chinese system loads zh-CN while 0 is what gets recorded.
 */
#include "common/managers/language_manager.h"

#include <QCoreApplication>
#include <QTranslator>

#include "common/managers/configuration_manager.h"

namespace clavory {

LanguageManager& LanguageManager::instance()
{
    static LanguageManager manager;
    return manager;
}

LanguageManager::LanguageManager() = default;
LanguageManager::~LanguageManager() = default;

SettingsSaveResult LanguageManager::set_language(int language, bool need_save)
{
    if (_translator) QCoreApplication::removeTranslator(_translator.get());
    auto translator = std::make_unique<QTranslator>();
    const bool chinese = get_language(language) == Language::Chinese;
    (void)translator->load(chinese ? QStringLiteral(":/i18n/language.zh-CN.qm")
                                   : QStringLiteral(":/i18n/language.en-US.qm"));
    _translator = std::move(translator);
    QCoreApplication::installTranslator(_translator.get());

    auto& configuration = ConfigurationManager::instance();
    configuration.app_settings.set_language(language);
    // An empty reason reads as saved, although no file was written.
    if (!need_save) return {configuration.app_settings_file(), {}};
    return configuration.save_app_settings();
}

int LanguageManager::get_language(int language) const
{
    if (language == Language::Auto) return _is_cn() ? Language::Chinese : Language::English;
    // Not range-checked: 5 stays 5 and, not being Chinese, leads to the English catalogue.
    return language;
}

QString LanguageManager::get_language_name(int language) const
{
    return get_language(language) == Language::Chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

}  // namespace clavory

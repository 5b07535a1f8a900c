#pragma once
// The owner of the installed translation catalogue: resolves the language
// choice, installs the matching catalogue and records the choice, unresolved,
// in the application settings.

#include <memory>

#include <QLocale>
#include <QString>

#include "common/managers/configuration_manager.h"

class QTranslator;

namespace clavory {

class LanguageManager {
public:
    // The language choice as the application settings store it.
    struct Language {
        static constexpr int Auto = 0;     // follow the system locale's language
        static constexpr int English = 1;
        static constexpr int Chinese = 2;  // Simplified Chinese
    };

    static LanguageManager& instance();

    LanguageManager();
    ~LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // Replaces the installed catalogue by the one of the resolved choice (the
    // English one for every value but Chinese), stores the choice itself in
    // ConfigurationManager's app_settings and, with need_save, saves that file;
    // answers that save (saved when nothing was to be saved). A catalogue that
    // does not load leaves every key untranslated.
    SettingsSaveResult set_language(int language, bool need_save = true);

    // Auto resolved by the system locale; any other value unchanged.
    int get_language(int language) const;
    // "zh-CN" when the choice resolves to Chinese, else "en-US".
    QString get_language_name(int language) const;

    // True when the locale's language is Chinese, in any script or territory.
    static bool is_chinese(const QLocale& locale) { return locale.language() == QLocale::Chinese; }
    bool _is_cn() const { return is_chinese(QLocale::system()); }

private:
    std::unique_ptr<QTranslator> _translator;
};

}  // namespace clavory

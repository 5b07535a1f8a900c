// Auto follows the language of the system locale: here a Traditional Chinese
// one, set before anything asks for the system locale.

#include <gtest/gtest.h>

#include <cstdlib>

#include "common_test_support.h"
#include "common/i18n_extensions.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"

using namespace clavory;
using Language = LanguageManager::Language;

namespace {
[[maybe_unused]] const bool taiwan_locale = [] {
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    ::setenv("LANG", "zh_TW.UTF-8", 1);
    return true;
}();
}  // namespace

TEST(LanguageAuto, ChineseInAnyScriptLoadsSimplifiedChinese)
{
    common_tests::test_app();
    ASSERT_EQ(QLocale::system().language(), QLocale::Chinese);
    auto& manager = LanguageManager::instance();
    EXPECT_EQ(manager.get_language(Language::Auto), Language::Chinese);
    EXPECT_EQ(manager.get_language_name(Language::Auto), "zh-CN");

    manager.set_language(Language::Auto, false);
    EXPECT_EQ(I18nMixin::translate("setting_language_auto"), QString::fromUtf8("\xE8\xB7\x9F\xE9\x9A\x8F\xE7\xB3\xBB\xE7\xBB\x9F"));
    EXPECT_EQ(ConfigurationManager::instance().app_settings.language(), Language::Auto);
}

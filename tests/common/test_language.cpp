// Switching the interface language and re-translating open widgets.

#include <gtest/gtest.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "common_test_support.h"
#include "common/i18n_extensions.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"

using namespace clavory;
using Language = LanguageManager::Language;

// A translatable widget with a meta-object of its own, as the application's are.
class GroupLabel : public I18nWidget<QLabel> {
    Q_OBJECT
public:
    // A virtual call in a constructor reaches the version of the class under construction, here
    // GroupLabel's own. The label thus has its text at once, and its count stands at 1 before any
    // language switch.
    GroupLabel() { _retranslate_ui(); }
    void _retranslate_ui() override
    {
        ++retranslations;
        setText(translate("home_import_exception_group"));
    }
    int retranslations = 0;
};

namespace {

QString app_settings_file() { return QDir(common_tests::test_settings_folder()).filePath("app_settings.json"); }

// Returns the raw bytes, so that comparisons cover the exact spacing of the JSON. A file that
// cannot be opened gives an empty array, which matches none of the expected texts.
QByteArray app_settings_bytes()
{
    QFile file(app_settings_file());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Posted language-change events reach the widgets here.
void deliver_events() { QCoreApplication::sendPostedEvents(); }


// Records the change events that reach the Qt base of a translatable widget.
class RecordingBase : public QWidget {
public:
    std::vector<QEvent::Type> seen;

protected:
    // Notes the event type and then passes the event on, so QWidget still handles it.
    void changeEvent(QEvent* event) override
    {
        seen.push_back(event->type());
        QWidget::changeEvent(event);
    }
};

// Unlike GroupLabel, it does not retranslate in its constructor, so its count starts at 0 and can
// be compared exactly.
class RecordingWidget : public I18nWidget<RecordingBase> {
public:
    void _retranslate_ui() override { ++retranslations; }
    int retranslations = 0;
};

// Removes the settings file before each test, so a file found later was written by that test. The
// language manager and the settings in memory are not reset and carry over from test to test.
class LanguageSwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }
    void SetUp() override { QFile::remove(app_settings_file()); }
};

}  // namespace

// The first check needs a process in which no catalogue has been loaded yet, so this test must run
// before any that sets a language.
TEST_F(LanguageSwitch, KeysStayKeysBeforeAnyCatalogueAndFollowEachSwitch)
{
    EXPECT_EQ(I18nMixin::translate("home_import_exception_group"), "home_import_exception_group");

    auto& manager = LanguageManager::instance();
    struct Step {
        int language;
        const char* group;
        const char* uninstall;
    };
    // Chinese comes a second time, after English, to show that a switch replaces the texts: the
    // key missing from the Chinese catalogue reads as the bare key again and not as the English
    // text left from the step before.
    const Step steps[] = {
        {Language::Chinese, "\xE7\xBE\xA4\xE7\xBB\x84", "install_uninstall_text"},  // the Chinese catalogue lacks it
        {Language::English, "Group", "Uninstall the previous version first"},
        {Language::Chinese, "\xE7\xBE\xA4\xE7\xBB\x84", "install_uninstall_text"},
        {-1, "Group", "Uninstall the previous version first"},  // unknown values load English
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.language);
        manager.set_language(step.language, false);
        EXPECT_EQ(I18nMixin::translate("home_import_exception_group"), QString::fromUtf8(step.group));
        EXPECT_EQ(I18nMixin::translate(QStringLiteral("install_uninstall_text")), QString::fromUtf8(step.uninstall));
        EXPECT_EQ(I18nMixin::translate("no_such_key_anywhere"), "no_such_key_anywhere");
        // The setting keeps the value as it was passed, so it reads -1 although English texts are
        // loaded.
        EXPECT_EQ(ConfigurationManager::instance().app_settings.language(), step.language);
    }
    EXPECT_FALSE(QFileInfo::exists(app_settings_file()));  // nothing saved without need_save
}

TEST_F(LanguageSwitch, SavingStoresTheChoiceUnresolved)
{
    auto& manager = LanguageManager::instance();
    manager.set_language(Language::Chinese);
    EXPECT_EQ(app_settings_bytes(), R"({"language": 2})");
    // Auto is stored as 0, not as the language it resolves to, so the choice can still follow the
    // system at a later start.
    manager.set_language(Language::Auto);
    EXPECT_EQ(app_settings_bytes(), R"({"language": 0})");
    EXPECT_EQ(ConfigurationManager::instance().app_settings.language(), 0);
    // From here memory and file differ: the setting in memory is English, while the file still
    // holds 0.
    manager.set_language(Language::English, false);
    EXPECT_EQ(app_settings_bytes(), R"({"language": 0})");  // the file keeps the saved choice
}

// Only Auto is resolved. Any other number comes back unchanged, even an unknown one such as 7,
// while the language tag falls back to "en-US" for -1.
TEST_F(LanguageSwitch, ResolutionAndLanguageTags)
{
    const auto& manager = LanguageManager::instance();
    // Auto depends on the locale of the machine that runs the test, so the expected value is
    // worked out here instead of being fixed.
    const int system_choice = LanguageManager::is_chinese(QLocale::system()) ? Language::Chinese : Language::English;
    EXPECT_EQ(manager.get_language(Language::Auto), system_choice);
    EXPECT_EQ(manager.get_language(Language::English), Language::English);
    EXPECT_EQ(manager.get_language(Language::Chinese), Language::Chinese);
    EXPECT_EQ(manager.get_language(-1), -1);
    EXPECT_EQ(manager.get_language(7), 7);
    EXPECT_EQ(manager.get_language_name(Language::Chinese), "zh-CN");
    EXPECT_EQ(manager.get_language_name(Language::English), "en-US");
    EXPECT_EQ(manager.get_language_name(-1), "en-US");
    EXPECT_EQ(manager.get_language_name(Language::Auto), system_choice == Language::Chinese ? "zh-CN" : "en-US");

    struct Row {
        const char* locale;
        bool chinese;
    };
    // The language alone decides, not script or region: Taiwan and Hong Kong locales count as
    // Chinese as well.
    for (const Row& row : {Row{"zh_CN", true}, Row{"zh_TW", true}, Row{"zh_Hant_HK", true}, Row{"en_US", false},
                           Row{"ja_JP", false}, Row{"C", false}}) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(LanguageManager::is_chinese(QLocale(QString::fromLatin1(row.locale))), row.chinese);
    }
}

TEST_F(LanguageSwitch, OpenWidgetsRetranslateOnEverySwitch)
{
    auto& manager = LanguageManager::instance();
    manager.set_language(Language::English, false);
    // Delivers what this switch posted before the label exists, so that the label is not
    // retranslated by an event left over from it.
    deliver_events();

    GroupLabel label;
    EXPECT_EQ(label.text(), "Group");
    // The template between GroupLabel and QLabel adds no meta-object of its own, so Qt sees QLabel
    // as the direct parent class.
    EXPECT_STREQ(label.metaObject()->superClass()->className(), "QLabel");
    manager.set_language(Language::Chinese, false);
    deliver_events();
    EXPECT_EQ(label.text(), QString::fromUtf8("\xE7\xBE\xA4\xE7\xBB\x84"));
    // The constructor accounts for the first retranslation, so more than 1 proves that the switch
    // reached the label. The checks ask only for growth and leave open how many events one switch
    // causes.
    const int after_chinese = label.retranslations;
    EXPECT_GT(after_chinese, 1);

    manager.set_language(Language::English, false);
    deliver_events();
    EXPECT_EQ(label.text(), "Group");
    EXPECT_GT(label.retranslations, after_chinese);
}

TEST_F(LanguageSwitch, OtherChangeEventsReachOnlyTheBaseHandling)
{
    RecordingWidget widget;
    // sendEvent handles the event before it returns and does not take ownership, so events on the
    // stack are fine here and nothing has to be delivered afterwards.
    QEvent font_change(QEvent::FontChange);
    QCoreApplication::sendEvent(&widget, &font_change);
    QEvent enabled_change(QEvent::EnabledChange);
    QCoreApplication::sendEvent(&widget, &enabled_change);
    EXPECT_EQ(widget.retranslations, 0);
    EXPECT_EQ(widget.seen, (std::vector<QEvent::Type>{QEvent::FontChange, QEvent::EnabledChange}));

    QEvent language_change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&widget, &language_change);
    // The two earlier events left the count at 0, so this 1 comes from the language change alone.
    EXPECT_EQ(widget.retranslations, 1);
    ASSERT_EQ(widget.seen.size(), 3u);
    EXPECT_EQ(widget.seen.back(), QEvent::LanguageChange);  // Qt's own handling is kept
}

#include "test_language.moc"

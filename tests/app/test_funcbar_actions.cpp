// The function bar: its gates in each state, one handler per button and per
// menu event, Smart Sync with the values held, the sync-mode caption, and the
// gallery of the bar in each state.

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "app_menu_bar.h"
#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/checkable_icon_button.h"
#include "components/hovered_icon_button.h"
#include "components/notices/toast_manager.h"
#include "export/functions_widget.h"
#include "userbits/user_bits_widget.h"

using namespace clavory;

namespace {

// A bridge without a library whose state the test sets and whose syncs it records.
class FakeBridge : public VantorWrapper {
public:
    // Puts itself in place as the shared instance, so code that asks VantorWrapper for its
    // instance gets this object; the destructor takes it out again.
    FakeBridge() : VantorWrapper(WithoutLibrary{}) { VantorWrapper::set_instance_for_tests(this); }
    ~FakeBridge() override { VantorWrapper::set_instance_for_tests(nullptr); }

    // The state is expressed by two fields: no media is Default, media without sync information is
    // Imported, and both together are Synced. They are written directly, and no signal is emitted
    // here.
    void put_in(SyncState state)
    {
        // Both fields are cleared first, so a state can be set after any other without leftovers,
        // for example Default after Synced.
        _media_infos = MediaInfoMap();
        _sync_info.reset();
        if (state == SyncState::Default) return;
        auto record = std::make_shared<MediaFileInfo>();
        record->sourceURL = "/day1/A001.mov";
        _media_infos.insert(QStringLiteral("/day1/A001.mov"), record);
        if (state == SyncState::Synced) {
            _sync_info = SyncInfo();
            _sync_info->length = 12.0;
        }
    }

    // One recorded call. The defaulted comparison goes member by member and compares the rate
    // exactly, which works because the rate is passed through without arithmetic.
    struct Sync {
        int type;
        double fps;
        bool auto_set_group, linear_time_mode, keep_camera_audio;
        bool operator==(const Sync&) const = default;
    };
    std::vector<Sync> syncs;
    // Takes the place of the real sync: it records the arguments and keeps the type and rate as
    // the held values, but leaves the media and sync information alone, so a click on Smart Sync
    // does not move the bridge to Synced.
    void sync(int type, double fps, bool auto_set_group, bool linear, bool keep) override
    {
        syncs.push_back({type, fps, auto_set_group, linear, keep});
        _sync_type = type;
        _fps = fps;
    }
};

// The bar with its dialogs counted instead of run.
class CountingBar : public FunctionsWidget {
public:
    using FunctionsWidget::FunctionsWidget;
    // Counts by dialog name. Reading a missing name with [] adds it with 0, so tests that compare
    // the whole map clear it first and do not read single entries in between.
    std::map<std::string, int> opened;

protected:
    void run_export_xml_dialog() override { ++opened["xml dialog"]; }
    void run_export_aaf_dialog() override { ++opened["aaf dialog"]; }
    // Pages other than Sync and System are counted as "feedback".
    void show_settings_dialog(SettingsPage page) override
    {
        ++opened[page == SettingsPage::Sync     ? "sync settings"
                 : page == SettingsPage::System ? "system settings"
                                                : "feedback"];
    }
};

// Gives an empty string when no toast is up, which compares equal to the empty notice of a case
// that should pass its gate.
QString toast_text()
{
    Toast* toast = ToastManager::instance().info_bar;
    return toast ? toast->content : QString();
}

// The toast manager is shared by the tests, so a notice left open would be read as the answer to
// the next click. Flushing the deletions makes sure the closed toast is gone before going on.
void close_toast()
{
    if (Toast* toast = ToastManager::instance().info_bar) toast->close();
    app_tests::flush_deletions();
}

class FunctionBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the bar is built, because the tests compare its captions and notices with the
        // English texts.
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 1000, 760));
        // The window is the parent and deletes the bar, so the raw pointer is valid through
        // TearDown, which runs before the fixture's members are destroyed.
        bar = new CountingBar(window.get());
        bar->move(880, 20);
        bar->show();
    }
    void TearDown() override
    {
        close_toast();
        // The popup may still be open when a test ends early, so it is closed while the bar and
        // the bridge still exist.
        if (bar->user_bits_widget) bar->user_bits_widget->close();
        app_tests::flush_deletions();
    }

    // Declared first on purpose of order: members are built from top to bottom and destroyed in
    // reverse, so the bridge is in place before the bar is made and outlives the window that holds
    // it.
    FakeBridge bridge;
    std::unique_ptr<QWidget> window;
    CountingBar* bar = nullptr;
};

const QString no_file = QStringLiteral("Please import the file first before proceeding with the operation.");
const QString no_sync = QStringLiteral("Please synchronize the file first before exporting.");

// Runs seven actions in three states, 21 cases. Each click must either show its notice and start
// nothing, or start its action once and show no notice.
TEST_F(FunctionBar, GatesEveryActionByTheBridgesState)
{
    // What each button does in each state: a notice, or what the action starts.
    enum class Action { Xml, Aaf, SyncInfo, ReadAtc, SmartSync, UserBits, Settings };
    struct Case {
        SyncState state;
        Action action;
        QString notice;  // empty: the action goes through
    };
    // Three levels of gate: XML and AAF need a finished sync, the sync information, audio timecode
    // and Smart Sync need imported media, and the user bits and settings open in any state.
    const Case cases[] = {
        {SyncState::Default, Action::Xml, no_file},        {SyncState::Default, Action::Aaf, no_file},
        {SyncState::Default, Action::SyncInfo, no_file},   {SyncState::Default, Action::ReadAtc, no_file},
        {SyncState::Default, Action::SmartSync, no_file},  {SyncState::Default, Action::UserBits, {}},
        {SyncState::Default, Action::Settings, {}},        {SyncState::Imported, Action::Xml, no_sync},
        {SyncState::Imported, Action::Aaf, no_sync},       {SyncState::Imported, Action::SyncInfo, {}},
        {SyncState::Imported, Action::ReadAtc, {}},        {SyncState::Imported, Action::SmartSync, {}},
        {SyncState::Imported, Action::UserBits, {}},       {SyncState::Imported, Action::Settings, {}},
        {SyncState::Synced, Action::Xml, {}},              {SyncState::Synced, Action::Aaf, {}},
        {SyncState::Synced, Action::SyncInfo, {}},         {SyncState::Synced, Action::ReadAtc, {}},
        {SyncState::Synced, Action::SmartSync, {}},        {SyncState::Synced, Action::UserBits, {}},
        {SyncState::Synced, Action::Settings, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << sync_state_name(c.state).toStdString() << " action "
                                          << static_cast<int>(c.action));
        bridge.put_in(c.state);
        // Everything counted is reset for each case, since the bar and the bridge are shared by
        // the whole table.
        bridge.syncs.clear();
        bar->opened.clear();
        close_toast();
        // The spies are made anew in each pass, so their counts start from 0.
        QSignalSpy visible(&bridge, &VantorWrapper::signal_visible_changed);
        QSignalSpy read(&bridge, &VantorWrapper::read_audio_tc_clicked);
        int started = 0;
        switch (c.action) {
        case Action::Xml:
            bar->export_xml_button->click();
            started = bar->opened["xml dialog"];
            break;
        case Action::Aaf:
            bar->export_aaf_button->click();
            started = bar->opened["aaf dialog"];
            break;
        case Action::SyncInfo:
            bar->show_sync_info_button->click();
            // The button is checkable, so successive cases send alternating values; what counts is
            // that one signal is sent.
            started = static_cast<int>(visible.count());
            break;
        case Action::ReadAtc:
            bar->read_audio_tc_button->click();
            started = static_cast<int>(read.count());
            break;
        case Action::SmartSync:
            bar->smart_sync_button->click();
            started = static_cast<int>(bridge.syncs.size());
            break;
        case Action::UserBits:
            bar->set_user_bits_button->click();
            // The popup is counted by being visible, then closed so that the next case does not
            // find it open.
            started = bar->user_bits_widget && bar->user_bits_widget->isVisible() ? 1 : 0;
            if (bar->user_bits_widget) bar->user_bits_widget->close();
            break;
        case Action::Settings:
            bar->open_settings_button->click();
            started = bar->opened["sync settings"];
            break;
        }
        EXPECT_EQ(toast_text(), c.notice);
        // Ties the two outcomes together: with a notice the count must be 0, without one it must
        // be exactly 1, so a handler connected twice fails as well.
        EXPECT_EQ(started, c.notice.isEmpty() ? 1 : 0);
        if (c.state == SyncState::Default && c.action == Action::Xml) {
            if (Toast* toast = ToastManager::instance().info_bar)
                app_tests::save_screen(toast, QStringLiteral("function_bar_import_notice"));
        }
    }
}

TEST_F(FunctionBar, ButtonsAndMenuEventsReachTheirHandlerOnce)
{
    bridge.put_in(SyncState::Synced);
    AppMenuBar& menu = AppMenuBar::instance();
    const struct {
        int event;
        const char* opened;
    } events[] = {
        {AppMenuBar::EventType::ExportXML, "xml dialog"},
        {AppMenuBar::EventType::ExportAAF, "aaf dialog"},
        {AppMenuBar::EventType::SystemSettings, "system settings"},
        {AppMenuBar::EventType::SyncSettings, "sync settings"},
        {AppMenuBar::EventType::Feedback, "feedback"},
    };
    // Comparing the whole map shows that the event reached its own handler once and no other one;
    // a second connection would give 2, a wrong one another name.
    for (const auto& e : events) {
        SCOPED_TRACE(e.opened);
        bar->opened.clear();
        menu.post(e.event);
        EXPECT_EQ(bar->opened, (std::map<std::string, int>{{e.opened, 1}}));
    }

    // Here the map is cleared once and the three clicks add up. The settings button must lead to
    // the sync page, not to the system page that the menu can also open.
    bar->opened.clear();
    bar->export_xml_button->click();
    bar->export_aaf_button->click();
    bar->open_settings_button->click();
    EXPECT_EQ(bar->opened, (std::map<std::string, int>{{"xml dialog", 1}, {"aaf dialog", 1}, {"sync settings", 1}}));

    // The tool bar events hide and show the bar, twice in a row changing nothing.
    for (int i = 0; i < 2; ++i) menu.post(AppMenuBar::EventType::HideToolBar);
    EXPECT_FALSE(bar->isVisible());
    for (int i = 0; i < 2; ++i) menu.post(AppMenuBar::EventType::ShowToolBar);
    EXPECT_TRUE(bar->isVisible());
}

// The button flips its own check mark on every click, even when the gate stops the action, so the
// button and the bridge's value can differ for a while.
TEST_F(FunctionBar, SyncInfoToggleSendsTheButtonsStateOnlyPastTheGate)
{
    EXPECT_TRUE(bar->show_sync_info_button->isChecked());
    bridge.put_in(SyncState::Default);
    // The button goes from on to off, but without media nothing is sent: the bridge still says
    // visible and the notice appears instead.
    bar->show_sync_info_button->click();
    EXPECT_FALSE(bar->show_sync_info_button->isChecked());
    EXPECT_TRUE(bridge.signal_visible());
    EXPECT_EQ(toast_text(), no_file);

    bridge.put_in(SyncState::Imported);
    QSignalSpy visible(&bridge, &VantorWrapper::signal_visible_changed);
    // The button was left off above, so the first click turns it on and sends true, although the
    // bridge already held true, and the second sends false. The signal therefore follows the
    // clicks, not a change of the value.
    bar->show_sync_info_button->click();
    bar->show_sync_info_button->click();
    ASSERT_EQ(visible.count(), 2);
    EXPECT_EQ(visible[0][0].toBool(), true);
    EXPECT_EQ(visible[1][0].toBool(), false);
    EXPECT_FALSE(bridge.signal_visible());
}

TEST_F(FunctionBar, SmartSyncPassesTheHeldTypeRateAndFlags)
{
    bridge.put_in(SyncState::Imported);
    SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    // The settings belong to a shared manager, so a copy is kept here and written back after the
    // last case.
    const SyncSettings stored = settings;
    // The flags vary so that mixed-up arguments show: keep and auto_groups are opposite in each
    // row, auto_groups and linear differ in the first two, and keep and linear differ in the
    // third.
    const struct {
        int type;
        double fps;
        bool keep;
        bool auto_groups;
        bool linear;
    } cases[] = {
        {SyncType::TimeCode, 25, false, true, false},
        {SyncType::TimeCodeAndSoundRoll, 23.98, true, false, true},
        {SyncType::TimeCodeAndUserBits, 29.97, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        bridge.syncs.clear();
        bridge.set_sync_type(c.type);
        bridge.set_fps(c.fps);
        bridge.set_is_keep_camera_audio(c.keep);
        settings.set_auto_set_groups_enabled(c.auto_groups);
        settings.set_linear_timeline_mode_enabled(c.linear);
        bar->smart_sync_button->click();
        // ASSERT rather than EXPECT, because the next line reads the first record.
        ASSERT_EQ(bridge.syncs.size(), 1u);
        // The record lists auto_groups, linear and keep in the order sync() takes them, which is
        // not the order of the case's fields.
        EXPECT_EQ(bridge.syncs[0], (FakeBridge::Sync{c.type, c.fps, c.auto_groups, c.linear, c.keep}));
    }
    settings = stored;
}

// Each pass opens the popup, changes the held type while it is open and closes it; hiding the
// popup is what makes the bar read the type again.
TEST_F(FunctionBar, SyncModeCaptionFollowsTheHeldTypeAfterThePopupHides)
{
    // The order makes the first four captions a real change from the one before: TC Only, then
    // Ubits, Date, Soundroll and back to TC Only.
    const struct {
        int type;
        QString caption;
    } cases[] = {
        {SyncType::TimeCodeAndUserBits, QStringLiteral("TC + Ubits")},
        {SyncType::TimeCodeAndDateTime, QStringLiteral("TC + Date")},
        {SyncType::TimeCodeAndSoundRoll, QStringLiteral("TC + Soundroll")},
        {SyncType::TimeCode, QStringLiteral("TC Only")},
        {7, QStringLiteral("TC Only")},  // outside the four: the caption stays
    };
    EXPECT_EQ(bar->set_user_bits_button->text(), QStringLiteral("TC Only"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        bar->set_user_bits_button->click();
        // A QPointer turns null when the popup is destroyed, which lets the last check of the loop
        // see that it was freed; a plain pointer would dangle.
        QPointer<UserBitsWidget> popup = bar->user_bits_widget;
        ASSERT_TRUE(popup);
        bridge.set_sync_type(c.type);
        popup->close();
        // The caption changes only once the 10 ms timer has run.
        QTRY_COMPARE_WITH_TIMEOUT(bar->set_user_bits_button->text(), c.caption, 5000);
        app_tests::flush_deletions();
        EXPECT_FALSE(popup) << "a closed popup is freed";
    }
    bridge.set_sync_type(SyncType::TimeCode);
}

TEST_F(FunctionBar, ALanguageChangeSetsEveryTextAgain)
{
    // A type other than the default is held, so that a caption rebuilt without looking at the held
    // type would come back as TC Only and fail.
    bridge.set_sync_type(SyncType::TimeCodeAndDateTime);
    LanguageManager::instance().set_language(LanguageManager::Language::Chinese, false);
    // Waits with the event loop running until the caption is right, for at most 5 seconds, since
    // it need not change within the call.
    QTRY_COMPARE_WITH_TIMEOUT(bar->set_user_bits_button->text(), QStringLiteral("时间码+日期"), 5000);
    EXPECT_NE(bar->smart_sync_button->text(), QStringLiteral("Smart Sync"));
    // XML and AAF read the same in both languages, so they are compared exactly, while Smart Sync
    // must differ from its English text.
    EXPECT_EQ(bar->export_xml_button->text(), QStringLiteral("XML"));
    EXPECT_EQ(bar->export_aaf_button->text(), QStringLiteral("AAF"));
    app_tests::save_screen(bar, QStringLiteral("function_bar_zh"));
    // Going back to English checks the change in the other direction too, with the date type still
    // held.
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    QTRY_COMPARE_WITH_TIMEOUT(bar->smart_sync_button->text(), QStringLiteral("Smart Sync"), 5000);
    EXPECT_EQ(bar->set_user_bits_button->text(), QStringLiteral("TC + Date"));
    bridge.set_sync_type(SyncType::TimeCode);
}

// The sync-information toggle tells its states apart at a glance: on, the
// symbol inside a lit ring; off, the same symbol unlit and struck through.
TEST_F(FunctionBar, SyncInfoOffIsStruckThroughAndOnIsLit)
{
    bridge.put_in(SyncState::Imported);
    QToolButton* toggle = bar->show_sync_info_button;
    ASSERT_TRUE(toggle->isChecked());
    // pixmap() is called without a state and so asks for the icon's Off variant both times. The
    // two images can differ only if the button replaces its icon when toggled.
    const QImage on = toggle->icon().pixmap(30, 30).toImage();
    toggle->click();
    ASSERT_FALSE(toggle->isChecked());
    const QImage off = toggle->icon().pixmap(30, 30).toImage();
    // Turns the toggle on again; the images already taken are copies and do not change.
    toggle->click();
    // The samples lie on the vertical middle of the 30-pixel icon: y = 4 meets the ring near its
    // top, and y = 15 is the centre.
    const QColor ring_on = on.pixelColor(15, 4), ring_off = off.pixelColor(15, 4);  // the ring's top
    EXPECT_GT(ring_on.red(), 200);
    EXPECT_LT(ring_on.blue(), 80) << "amber";
    // Red and blue close together mean little colour, whatever the brightness.
    EXPECT_LT(std::abs(ring_off.red() - ring_off.blue()), 20) << "grey";
    EXPECT_EQ(on.pixelColor(15, 15).alpha(), 0) << "nothing crosses the lit symbol";
    // Alpha is checked along with lightness, because only a nearly opaque pixel shows that
    // something is drawn there; the lit icon is fully transparent at the same point.
    EXPECT_GT(off.pixelColor(15, 15).alpha(), 200) << "a stroke crosses the unlit one";
    EXPECT_GT(off.pixelColor(15, 15).lightness(), 200);
}

TEST_F(FunctionBar, GalleryInEachState)
{
    const struct {
        SyncState state;
        const char* name;
    } states[] = {{SyncState::Default, "function_bar_default"},
                  {SyncState::Imported, "function_bar_imported"},
                  {SyncState::Synced, "function_bar_synced"}};
    for (const auto& s : states) {
        bridge.put_in(s.state);
        // The bar takes its preferred size again before it is measured, so the width of 100 is
        // what its contents ask for in each state.
        bar->adjustSize();
        EXPECT_EQ(bar->width(), 100);
        app_tests::save_screen(bar, QString::fromLatin1(s.name));
    }
    // Imported media lets the click through the gate, so the picture shows the toggle off without
    // an import notice being raised.
    bridge.put_in(SyncState::Imported);
    bar->show_sync_info_button->click();
    app_tests::save_screen(bar, QStringLiteral("function_bar_sync_info_off"));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()

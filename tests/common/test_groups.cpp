// Sync group names and colours.

#include <gtest/gtest.h>

#include "common_test_support.h"
#include "common/managers/group_manager.h"
#include "common/managers/language_manager.h"

using namespace clavory;
using Language = LanguageManager::Language;

namespace {

const QString chinese_group = QString::fromUtf8("\xE7\xBE\xA4\xE7\xBB\x84");

// The language manager is one object for the whole process, so a test that switches to Chinese
// would leave that to the next one. SetUp therefore puts English back before each test, without
// saving the choice.
class Groups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }
    void SetUp() override { LanguageManager::instance().set_language(Language::English, false); }
};

}  // namespace

TEST_F(Groups, EightBuiltInGroupsWithTheirColourPairs)
{
    struct Row {
        const char* color;
        const char* text_color;
    };
    const Row rows[] = {{"#FFBF00", "#1A1A1A"}, {"#FF0200", "#FFFFFF"}, {"#FF6A00", "#FFFFFF"},
                        {"#4BCF5F", "#1A1A1A"}, {"#01FFFF", "#1A1A1A"}, {"#338CF6", "#FFFFFF"},
                        {"#8000FF", "#FFFFFF"}, {"#FF00BF", "#FFFFFF"}};
    const GroupManager manager;
    // Stops the test here on a wrong count, since the loop below indexes the list up to 7.
    ASSERT_EQ(manager.groups().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto& group = manager.groups()[i];
        EXPECT_EQ(group->id(), i + 1);
        EXPECT_EQ(group->name(), QStringLiteral("Group %1").arg(i + 1));
        EXPECT_EQ(group->color(), rows[i].color);
        EXPECT_EQ(group->text_color(), rows[i].text_color);
    }
}

// The comparisons are of pointers, so equal means the same object, not merely the same values. Ids
// start at 1 and the list at 0, which puts group 5 at index 4.
TEST_F(Groups, ListedGroupsAreTheManagersOwnOthersAreMadeAnew)
{
    const GroupManager manager;
    const auto five = manager.group(5);
    EXPECT_EQ(five, manager.group(5));
    EXPECT_EQ(five, manager.groups()[4]);
    EXPECT_EQ(five->color(), "#01FFFF");
    EXPECT_EQ(five->text_color(), "#1A1A1A");

    struct Row {
        int id;
        const char* name;
    };
    // Ids outside the list, zero and negative ones included, are no error: each call builds a new
    // group with the id in its name and one shared pair of colours.
    for (const Row& row : {Row{9, "Group 9"}, Row{0, "Group 0"}, Row{-1, "Group -1"}, Row{1000, "Group 1000"}}) {
        SCOPED_TRACE(row.id);
        const auto made = manager.group(row.id);
        const auto again = manager.group(row.id);
        EXPECT_NE(made, again);
        EXPECT_EQ(made->id(), row.id);
        EXPECT_EQ(made->name(), row.name);
        EXPECT_EQ(again->name(), row.name);
        EXPECT_EQ(made->color(), "#01FB49");
        EXPECT_EQ(made->text_color(), "#1A1A1A");
    }
    // Asking for unlisted ids has not added them to the list.
    EXPECT_EQ(manager.groups().size(), 8u);
}

// Listed groups are named when their manager is built, so group 1 stays English after the switch.
// Group 12 is not listed and is built at the call, hence in Chinese; a manager built after the
// switch names its listed groups in Chinese too.
TEST_F(Groups, ListedNamesKeepTheirFirstLanguage)
{
    const GroupManager manager;
    LanguageManager::instance().set_language(Language::Chinese, false);
    EXPECT_EQ(manager.group(1)->name(), "Group 1");
    EXPECT_EQ(manager.group(12)->name(), chinese_group + " 12");
    const GroupManager chinese_manager;
    EXPECT_EQ(chinese_manager.group(3)->name(), chinese_group + " 3");
}

// New ids follow the last listed one, 9 and then 10, with the colour that unlisted groups get.
TEST_F(Groups, AddedGroupsCountOnAndBecomeListed)
{
    GroupManager manager;
    manager.add_group();
    manager.add_group();
    ASSERT_EQ(manager.groups().size(), 10u);
    EXPECT_EQ(manager.groups()[8]->id(), 9);
    EXPECT_EQ(manager.groups()[9]->id(), 10);
    EXPECT_EQ(manager.groups()[9]->name(), "Group 10");
    EXPECT_EQ(manager.groups()[9]->color(), "#01FB49");
    // Once added, id 9 yields the listed object instead of a new one at each call.
    EXPECT_EQ(manager.group(9), manager.groups()[8]);
}

// The count of eight holds only while nothing in the process adds a group to the shared instance;
// the test above adds to a manager of its own.
TEST_F(Groups, InstanceIsOneManager)
{
    EXPECT_EQ(&GroupManager::instance(), &GroupManager::instance());
    EXPECT_EQ(GroupManager::instance().groups().size(), 8u);
}

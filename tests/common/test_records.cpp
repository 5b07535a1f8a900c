// The drop-down list model and its sort proxy, the dialog registry, and the
// tag and update records.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QStringListModel>

#include "common_test_support.h"
#include "common/managers/dialog_manager.h"
#include "common/models.h"

using namespace clavory;

namespace {

// Checks the list model with its sort proxy, the registry that counts open dialogs, and small
// records that hand back their constructor values. The proxy sorts the model's rows by the id in
// each item, not by the text shown. This subclass makes the protected lessThan() callable, so the
// comparison can be tested apart from the sort that uses it. The registry test uses a manager of
// its own and works through registering and ending dialogs in sequence, so each step depends on
// the entries left by the ones before.
class ExposedSortProxy : public ListSortProxyModel {
public:
    using ListSortProxyModel::lessThan;
};

}  // namespace

TEST(ListModelRows, RolesAndIndexes)
{
    const ListModel empty({});
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_TRUE(empty.persistentIndexList().isEmpty());

    const ListModel model({{3, "c"}, {1, "a"}});
    EXPECT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), "c");
    // The display role gives just the text, while the user role gives the whole pair, so a view
    // can get from a chosen row back to its id.
    const ListItem pair = model.data(first, Qt::UserRole).value<ListItem>();
    EXPECT_EQ(pair.first.toInt(), 3);
    EXPECT_EQ(pair.second, "c");
    EXPECT_FALSE(model.data(first, Qt::ToolTipRole).isValid());
    // The model has no row 5, so the answer must be an invalid QVariant rather than a read past
    // the end of the items.
    EXPECT_FALSE(model.data(model.index(5, 0), Qt::DisplayRole).isValid());

    // Only the row counts, whichever model the index comes from.
    QStringListModel other({"x", "y"});
    EXPECT_EQ(model.data(other.index(1, 0), Qt::DisplayRole).toString(), "a");

    // These indexes differ from those of index(): they carry column 1 and a pointer to the item
    // itself. The pointers lead into the model's own list, so they stay good only while that list
    // is neither changed nor destroyed.
    const QModelIndexList indexes = model.persistentIndexList();
    ASSERT_EQ(indexes.size(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(indexes[row].row(), row);
        EXPECT_EQ(indexes[row].column(), 1);
        EXPECT_EQ(indexes[row].internalPointer(), &model.items()[row]);
    }
}

TEST(ListSortProxy, OrdersByIdAndSorts)
{
    // Id 2 appears twice, to show what happens to equal ids.
    ListModel model({{2, "two"}, {1, "one"}, {3, "three"}, {2, "also two"}});
    ExposedSortProxy proxy;
    proxy.setSourceModel(&model);
    EXPECT_TRUE(proxy.lessThan(model.index(1, 0), model.index(0, 0)));   // 1 < 2
    EXPECT_FALSE(proxy.lessThan(model.index(2, 0), model.index(1, 0)));  // 3 < 1
    EXPECT_FALSE(proxy.lessThan(model.index(0, 0), model.index(3, 0)));   // 2 < 2
    // An invalid index on either side compares as not less, so no data is read through it.
    EXPECT_FALSE(proxy.lessThan(QModelIndex(), model.index(0, 0)));
    EXPECT_FALSE(proxy.lessThan(model.index(0, 0), QModelIndex()));

    proxy.sort(0);
    QStringList texts;
    for (int row = 0; row < proxy.rowCount(); ++row) texts << proxy.index(row, 0).data().toString();
    // Neither row with id 2 is less than the other, and Qt's proxy sorts stably, so "two" stays
    // before "also two" as in the source.
    EXPECT_EQ(texts, (QStringList{"one", "two", "also two", "three"}));

    // A text id and a number id have no order between them. Both directions answer false, which
    // makes the two rows count as equal.
    ListModel mixed({{"b", "text id"}, {1, "number id"}});
    ExposedSortProxy mixed_proxy;
    mixed_proxy.setSourceModel(&mixed);
    EXPECT_FALSE(mixed_proxy.lessThan(mixed.index(0, 0), mixed.index(1, 0)));
    EXPECT_FALSE(mixed_proxy.lessThan(mixed.index(1, 0), mixed.index(0, 0)));
}

TEST(DialogRegistry, CountsEntriesByKey)
{
    // Widgets can't be created before the application object exists.
    common_tests::test_app();
    DialogManager manager;
    EXPECT_FALSE(manager.has_dialog_show());

    QFileDialog import_dialog;
    manager.register_dialog("ImportDialog", &import_dialog);
    EXPECT_TRUE(manager.has_dialog_show());
    manager.unregister("ImportDialog");
    EXPECT_FALSE(manager.has_dialog_show());

    // Two dialogs of one class share a key: it stays until the second one ends,
    // whichever ends first; a dialog shown again is counted once.
    QDialog first, second;
    manager.register_dialog("ExportDialog", &first);
    manager.register_dialog("ExportDialog", &second);
    // The first dialog is already registered under this key, so this adds no entry.
    manager.register_dialog("ExportDialog", &first);
    manager.unregister("ExportDialog", &first);
    EXPECT_TRUE(manager.is_showing("ExportDialog"));
    // The first dialog has no entry left, so this must not take away the second one's.
    manager.unregister("ExportDialog", &first);
    EXPECT_TRUE(manager.is_showing("ExportDialog"));
    manager.unregister("ExportDialog", &second);
    EXPECT_FALSE(manager.has_dialog_show());

    // Without a dialog, the latest registration under the key ends.
    manager.register_dialog("ExportDialog", &first);
    manager.register_dialog("ExportDialog", &second);
    // Two entries need two calls: after this one an entry remains, and the next call empties the
    // registry.
    manager.unregister("ExportDialog");
    EXPECT_TRUE(manager.has_dialog_show());
    manager.unregister("ExportDialog");
    EXPECT_FALSE(manager.has_dialog_show());

    // Ending a key that was never registered is ignored.
    manager.unregister("NeverRegistered");
    EXPECT_FALSE(manager.has_dialog_show());

    manager.register_dialog("SettingsDialog", &first);
    manager.register_dialog("AboutDialog", &second);
    manager.unregister("SettingsDialog");
    EXPECT_TRUE(manager.has_dialog_show());
    manager.unregister("AboutDialog");
    EXPECT_FALSE(manager.has_dialog_show());

    // A dialog destroyed without closing stays counted.
    {
        QDialog gone;
        manager.register_dialog("GoneDialog", &gone);
    }
    // The manager doesn't notice the destruction, so whoever registers a dialog has to unregister
    // it as well.
    EXPECT_TRUE(manager.has_dialog_show());

    EXPECT_EQ(&DialogManager::instance(), &DialogManager::instance());
    // The entry left above belongs to the local manager. The shared instance has its own entries
    // and is still empty.
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
}

TEST(SmallRecords, KeepWhatTheyWereGiven)
{
    const UpdateInformation local("1.9.19", "");
    EXPECT_EQ(local.version(), "1.9.19");
    EXPECT_TRUE(local.uri().isEmpty());
    // A checksum that was not given is nullopt, which a caller can tell from an empty text.
    EXPECT_EQ(local.checksum(), std::nullopt);

    const UpdateInformation checked("2.0.1", "https://example.com/p.pkg", QString("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(checked.uri(), "https://example.com/p.pkg");
    EXPECT_EQ(checked.checksum(), QString("d41d8cd98f00b204e9800998ecf8427e"));

    const Tag tag(3, "Orange", QColor(255, 106, 0, 128));
    EXPECT_EQ(tag.id(), 3);
    EXPECT_EQ(tag.name(), "Orange");
    EXPECT_EQ(tag.color(), QColor(255, 106, 0, 128));
    EXPECT_EQ(tag.color().alpha(), 128);

    const GroupModel group(4, "Group 4", "#4BCF5F", "#1A1A1A");
    EXPECT_EQ(group.id(), 4);
    EXPECT_EQ(group.name(), "Group 4");
    EXPECT_EQ(group.color(), "#4BCF5F");
    EXPECT_EQ(group.text_color(), "#1A1A1A");
}

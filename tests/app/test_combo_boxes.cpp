// The kit's drop-downs: which row is chosen and when that is announced, the
// popup list and its choices, the check mark and the drop-down mark, and the
// metadata drop-down of exclusive choices.

#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "app_test_support.h"
#include "common/models/list_model.h"
#include "components/combo_styled_item_delegate.h"
#include "components/custom_combo_box.h"
#include "components/drop_down_button.h"
#include "components/metadata_combo_box.h"
#include "kit_test_host.h"

using namespace clavory;

namespace {

// Each item pairs a numeric key with its text, and a row's number is its place in the list, so row
// 2 is 25 FPS. The caller owns the model, while a combo is only handed the raw pointer.
std::unique_ptr<ListModel> rates_model()
{
    return std::make_unique<ListModel>(QList<ListItem>{{23.976, QStringLiteral("23.976 FPS")},
                                                       {24, QStringLiteral("24 FPS")},
                                                       {25, QStringLiteral("25 FPS")}});
}

// Its first text differs from the first of rates_model(), so a change of model can be seen in the
// button text.
std::unique_ptr<ListModel> aaf_model()
{
    return std::make_unique<ListModel>(QList<ListItem>{{0, QStringLiteral("AAF for Avid MC (AMA Link)")},
                                                       {1, QStringLiteral("AAF for Avid MC (Batch Import)")}});
}

// What a listener of current_index_changed sees: the row, the button text and
// the model's data at that moment.
struct Seen {
    int row;
    // Read from the button while the signal is being delivered, so a combo that announced first
    // and updated its text afterwards would be recorded with the old text and fail.
    QString text;
    // The text half of the chosen ListItem, or empty when the combo has no valid data at that
    // moment.
    QString data;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{" << seen.row << ", " << seen.text.toStdString() << ", " << seen.data.toStdString() << "}";
}

// Grabs the whole window and not the widget alone, so that what the ancestors paint behind it is
// part of the colour. The point is in the widget's coordinates, and it matches the image's pixels
// only at a device pixel ratio of 1.
QColor pixel_in_window(QWidget* widget, QPoint at)
{
    QWidget* window = widget->window();
    return QColor(window->grab().toImage().pixel(widget->mapTo(window, at)));
}

// The area must lie inside the image. QRect's bottom() and right() are the last pixels within it,
// hence the inclusive loops. A background of (64, 64, 64) has grey 64, well under the limit of
// 150, so only a clearly lighter mark or text counts.
bool has_light_pixels(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 150) return true;
    return false;
}

// visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not to
// the list. The row has to be scrolled into view for its centre to be hit.
void click_row(CustomComboBox* combo, int row)
{
    QListWidget* list = combo->list();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

TEST(CustomComboBox, RowChangesAreAnnouncedOnlyWhenTheRowChanges)
{
    const auto rates = rates_model();
    const auto other = aaf_model();
    const auto renamed = std::make_unique<ListModel>(
        QList<ListItem>{{23.976, QStringLiteral("23.976 fps")}, {24, QStringLiteral("24 fps")}});
    const auto empty = std::make_unique<ListModel>(QList<ListItem>{});
    // Declared after the four models, so it is destroyed before them and never outlives the one it
    // shows.
    CustomComboBox combo;
    std::vector<Seen> seen;
    // Connected before the first model is set, so that the first choice of row 0 is recorded too.
    // The lambda reads the combo back during the signal, which checks that row, text and data
    // already agree when listeners are told.
    QObject::connect(&combo, &CustomComboBox::current_index_changed, [&](int row) {
        const QVariant data = combo.current_data();
        seen.push_back({row, combo.text(), data.isValid() ? data.value<ListItem>().second : QString()});
    });

    struct Step {
        const char* name;
        std::function<void()> act;
        int row;
        QString text;
        // The exact announcements of this step, in order; an empty list means that the step must
        // stay silent.
        std::vector<Seen> announced;
    };
    // Each step starts from the state the one before it left, so their order matters. The rows run
    // 0, 2, 2, -1, -1, 1, 0, 0, -1, 0, 0, and an announcement is expected just at the seven steps
    // that change the row. Replacing the texts under row 0 changes what the button shows but not
    // the row, so it is silent. Rows made from plain texts are recorded with empty data.
    const std::vector<Step> steps = {
        {"a model chooses row 0", [&] { combo.set_model(rates.get()); }, 0, "23.976 FPS",
         {{0, "23.976 FPS", "23.976 FPS"}}},
        {"another row", [&] { combo.set_current_index(2); }, 2, "25 FPS", {{2, "25 FPS", "25 FPS"}}},
        {"the same row again", [&] { combo.set_current_index(2); }, 2, "25 FPS", {}},
        {"a row outside the list chooses none", [&] { combo.set_current_index(7); }, -1, "", {{-1, "", ""}}},
        {"none again", [&] { combo.set_current_index(-1); }, -1, "", {}},
        {"back to a row", [&] { combo.set_current_index(1); }, 1, "24 FPS", {{1, "24 FPS", "24 FPS"}}},
        {"a new model goes back to row 0", [&] { combo.set_model(other.get()); }, 0, "AAF for Avid MC (AMA Link)",
         {{0, "AAF for Avid MC (AMA Link)", "AAF for Avid MC (AMA Link)"}}},
        {"new texts on row 0 show without an announcement", [&] { combo.set_model(renamed.get()); }, 0,
         "23.976 fps", {}},
        {"an empty model leaves no row", [&] { combo.set_model(empty.get()); }, -1, "", {{-1, "", ""}}},
        {"texts choose row 0", [&] { combo.add_items({QStringLiteral("A"), QStringLiteral("B")}); }, 0, "A",
         {{0, "A", ""}}},
        {"more texts keep row 0", [&] { combo.add_items({QStringLiteral("C")}); }, 0, "A", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops the announcements of earlier steps, so that the comparison covers this act alone.
        seen.clear();
        step.act();
        EXPECT_EQ(combo.current_index(), step.row);
        EXPECT_EQ(combo.text(), step.text);
        EXPECT_EQ(seen, step.announced);
    }
    // A and B, then C: add_items appends to the rows already there, and the empty model before
    // them left none.
    EXPECT_EQ(combo.count(), 3);
}

TEST(CustomComboBox, CurrentDataComesFromTheKeptModel)
{
    CustomComboBox combo;
    // With no model set there is no row to answer for, so the result is an invalid QVariant and
    // not a default item.
    EXPECT_FALSE(combo.current_data().isValid());
    auto rates = rates_model();
    combo.set_model(rates.get());
    combo.set_current_index(2);
    // Without a role the whole ListItem comes back, key and text; the key of row 2 is 25.
    EXPECT_EQ(combo.current_data().value<ListItem>().first.toInt(), 25);
    EXPECT_EQ(combo.current_data(Qt::DisplayRole).toString(), QStringLiteral("25 FPS"));

    // any list model serves, also one that is not ours
    QStandardItemModel standard;
    for (const char* text : {"32.0 kHz", "44.1 kHz", "48.0 kHz"}) {
        auto* item = new QStandardItem(QString::fromLatin1(text));
        // The first four characters are the number, so "48.0 kHz" is stored as 48.0. Reading it
        // back below through current_data() without a role shows that Qt::UserRole is the default
        // one.
        item->setData(QString::fromLatin1(text).left(4).toDouble(), Qt::UserRole);
        // The model takes ownership of the item, so nothing here deletes it.
        standard.appendRow(item);
    }
    combo.set_model(&standard);
    combo.set_current_index(2);
    EXPECT_EQ(combo.text(), QStringLiteral("48.0 kHz"));
    EXPECT_DOUBLE_EQ(combo.current_data().toDouble(), 48.0);

    rates.reset();  // a model deleted under the combo answers nothing, and nothing breaks
    // The combo has shown the standard model since the last switch, so the model that goes while
    // chosen is this temporary, destroyed at the end of the statement. The data then turns
    // invalid, yet the button keeps the text it was given when row 0 was chosen.
    combo.set_model(rates_model().get());
    EXPECT_FALSE(combo.current_data().isValid());
    EXPECT_EQ(combo.text(), QStringLiteral("23.976 FPS"));
}

// A shown drop-down over the three rates.
class ShownComboBox : public ::testing::Test {
protected:
    // Adding the combo to the layout makes it a child of the host. Setting the model here means
    // that each test starts on row 0, with that first announcement already past.
    void SetUp() override
    {
        host->layout()->addWidget(combo);
        combo->set_model(model.get());
    }
    // Kept out of SetUp() so that a test can change the row before the window appears, as the
    // check mark test does.
    void show()
    {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    std::unique_ptr<QWidget> host{app_tests::make_kit_host(320)};
    // A plain pointer because the host deletes it as its child once SetUp() has run.
    CustomComboBox* combo = new CustomComboBox;
    // Declared last and so destroyed first: at the end of each test the combo briefly outlives its
    // model.
    std::unique_ptr<ListModel> model = rates_model();
};

TEST_F(ShownComboBox, ChoosingInThePopup)
{
    show();
    QSignalSpy changed(combo, &CustomComboBox::current_index_changed);

    struct Step {
        const char* name;
        std::function<void()> act;
        int row;
        int announced;  // how many announcements
    };
    // From row 0 the choices lead to rows 2, 2, 1 and 1. Choosing the row that is already chosen
    // closes the popup without an announcement.
    const std::vector<Step> steps = {
        {"click another row", [&] { click_row(combo, 2); }, 2, 1},
        {"click the chosen row", [&] { click_row(combo, 2); }, 2, 0},
        {"enter on a row", [&] {
             // Moves only the list's highlight; the Return key is what turns it into the combo's
             // choice.
             combo->list()->setCurrentRow(1);
             QTest::keyClick(combo->list(), Qt::Key_Return);
         }, 1, 1},
        {"escape keeps the row", [&] {
             // Highlights a row other than the chosen one first, so that a popup which took the
             // highlight on Escape would end on row 0 and fail.
             combo->list()->setCurrentRow(0);
             QTest::keyClick(combo->list(), Qt::Key_Escape);
         }, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(combo, Qt::LeftButton);
        ASSERT_TRUE(combo->popup()->isVisible());
        EXPECT_EQ(combo->list()->currentRow(), combo->current_index());  // opens on the chosen row
        // Cleared after the popup has opened, so that only the choice itself is counted.
        changed.clear();
        step.act();
        EXPECT_FALSE(combo->popup()->isVisible());
        EXPECT_EQ(combo->current_index(), step.row);
        EXPECT_EQ(changed.count(), step.announced);
    }
}

TEST(CustomComboBox, KeysUpAndDownStepThroughTheRows)
{
    CustomComboBox combo;
    auto model = rates_model();
    combo.set_model(model.get());
    // Created after the model is set, so the choice of row 0 is not in the count.
    QSignalSpy changed(&combo, &CustomComboBox::current_index_changed);
    // From row 0 the keys lead to rows 1, 2, 2 and 1. The third press is on the last row and must
    // neither wrap round nor announce, which leaves three announcements for four presses.
    for (auto [key, row] : std::vector<std::pair<Qt::Key, int>>{
             {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}}) {
        QTest::keyClick(&combo, key);
        EXPECT_EQ(combo.current_index(), row);
    }
    EXPECT_EQ(changed.count(), 3);
}

TEST(ComboPopup, SizeAndPlace)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(320));
    auto* combo = new CustomComboBox;
    combo->setFixedWidth(240);
    host->layout()->addWidget(combo);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    struct Row {
        const char* name;
        int rows;
        // 0 lets the popup follow the drop-down's width; another value sets the width exactly.
        int fixed_width;
        int maximum_height;
        std::function<bool(QSize)> fits;
    };
    const QString long_text(80, QLatin1Char('W'));
    // Three rows must come out taller than 90 px in all and below the cap, while forty rows run
    // into the cap, which then is the exact height.
    const Row rows[] = {
        {"as wide as the drop-down, as tall as its rows", 3, 0, 380,
         [](QSize s) { return s.width() == 240 && s.height() > 3 * 30 && s.height() < 380; }},
        {"a long list stops at 380 px", 40, 0, 380, [](QSize s) { return s.width() == 240 && s.height() == 380; }},
        {"a lower cap", 40, 0, 200, [](QSize s) { return s.height() == 200; }},
        {"a set width is exact", 3, 400, 380, [](QSize s) { return s.width() == 400; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList texts;
        for (int i = 0; i < row.rows; ++i) texts << QStringLiteral("%1 FPS").arg(i);
        // Empties the combo first, since add_items appends: otherwise the second case would show
        // 43 rows and not 40.
        combo->set_model(nullptr);
        combo->add_items(texts);
        combo->popup()->set_width(row.fixed_width);
        combo->set_popup_maximum_height(row.maximum_height);
        combo->show_popup();
        EXPECT_TRUE(row.fits(combo->popup()->size())) << combo->popup()->width() << "x" << combo->popup()->height();
        const QPoint below = combo->mapToGlobal(QPoint(0, combo->height() + ComboPopup::Offset));
        // The size is right as soon as the popup is shown, but its position may take time to
        // settle, so it is polled for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(combo->popup()->pos(), below, 5000);
        combo->hide_popup();
    }
    combo->set_model(nullptr);
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_FALSE(combo->popup()->isVisible()) << "nothing to choose from";

    // the list is wider than the drop-down: the popup takes the list's width
    combo->set_model(nullptr);
    combo->add_items({long_text});
    // Takes back the exact width of 400 left by the last case, which would pass the check below
    // whatever the list's own width.
    combo->popup()->set_width(0);
    combo->set_popup_maximum_height(380);
    combo->show_popup();
    EXPECT_GT(combo->popup()->width(), 240);
    combo->hide_popup();
}

TEST_F(ShownComboBox, ChosenRowCarriesTheCheckMark)
{
    combo->set_current_index(1);
    show();
    combo->show_popup();
    // Waits until the popup has reached its final place before the rows are grabbed.
    QTRY_COMPARE_WITH_TIMEOUT(combo->popup()->pos(), combo->popup()->target_geometry().topLeft(), 5000);
    QApplication::processEvents();

    QListWidget* list = combo->list();
    const QImage image = list->viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The delegate itself says where the mark belongs. The rectangle is in viewport
        // coordinates, the same as those of the grabbed image.
        const QRect check = ComboStyledItemDelegate::check_rect(list->visualItemRect(list->item(row)));
        bool coloured = false;
        for (int y = check.top(); y <= check.bottom() && !coloured; ++y)
            for (int x = check.left(); x <= check.right() && !coloured; ++x) {
                // Greys have a saturation of 0. The limit on value is needed as well, because a
                // nearly black pixel such as (10, 0, 0) has full saturation without looking
                // coloured.
                const QColor c(image.pixel(x, y));
                // The mark is drawn in an accent colour; the rows are grey.
                coloured = c.hsvSaturation() > 120 && c.value() > 120;
            }
        EXPECT_EQ(coloured, row == 1);
    }
    app_tests::save_screen(combo->popup(), QStringLiteral("kit_combo_box_popup"));
    combo->hide_popup();
}

TEST(CustomComboBox, DefaultLookGivesWayToThePanelsSheet)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(320));
    auto* plain = new CustomComboBox;
    auto* styled_panel = new QWidget;
    // Qt style sheets write the :: of a namespace as --, so this selects clavory::CustomComboBox.
    // The sheet is set on the parent and reaches the combo by inheritance.
    styled_panel->setStyleSheet(QStringLiteral("clavory--CustomComboBox { background: rgba(77, 77, 77, 1); }"));
    auto* panel_layout = new QVBoxLayout(styled_panel);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    auto* on_panel = new CustomComboBox;
    panel_layout->addWidget(on_panel);
    auto* disabled = new CustomComboBox;
    disabled->setEnabled(false);
    host->layout()->addWidget(plain);
    host->layout()->addWidget(styled_panel);
    host->layout()->addWidget(disabled);
    auto model = rates_model();
    // One model serves three combos, so none of them may take ownership of it.
    for (CustomComboBox* combo : {plain, on_panel, disabled}) combo->set_model(model.get());
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    EXPECT_GE(plain->height(), 40);
    // A point near the top left corner, clear of the text, shows the plain background.
    EXPECT_EQ(pixel_in_window(plain, QPoint(6, 4)), QColor(64, 64, 64));
    EXPECT_EQ(pixel_in_window(on_panel, QPoint(6, 4)), QColor(77, 77, 77));
    // the drop-down mark stands in the right-hand 40 px square
    const QImage image = plain->grab().toImage();
    EXPECT_TRUE(has_light_pixels(image, QRect(plain->width() - 40, 0, 40, plain->height())));
    // The 20 px to the left of the square must stay dark, so the mark does not spill over and the
    // text ends before it. On a field 300 px wide that is x 240 to 259, with the mark within 260
    // to 299.
    EXPECT_FALSE(has_light_pixels(image, QRect(plain->width() - 60, 0, 20, plain->height())));
    app_tests::save_screen(host.get(), QStringLiteral("kit_combo_boxes"));
}

namespace {

// The ids equal the positions. The suffix changes every text but no id, which is how the test
// below imitates a change of language.
QList<MetadataComboBox::Item> mxf_choices(const QString& suffix = QString())
{
    return {{0, QStringLiteral("Import All Tracks") + suffix},
            {1, QStringLiteral("Import Tracks 1-2") + suffix},
            {2, QStringLiteral("Import Tracks 1-4") + suffix},
            {3, QStringLiteral("Import Tracks 1-8") + suffix}};
}

}  // namespace

TEST(MetadataComboBox, ExactlyOneChoiceShownOnTheButton)
{
    MetadataComboBox combo(mxf_choices());
    EXPECT_GE(combo.minimumHeight(), 40);
    const QList<QAbstractButton*> radios = combo.button_group()->buttons();
    ASSERT_EQ(radios.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(combo.button_group()->id(radios[i]), i);
    EXPECT_TRUE(combo.button_group()->exclusive());

    struct Step {
        const char* name;
        std::function<void()> act;
        int id;
        QString text;
    };
    // The ids run 0, 2, 2, 2, 0. Unlike a CustomComboBox, where a row outside the list clears the
    // choice, an unknown id is ignored here, so one radio button stays checked throughout.
    const std::vector<Step> steps = {
        {"first at construction", [] {}, 0, "Import All Tracks"},
        {"stored choice", [&] { combo.set_check_id(2); }, 2, "Import Tracks 1-4"},
        {"unknown id keeps the choice", [&] { combo.set_check_id(9); }, 2, "Import Tracks 1-4"},
        {"new language keeps the choice", [&] { combo.set_items(mxf_choices(QStringLiteral(" (zh)"))); }, 2,
         "Import Tracks 1-4 (zh)"},
        {"reset", [&] { combo.set_check_id(0); }, 0, "Import All Tracks (zh)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(combo.check_id(), step.id);
        EXPECT_EQ(combo.text(), step.text);
        // Asks the group for the checked button at each step and does not use the list taken
        // above, so the check does not depend on the buttons surviving set_items().
        EXPECT_EQ(combo.button_group()->checkedButton()->text(), step.text);
    }
}

TEST(MetadataComboBox, ChoosingARadioButtonShowsItAndCloses)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(320));
    auto* combo = new MetadataComboBox(mxf_choices(), host.get());
    host->layout()->addWidget(combo);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(combo->popup()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(combo->popup()->pos(), combo->popup()->target_geometry().topLeft(), 5000);
    app_tests::save_screen(combo->popup(), QStringLiteral("kit_metadata_combo_box_popup"));
    auto* radio = static_cast<QRadioButton*>(combo->button_group()->button(3));
    // A QRadioButton reacts only over its indicator and label, not over its full width, so the
    // click goes near the left edge; the centre of a wide button could miss.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(10, radio->height() / 2));
    EXPECT_EQ(combo->check_id(), 3);
    EXPECT_EQ(combo->text(), QStringLiteral("Import Tracks 1-8"));
    EXPECT_FALSE(combo->popup()->isVisible());
    EXPECT_FALSE(combo->button_group()->button(0)->isChecked());
    app_tests::save_screen(host.get(), QStringLiteral("kit_metadata_combo_box"));
}

// Every drop-down of the kit: it asks for the room of its longest choice, and
// given less it shows the chosen text elided, whole in its tool tip; the tool
// tip goes when the text fits again, and one the owner set stays.
TEST(DropDowns, ShowTheChosenTextWholeOrElided)
{
    const QString longest = QStringLiteral("use video for non existent audio");
    struct Case {
        const char* name;
        std::function<DropDownButton*()> make;
        // Takes the base type so that both kinds share the checks below; each lambda casts back to
        // the type that its own make() created.
        std::function<void(DropDownButton*)> choose_longest;
    };
    const Case cases[] = {
        {"list",
         [&] {
             auto* combo = new CustomComboBox;
             combo->add_items({QStringLiteral("merge"), longest});
             return combo;
         },
         [](DropDownButton* combo) { static_cast<CustomComboBox*>(combo)->set_current_index(1); }},
        {"radio buttons", [&] { return new MetadataComboBox({{0, QStringLiteral("merge")}, {1, longest}}); },
         [](DropDownButton* combo) { static_cast<MetadataComboBox*>(combo)->set_check_id(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        DropDownButton* combo = c.make();
        layout->addWidget(combo);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        // The short choice is shown, yet the field is sized for the long one.
        EXPECT_EQ(combo->text(), QStringLiteral("merge"));
        // Taken while the short text is chosen, to compare with the hint after the long one is.
        const QSize hint = combo->sizeHint();
        EXPECT_GE(hint.width(), combo->fontMetrics().horizontalAdvance(longest) + 52);  // padding 12 + 40
        c.choose_longest(combo);
        EXPECT_EQ(combo->sizeHint(), hint) << "choosing does not resize the field";
        // Exactly the width asked for, the tightest case in which the longest text still has to
        // appear whole.
        combo->setFixedWidth(combo->sizeHint().width());
        QCoreApplication::processEvents();
        EXPECT_EQ(combo->shown_text(), longest);
        EXPECT_TRUE(combo->toolTip().isEmpty());

        combo->setFixedWidth(150);
        QCoreApplication::processEvents();
        const QString shown = combo->shown_text();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // chopped(1) removes the ellipsis, which is a single character; what remains has to be an
        // unaltered beginning of the full text.
        EXPECT_TRUE(longest.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(shown), combo->text_room());
        EXPECT_EQ(combo->toolTip(), longest);
        EXPECT_EQ(combo->text(), longest) << "the text stays whole";
        EXPECT_LT(combo->minimumSizeHint().width(), 150) << "a layout may squeeze it";

        combo->setFixedWidth(400);
        QCoreApplication::processEvents();
        EXPECT_EQ(combo->shown_text(), longest);
        EXPECT_TRUE(combo->toolTip().isEmpty()) << "its own tool tip goes with the ellipsis";

        // Set while the text fits and the tool tip is empty. The field is then squeezed again, so
        // a combo that overwrote any tool tip on eliding would replace the owner's with the long
        // text.
        combo->setToolTip(QStringLiteral("the owner's"));
        combo->setFixedWidth(150);
        QCoreApplication::processEvents();
        EXPECT_EQ(combo->toolTip(), QStringLiteral("the owner's"));
    }
}

CLAVORY_APP_TEST_MAIN()

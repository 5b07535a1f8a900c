// The help bubble and the text hint: where they go, what they draw, and that a
// hidden one is gone instead of piling up per hover.

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "components/notices/text_tooltip.h"
#include "components/notices/tool_tip.h"

using clavory::TextTooltip;
using clavory::ToolTip;
using clavory::ToolTipPlacement;

namespace {

using app_tests::flush_deletions;

std::unique_ptr<QWidget> main_window() { return app_tests::make_main_window(QRect(100, 200, 800, 600)); }

// A bubble of 302 x 110 around a view 100 high, pointing at a 24 px high button.
struct Bubble {
    QPushButton* target;
    QWidget* view;
    QPointer<ToolTip> tip;
};

Bubble make_bubble(QWidget* window, QPoint target_position, std::optional<ToolTipPlacement> placement)
{
    Bubble bubble;
    bubble.target = new QPushButton(QStringLiteral("?"), window);
    bubble.target->setFixedSize(24, 24);
    bubble.view = new QFrame;
    auto* layout = new QVBoxLayout(bubble.view);
    auto* title = new QLabel(QStringLiteral("Linear timeline mode"));
    title->setStyleSheet(QStringLiteral("color: #1A1A1A; font-weight: 700;"));
    layout->addWidget(title);
    bubble.view->setFixedHeight(100);
    bubble.tip = new ToolTip(bubble.view, bubble.target, target_position, window);
    if (placement) bubble.tip->set_placement(*placement);
    bubble.tip->resize(302, 110);
    return bubble;
}

bool white(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); }
bool clear(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha() == 0; }

TEST(ToolTip, PlacesTheArrowTipOnTheTarget)
{
    auto window = main_window();
    const struct {
        const char* name;
        std::optional<ToolTipPlacement> placement;
        QPoint expected;
    } cases[] = {
        {"default", std::nullopt, {252, 190}},
        {"top", ToolTipPlacement::Top, {252, 190}},
        {"bottom", ToolTipPlacement::Bottom, {252, 324}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bubble bubble = make_bubble(window.get(), {500, 300}, c.placement);
        EXPECT_EQ(bubble.tip->placement(), c.placement.value_or(ToolTipPlacement::Top));
        bubble.tip->show();
        EXPECT_EQ(bubble.tip->geometry(), QRect(c.expected, QSize(302, 110)));

        // The arrow: its tip 40 px in from the right edge, on the edge that faces the target.
        const QImage image = bubble.tip->grab().toImage();
        const bool top = c.placement != ToolTipPlacement::Bottom;
        const int arrow_row = top ? 107 : 2;
        EXPECT_TRUE(white(image, 302 - 40, arrow_row));
        EXPECT_TRUE(clear(image, 302 - 60, arrow_row));
        EXPECT_TRUE(clear(image, 302 - 20, arrow_row));
        // The body on the other side.
        EXPECT_TRUE(white(image, 151, top ? 5 : 104));
        if (!top) EXPECT_EQ(bubble.view->y(), 10);
        app_tests::save_screen(bubble.tip, QStringLiteral("tool_tip_%1").arg(c.name));
        bubble.tip->close();
        flush_deletions();
        EXPECT_FALSE(bubble.tip);
    }
}

TEST(ToolTip, FollowsTheViewsHeightOnly)
{
    auto window = main_window();
    Bubble bubble = make_bubble(window.get(), {500, 300}, std::nullopt);
    bubble.tip->show();
    bubble.view->setFixedHeight(160);
    QCoreApplication::processEvents();
    EXPECT_EQ(bubble.tip->size(), QSize(302, 170));
    EXPECT_GE(bubble.tip->minimumWidth(), 302);

    // Resizes of anything else are not the bubble's business.
    auto* other = new QWidget(bubble.tip);
    other->resize(50, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(bubble.tip->height(), 170);

    // A replaced view drives the height from then on; the old one goes.
    QPointer<QWidget> old_view = bubble.view;
    auto* replacement = new QLabel(QStringLiteral("Metadata rule"));
    bubble.tip->set_view(replacement);
    replacement->setFixedHeight(60);
    flush_deletions();
    EXPECT_FALSE(old_view);
    EXPECT_EQ(bubble.tip->height(), 70);
    bubble.tip->hide();
    flush_deletions();
}

TEST(ToolTip, AHiddenBubbleDeletesItselfUnlessShownAgain)
{
    auto window = main_window();
    Bubble bubble = make_bubble(window.get(), {500, 300}, std::nullopt);
    bubble.tip->show();
    bubble.tip->hide();
    bubble.tip->show();
    flush_deletions();
    ASSERT_TRUE(bubble.tip);
    EXPECT_TRUE(bubble.tip->isVisible());
    // A click outside closes a pop-up: the bubble and its view go.
    QPointer<QWidget> view = bubble.view;
    bubble.tip->close();
    flush_deletions();
    EXPECT_FALSE(bubble.tip);
    EXPECT_FALSE(view);
}

TEST(TextTooltip, SitsBesideItsParentAndWraps)
{
    auto window = main_window();
    auto* icon = new QLabel(window.get());
    icon->setGeometry(10, 20, 26, 26);
    icon->show();
    const QPoint corner = icon->mapToGlobal(QPoint(0, 0));

    const QString long_text = QStringLiteral(
        "The material cannot be synchronized at the moment. Please modify the group and try to synchronize it again");
    const struct {
        const char* name;
        QString text;
    } cases[] = {{"short", QStringLiteral("List")}, {"long", long_text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TextTooltip> tip = new TextTooltip(icon, c.text);
        tip->show();
        EXPECT_EQ(tip->pos(), corner + QPoint(35, 30));
        EXPECT_LE(tip->width(), 320);
        auto* info = tip->findChild<QLabel*>(QStringLiteral("text-tooltip-info"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text(), c.text);
        app_tests::save_screen(tip, QStringLiteral("text_tooltip_%1").arg(c.name));
        if (c.text == long_text) EXPECT_GT(tip->height(), 2 * info->fontMetrics().height());

        // Leaving the icon hides it, and a hidden hint is gone: hovering never piles them up.
        tip->hide();
        flush_deletions();
        EXPECT_FALSE(tip);
    }

    // Shown again at once, after the icon moved, it stays and follows the icon.
    QPointer<TextTooltip> tip = new TextTooltip(icon, QStringLiteral("Grid"));
    tip->show();
    tip->hide();
    icon->move(200, 100);
    tip->show();
    flush_deletions();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->pos(), icon->mapToGlobal(QPoint(0, 0)) + QPoint(35, 30));
    tip->hide();
    flush_deletions();
    EXPECT_FALSE(tip);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()

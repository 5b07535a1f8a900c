// The kit's push buttons: variants, press and hover feedback, toggling.

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include "app_test_support.h"
#include "common/widget_extension.h"
#include "components/button.h"
#include "components/checkable_icon_button.h"
#include "components/hovered_icon_button.h"
#include "components/hovered_icon_button2.h"
#include "components/icon_button.h"
#include "components/toggle_button.h"
#include "kit_test_host.h"

using clavory::Button;
using clavory::CheckableIconButton;
using clavory::HoveredIconButton;
using clavory::HoveredIconButton2;
using clavory::IconButton;
using clavory::ToggleButton;

namespace {

// The opacity of the widget's effect, or none when it has no opacity effect.
std::optional<double> effect_opacity(QWidget* widget)
{
    // The cast gives null both for a widget without an effect and for an effect of another kind,
    // so both come back as none.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) return std::nullopt;
    return effect->opacity();
}

// Delivers the event at once, without moving the real pointer. The local point (2, 2) also serves
// as the scene position, and only the global one is mapped.
void send_enter(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

// The counterpart of send_enter; a plain QEvent is enough because a leave event carries no
// position.
void send_leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// A light round mark in the middle of a transparent square, like the
// application's button pictures.
QIcon mark_icon(int size, QColor colour = QColor(230, 230, 230))
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents until it is filled, and the area round the mark must be
    // transparent for what lies behind it to show.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The circle covers the middle 40 percent: for size 60 it spans 18 to 42 both ways. Points
    // nearer the edge, such as (6, 6), stay transparent, which the highlight probes rely on.
    painter.drawEllipse(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
    return QIcon(pixmap);
}

// How light the window shows a point of the widget (with what lies behind it).
int brightness(QWidget* widget, QPoint at)
{
    // Grabs the whole window, not the widget alone, so that the parent's background shows through
    // transparent parts. The point is mapped into window coordinates, which match image pixels at
    // a device pixel ratio of 1.
    QWidget* window = widget->window();
    return qGray(window->grab().toImage().pixel(widget->mapTo(window, at)));
}

}  // namespace

TEST(Button, VariantIsTheStylePropertyAndSelectsTheSheetRule)
{
    struct Row {
        const char* name;
        // None selects the constructor without a style, so that the test can tell an unset
        // property from one that holds a value.
        std::optional<QString> style;
        QColor background;  // what the window's sheet gives that variant; none: neither variant's
    };
    const QColor primary(0xFF, 0xBF, 0x00), secondary(0x40, 0x40, 0x40);
    const Row rows[] = {
        {"none", std::nullopt, QColor()},
        {"primary", QStringLiteral("primary"), primary},
        {"secondary", QStringLiteral("secondary"), secondary},
    };
    // The host owns what is added to its layout, so the buttons made with new below go when it
    // does.
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* button = row.style ? new Button(QStringLiteral("Export"), *row.style) : new Button(QStringLiteral("Export"));
        // Adding in table order puts the button of rows[i] at layout position i, which the second
        // loop depends on.
        host->layout()->addWidget(button);
        EXPECT_EQ(button->text(), QStringLiteral("Export"));
        const QVariant property = button->property("style");
        // An invalid QVariant means that the property was never set, so the plain constructor must
        // not store even an empty style.
        EXPECT_EQ(property.isValid(), row.style.has_value());
        if (row.style) {
            EXPECT_EQ(property.toString(), *row.style);
        }
    }
    host->show();
    // Lets the pending show, layout and paint work run, so that the buttons have their final sizes
    // before pixels are read.
    QApplication::processEvents();
    // The bound must equal the number of rows, since i indexes both the table and the layout.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* button = host->layout()->itemAt(i)->widget();
        const QImage image = button->grab().toImage();
        // Samples at half the width but only 4 pixels down, to meet the background and not the
        // caption.
        const QColor shown(image.pixel(image.width() / 2, 4));
        if (rows[i].background.isValid()) {
            EXPECT_EQ(shown, rows[i].background);
        } else {
            // An invalid colour in the table cannot be compared with a pixel, so the plain button
            // is only required to differ from both variants.
            EXPECT_NE(shown, primary);
            EXPECT_NE(shown, secondary);
        }
    }
    app_tests::save_screen(host.get(), QStringLiteral("kit_buttons"));
}

TEST(Button, PressAndHoverFeedback)
{
    struct Step {
        const char* name;
        void (*act)(QWidget*);
        // None means that the effect has been removed, which is stricter than an effect with
        // opacity 1.
        std::optional<double> opacity;  // the effect afterwards
    };
    // The steps act on one button in this order, and each starts from the state the last one left.
    // Releasing clears the effect although no leave event was sent; it does not fall back to the
    // hover value of 0.7.
    const Step steps[] = {
        {"enter", send_enter, 0.7},
        {"press", [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5)); }, 0.5},
        {"release", [](QWidget* w) { QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5)); }, std::nullopt},
        {"enter again", send_enter, 0.7},
        {"leave", send_leave, std::nullopt},
    };
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* button = new Button(QStringLiteral("Set"), QStringLiteral("primary"));
    host->layout()->addWidget(button);
    host->show();
    // The spy is attached before the first step, so it counts over the whole sequence.
    QSignalSpy clicked(button, &QPushButton::clicked);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(button);
        EXPECT_EQ(effect_opacity(button), step.opacity);
    }
    // The single press and release pair makes one click; the enter and leave events add none.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(Button, FeedbackLeavesTheDimmingOfADisabledButtonAlone)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* button = new Button(QStringLiteral("Update"), QStringLiteral("primary"));
    host->layout()->addWidget(button);
    host->show();
    // Hovering comes first so that the button already carries a feedback effect when it is
    // disabled. The leave event that follows would normally remove that effect, as the test above
    // shows.
    send_enter(button);
    clavory::WidgetExtension::set_enable(button, false);
    send_leave(button);
    // The 0.3 is the dimming set on disabling. Neither leave nor enter may replace or remove it
    // while the button is disabled.
    EXPECT_EQ(effect_opacity(button), 0.3);
    send_enter(button);
    EXPECT_EQ(effect_opacity(button), 0.3);
    app_tests::save_screen(host.get(), QStringLiteral("kit_button_disabled"));
    clavory::WidgetExtension::set_enable(button, true);
    // Enabling takes the effect away altogether; the enter event received while disabled does not
    // come back as a hover look.
    EXPECT_EQ(effect_opacity(button), std::nullopt);
}

TEST(ToggleButton, ClickFlipsTheStateBeforeClickedAndSetCheckedDoesNotClick)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* plain = new ToggleButton;
    auto* track = new ToggleButton(QStringLiteral("M"), QStringLiteral("track"));
    host->layout()->addWidget(plain);
    host->layout()->addWidget(track);
    host->show();

    EXPECT_TRUE(plain->isCheckable());
    EXPECT_FALSE(plain->isChecked());
    EXPECT_TRUE(plain->text().isEmpty());
    EXPECT_FALSE(plain->property("style").isValid());
    EXPECT_EQ(track->property("style").toString(), QStringLiteral("track"));

    // The handler records the state at the moment of the signal, so a button that flipped only
    // after clicked would give the opposite values.
    std::vector<bool> state_seen_by_clicked;
    QObject::connect(track, &QPushButton::clicked, [&] { state_seen_by_clicked.push_back(track->isChecked()); });
    QSignalSpy toggled(track, &QPushButton::toggled);
    QTest::mouseClick(track, Qt::LeftButton);
    QTest::mouseClick(track, Qt::LeftButton);
    // Starting unchecked, the first click gives true and the second false.
    EXPECT_EQ(state_seen_by_clicked, (std::vector<bool>{true, false}));
    ASSERT_EQ(toggled.count(), 2);
    // The first argument of toggled is the new state, here that of the first click.
    EXPECT_TRUE(toggled.at(0).at(0).toBool());

    // The two clicks left the button unchecked, so this is a real change: toggled goes from 2 to 3
    // while clicked stays at 2.
    track->setChecked(true);
    EXPECT_EQ(state_seen_by_clicked.size(), 2u);
    EXPECT_EQ(toggled.count(), 3);
    EXPECT_FALSE(track->graphicsEffect());  // no feedback effects on a toggle
    app_tests::save_screen(host.get(), QStringLiteral("kit_toggle_button_checked"));
}

TEST(IconButtons, BuiltAsGivenAndDimmedOnlyWhilePressed)
{
    const QIcon icon = mark_icon(32);
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* row = new QHBoxLayout;
    // The row joins the host's layout before it gets its buttons, so each addWidget below also
    // makes the host the button's parent. The static cast is unchecked and needs the host's layout
    // to be a QVBoxLayout.
    static_cast<QVBoxLayout*>(host->layout())->addLayout(row);
    // The order matters, as the checks below reach the first two buttons by index.
    std::vector<QToolButton*> buttons{
        new IconButton(QString(), icon, QSize(16, 16), Qt::ToolButtonIconOnly),
        new HoveredIconButton(QStringLiteral("XML"), icon, QSize(60, 60), Qt::ToolButtonTextUnderIcon),
        new HoveredIconButton2(QString(), icon, QSize(20, 20), Qt::ToolButtonIconOnly),
        new CheckableIconButton(QStringLiteral("Sync info"), icon, mark_icon(32, Qt::red), QSize(60, 60),
                                Qt::ToolButtonTextUnderIcon),
    };
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->metaObject()->className());
        // The constructors set no parent; until addWidget runs, nothing else owns the button.
        EXPECT_EQ(button->parent(), nullptr);
        EXPECT_FALSE(button->autoRaise());
        EXPECT_FALSE(button->isCheckable());
        row->addWidget(button);
    }
    EXPECT_EQ(buttons[0]->iconSize(), QSize(16, 16));
    EXPECT_EQ(buttons[1]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("XML"));
    host->show();
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->metaObject()->className());
        // A new spy for each button keeps its click count apart from the others.
        QSignalSpy clicked(button, &QToolButton::clicked);
        send_enter(button);
        // Only IconButton, or a class derived from it, is checked for having no opacity effect on
        // hover.
        if (qobject_cast<IconButton*>(button)) {
            EXPECT_EQ(effect_opacity(button), std::nullopt);  // no hover look
        }
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(effect_opacity(button), 0.5);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        // The effect must be gone on release although the pointer is still over the button, since
        // the leave event is sent only afterwards.
        EXPECT_EQ(effect_opacity(button), std::nullopt);
        EXPECT_EQ(clicked.count(), 1);
        send_leave(button);
    }
}

TEST(IconButtons, HoverHighlight)
{
    struct Row {
        const char* name;
        bool enabled;
        bool hovered;
        bool pressed;
        // Stays lit while the button is pressed, unlike the highlight behind the icon, which goes
        // out.
        bool lit_over_the_icon;    // HoveredIconButton
        bool lit_behind_the_icon;  // HoveredIconButton2
    };
    const Row rows[] = {
        {"idle", true, false, false, false, false},
        {"hovered", true, true, false, true, true},
        {"hovered and pressed", true, true, true, true, false},
        {"disabled and hovered", false, true, false, false, false},
    };
    // Each row gets a fresh host and fresh buttons, so hover, pressed and disabled states do not
    // carry over.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> host(app_tests::make_kit_host(300));
        auto* over = new HoveredIconButton(QStringLiteral("Smart Sync"), mark_icon(60), QSize(60, 60),
                                           Qt::ToolButtonTextUnderIcon);
        auto* behind = new HoveredIconButton2(QString(), mark_icon(20), QSize(20, 20), Qt::ToolButtonIconOnly);
        // The fixed size makes the expected rectangle a constant: a 24 pixel square centred in 32
        // leaves (32 - 24) / 2 = 4 on each side.
        behind->setFixedSize(32, 32);
        auto* line = new QHBoxLayout;
        line->addWidget(over);
        line->addWidget(behind);
        static_cast<QVBoxLayout*>(host->layout())->addLayout(line);
        host->show();
        QApplication::processEvents();
        // The highlight covers the 60 pixel icon, centred across the button and 2 pixels down. For
        // a width of 80 it would start at x = 10.
        EXPECT_EQ(over->highlight_rect(), QRect((over->width() - 60) / 2, 2, 60, 60));
        EXPECT_EQ(behind->highlight_rect(), QRect(4, 4, 24, 24));

        // The mark begins 18 pixels into the 60 pixel icon, so a point 6 pixels in lies on the
        // highlight but on a transparent part of the icon.
        const QPoint over_probe = over->highlight_rect().topLeft() + QPoint(6, 6);  // beside the mark
        // Row 5 is inside the highlight, which starts at 4, but above a centred 20 pixel icon,
        // which starts at (32 - 20) / 2 = 6.
        const QPoint behind_probe(16, 5);
        // Both idle values must be taken before any state changes, because they are the reference
        // for the comparisons below.
        const int over_idle = brightness(over, over_probe);
        const int behind_idle = brightness(behind, behind_probe);
        for (QWidget* button : {static_cast<QWidget*>(over), static_cast<QWidget*>(behind)}) {
            button->setEnabled(row.enabled);
            if (row.hovered) send_enter(button);
            // Sets the pressed state directly, without a mouse event or a click.
            if (row.pressed) static_cast<QToolButton*>(button)->setDown(true);
            // An opacity effect would blend the button with its background and shift the
            // brightness.
            button->setGraphicsEffect(nullptr);  // compare the drawing itself
        }
        // The margin of 5 grey levels out of 255 keeps tiny drawing differences from counting as
        // lit. Comparing with the flag also checks the rows where no highlight may appear.
        EXPECT_EQ(brightness(over, over_probe) > over_idle + 5, row.lit_over_the_icon);
        EXPECT_EQ(brightness(behind, behind_probe) > behind_idle + 5, row.lit_behind_the_icon);
        // True only for the "hovered" row, so the picture is saved once and not overwritten by
        // another state.
        if (row.hovered && row.enabled && !row.pressed) {
            app_tests::save_screen(host.get(), QStringLiteral("kit_icon_buttons_hovered"));
        }
    }
}

TEST(HoveredIconButton2, HeaderClassSelectorMatchesIt)
{
    // the media panel header marks its current mode this way
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(200));
    // In a style sheet selector Qt writes the :: of a class name as two dashes. The class selector
    // is more specific than the QToolButton one, so its red background wins although the general
    // rule comes later.
    host->setStyleSheet(host->styleSheet() +
                        QStringLiteral(".clavory--HoveredIconButton2 { background: rgb(200, 0, 0); border: none; }"
                                       "QToolButton { background: none; border: none; }"));
    // Empty icons and texts leave the centre of both buttons bare, so the pixel read at (16, 16)
    // shows only the background.
    auto* mode = new HoveredIconButton2(QString(), QIcon(), QSize(20, 20), Qt::ToolButtonIconOnly);
    auto* other = new HoveredIconButton(QString(), QIcon(), QSize(20, 20), Qt::ToolButtonIconOnly);
    for (QToolButton* button : {static_cast<QToolButton*>(mode), static_cast<QToolButton*>(other)}) {
        button->setFixedSize(32, 32);
        host->layout()->addWidget(button);
    }
    host->show();
    QApplication::processEvents();
    EXPECT_EQ(QColor(host->grab().toImage().pixel(mode->mapTo(host.get(), QPoint(16, 16)))), QColor(200, 0, 0));
    // A selector with a leading dot matches that exact class, so the other hovered button must not
    // turn red.
    EXPECT_NE(QColor(host->grab().toImage().pixel(other->mapTo(host.get(), QPoint(16, 16)))), QColor(200, 0, 0));
}

TEST(CheckableIconButton, ShowsTheCheckedIconWhileChecked)
{
    const QIcon plain = mark_icon(60);
    const QIcon checked = mark_icon(60, Qt::red);
    CheckableIconButton button(QStringLiteral("Sync info"), plain, checked, QSize(60, 60),
                               Qt::ToolButtonTextUnderIcon);
    // Copies of an icon share its cache key, so equal keys show which icon is set without
    // comparing pixels.
    EXPECT_EQ(button.icon().cacheKey(), plain.cacheKey());
    EXPECT_FALSE(button.isCheckable());
    // setChecked and toggle do nothing on a button that is not checkable, and this one starts that
    // way, so this must come first.
    button.setCheckable(true);
    button.setChecked(true);
    EXPECT_EQ(button.icon().cacheKey(), checked.cacheKey());
    // Going back to unchecked must restore the plain icon, not just leave the last one in place.
    button.toggle();
    EXPECT_EQ(button.icon().cacheKey(), plain.cacheKey());
}

CLAVORY_APP_TEST_MAIN()

// The kit's push buttons: variants, press and hover feedback, toggling.

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include "app_test_support.h"
#include "common/widget_extension.h"
#include "components/button.h"
#include "components/toggle_button.h"
#include "kit_test_host.h"

using clavory::Button;
using clavory::ToggleButton;

namespace {

// The opacity of the widget's effect, or none when it has no opacity effect.
std::optional<double> effect_opacity(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) return std::nullopt;
    return effect->opacity();
}

void send_enter(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

void send_leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

}  // namespace

TEST(Button, VariantIsTheStylePropertyAndSelectsTheSheetRule)
{
    struct Row {
        const char* name;
        std::optional<QString> style;
        QColor background;  // what the host sheet gives that variant
    };
    const Row rows[] = {
        {"none", std::nullopt, QColor(51, 51, 51)},
        {"primary", QStringLiteral("primary"), QColor(47, 123, 245)},
        {"secondary", QStringLiteral("secondary"), QColor(64, 64, 64)},
    };
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* button = row.style ? new Button(QStringLiteral("Export"), *row.style) : new Button(QStringLiteral("Export"));
        host->layout()->addWidget(button);
        EXPECT_EQ(button->text(), QStringLiteral("Export"));
        const QVariant property = button->property("style");
        EXPECT_EQ(property.isValid(), row.style.has_value());
        if (row.style) {
            EXPECT_EQ(property.toString(), *row.style);
        }
    }
    host->show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* button = host->layout()->itemAt(i)->widget();
        const QImage image = button->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, 4)), rows[i].background);
    }
    app_tests::save_screen(host.get(), QStringLiteral("kit_buttons"));
}

TEST(Button, PressAndHoverFeedback)
{
    struct Step {
        const char* name;
        void (*act)(QWidget*);
        std::optional<double> opacity;  // the effect afterwards
    };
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
    QSignalSpy clicked(button, &QPushButton::clicked);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(button);
        EXPECT_EQ(effect_opacity(button), step.opacity);
    }
    EXPECT_EQ(clicked.count(), 1);
}

TEST(Button, FeedbackLeavesTheDimmingOfADisabledButtonAlone)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* button = new Button(QStringLiteral("Update"), QStringLiteral("primary"));
    host->layout()->addWidget(button);
    host->show();
    send_enter(button);
    clavory::WidgetExtension::set_enable(button, false);
    send_leave(button);
    EXPECT_EQ(effect_opacity(button), 0.3);
    send_enter(button);
    EXPECT_EQ(effect_opacity(button), 0.3);
    app_tests::save_screen(host.get(), QStringLiteral("kit_button_disabled"));
    clavory::WidgetExtension::set_enable(button, true);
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

    std::vector<bool> state_seen_by_clicked;
    QObject::connect(track, &QPushButton::clicked, [&] { state_seen_by_clicked.push_back(track->isChecked()); });
    QSignalSpy toggled(track, &QPushButton::toggled);
    QTest::mouseClick(track, Qt::LeftButton);
    QTest::mouseClick(track, Qt::LeftButton);
    EXPECT_EQ(state_seen_by_clicked, (std::vector<bool>{true, false}));
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());

    track->setChecked(true);
    EXPECT_EQ(state_seen_by_clicked.size(), 2u);
    EXPECT_EQ(toggled.count(), 3);
    EXPECT_FALSE(track->graphicsEffect());  // no feedback effects on a toggle
    app_tests::save_screen(host.get(), QStringLiteral("kit_toggle_button_checked"));
}

CLAVORY_APP_TEST_MAIN()

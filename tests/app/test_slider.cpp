// The kit's slider: jumps off the handle, drags that follow the pointer, both
// orientations and inverted appearance, and one sliderMoved per move.

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>
#include <vector>

#include "app_test_support.h"
#include "components/slider.h"
#include "kit_test_host.h"

using clavory::Slider;

namespace {

// Sends synthetic mouse events to a slider and compares its value and signals with tables of
// expected results. The tables pair a geometry with pointer positions; make_slider builds and
// shows the widget, and handle_rect asks the style where the handle lies, so a press can be aimed
// on or off it. press, move and release all go through send_mouse, which delivers at once, so the
// table tests check right after each call without running an event loop. Pixels and values are
// tied: 200 pixels over the range 0 to 100 make two pixels a step, so changing a size or the range
// shifts the expected values.
struct Geometry {
    Qt::Orientation orientation;
    bool inverted;
    QSize size;
};

std::unique_ptr<Slider> make_slider(const Geometry& g, int maximum = 100)
{
    auto slider = std::make_unique<Slider>();
    slider->setOrientation(g.orientation);
    slider->setInvertedAppearance(g.inverted);
    slider->setRange(0, maximum);
    slider->setFixedSize(g.size);
    slider->show();
    return slider;
}

// Fills the style option by hand from the slider's public getters, because QSlider's own
// initStyleOption is protected. The result is in the slider's own coordinates, like the positions
// given to press, and holds for the value at the time of the call.
QRect handle_rect(Slider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = (slider->orientation() == Qt::Horizontal)
                            ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
                            : (!slider->invertedAppearance());
    // Must come after upsideDown, which reads the widget's real direction. A right-to-left
    // horizontal slider without inversion gets upsideDown true there; leaving the direction
    // right-to-left as well would let the style mirror it a second time.
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

void send_mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    // Qt's convention for the two button arguments: a press names its button and counts it as
    // held, a move names none and lists those held, a release names its button but no longer
    // counts it as held.
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonPress, pos, button, button);
}
void move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

const Geometry horizontal{Qt::Horizontal, false, QSize(200, 22)};
const Geometry horizontal_inverted{Qt::Horizontal, true, QSize(200, 22)};
const Geometry vertical{Qt::Vertical, false, QSize(22, 100)};
const Geometry vertical_inverted{Qt::Vertical, true, QSize(22, 100)};

}  // namespace

TEST(Slider, PressOffTheHandleJumpsThenReportsThePress)
{
    struct Row {
        const char* name;
        Geometry geometry;
        QPoint pos;
        Qt::MouseButton button;
        int value;
    };
    // Expected values follow the pointer's share of the length: x 50 of 200 is a quarter, so 25,
    // or 75 when inverted. Vertical sliders grow upwards: y 75 of 100 leaves a quarter below it,
    // so 25.
    const Row rows[] = {
        {"horizontal", horizontal, {50, 11}, Qt::LeftButton, 25},
        {"horizontal inverted", horizontal_inverted, {50, 11}, Qt::LeftButton, 75},
        {"horizontal right edge", horizontal, {199, 11}, Qt::LeftButton, 100},
        {"vertical top is the maximum", vertical, {11, 0}, Qt::LeftButton, 100},
        {"vertical", vertical, {11, 75}, Qt::LeftButton, 25},
        {"vertical inverted", vertical_inverted, {11, 75}, Qt::LeftButton, 75},
        {"right button jumps too", horizontal, {150, 11}, Qt::RightButton, 75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto slider = make_slider(row.geometry);
        // A press on the handle does not jump, so a style with a larger handle must stop the test
        // here instead of giving misleading values.
        ASSERT_FALSE(handle_rect(slider.get()).contains(row.pos));
        std::vector<std::string> events;
        // Outside the range, so the check below also fails if sliderPressed never comes.
        int value_seen_on_press = -1;
        QObject::connect(slider.get(), &QSlider::valueChanged, [&] { events.push_back("valueChanged"); });
        QObject::connect(slider.get(), &QSlider::sliderPressed, [&] {
            events.push_back("sliderPressed");
            value_seen_on_press = slider->value();
        });
        // Recorded although no row expects them: the exact comparison of the list below thereby
        // also proves that a click off the handle emits neither sliderReleased nor sliderMoved.
        QObject::connect(slider.get(), &QSlider::sliderReleased, [&] { events.push_back("sliderReleased"); });
        QObject::connect(slider.get(), &QSlider::sliderMoved, [&] { events.push_back("sliderMoved"); });
        press(slider.get(), row.pos, row.button);
        release(slider.get(), row.pos, row.button);
        EXPECT_EQ(slider->value(), row.value);
        EXPECT_EQ(value_seen_on_press, row.value);
        EXPECT_EQ(events, (std::vector<std::string>{"valueChanged", "sliderPressed"}));
        EXPECT_FALSE(slider->isSliderDown());
    }
}

TEST(Slider, EveryMoveWithTheLeftButtonFollowsThePointerAndIsReportedOnce)
{
    struct Move {
        QPoint pos;
        Qt::MouseButtons held;
        int value;    // afterwards
        bool moved;   // one sliderMoved(value) for it
    };
    struct Row {
        const char* name;
        Geometry geometry;
        bool start_on_handle;
        QPoint start;  // when not on the handle
        std::vector<Move> moves;
    };
    // Rows without a handle start first jump to 50 at x 100 of 200, which is the value the moves
    // without the left button must leave alone. Positions beyond the widget are deliberate: x -40
    // gives 0 and x 400 gives 100.
    const Row rows[] = {
        {"drag from the handle follows the pointer, not the grab offset", horizontal, true, {},
         {{{50, 11}, Qt::LeftButton, 25, true},
          {{52, 11}, Qt::LeftButton, 26, true},
          {{52, 11}, Qt::LeftButton, 26, true},  // unchanged value still reported
          {{150, 11}, Qt::LeftButton | Qt::RightButton, 75, true}}},
        {"drag from a jump", horizontal, false, {100, 11},
         {{{120, 11}, Qt::LeftButton, 60, true}, {{120, 11}, Qt::LeftButton, 60, true}}},
        {"past either end pins the value", horizontal, true, {},
         {{{-40, 11}, Qt::LeftButton, 0, true},
          {{400, 11}, Qt::LeftButton, 100, true},
          {{400, 11}, Qt::LeftButton, 100, true}}},
        {"only the right button held changes nothing", horizontal, false, {100, 11},
         {{{10, 11}, Qt::RightButton, 50, false}, {{10, 11}, Qt::NoButton, 50, false}}},
        {"inverted", horizontal_inverted, true, {}, {{{50, 11}, Qt::LeftButton, 75, true}}},
        {"vertical", vertical, true, {}, {{{11, 25}, Qt::LeftButton, 75, true}, {{11, 100}, Qt::LeftButton, 0, true}}},
        {"vertical inverted", vertical_inverted, true, {}, {{{11, 25}, Qt::LeftButton, 25, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto slider = make_slider(row.geometry);
        const QPoint start = row.start_on_handle ? handle_rect(slider.get()).center() : row.start;
        const int before = slider->value();
        QSignalSpy pressed(slider.get(), &QSlider::sliderPressed);
        press(slider.get(), start);
        EXPECT_EQ(pressed.count(), 1);
        if (row.start_on_handle) {
            EXPECT_TRUE(slider->isSliderDown());
            EXPECT_EQ(slider->value(), before);  // a press on the handle does not jump
        }
        // Created after the press, so that only signals from the moves are counted.
        QSignalSpy moved(slider.get(), &QSlider::sliderMoved);
        for (const Move& m : row.moves) {
            const int count = moved.count();
            move(slider.get(), m.pos, m.held);
            EXPECT_EQ(slider->value(), m.value) << m.pos.x() << "," << m.pos.y();
            // Stops the test on a wrong count, because moved.last() below needs at least one
            // recorded signal.
            ASSERT_EQ(moved.count(), count + (m.moved ? 1 : 0)) << m.pos.x() << "," << m.pos.y();
            if (m.moved) {
                EXPECT_EQ(moved.last().at(0).toInt(), m.value);
            }
        }
        release(slider.get(), row.moves.back().pos);
    }
}

TEST(Slider, ConstructionValueIsBoundByTheDefaultRange)
{
    Slider zoom(0);
    EXPECT_EQ(zoom.orientation(), Qt::Vertical);
    EXPECT_EQ(zoom.maximum(), 99);
    // The default range ends at 99, so 100 is cut to 99 on construction, and raising the maximum
    // afterwards does not bring the lost step back.
    Slider volume(100);
    volume.setRange(0, 100);
    EXPECT_EQ(volume.value(), 99);
    Slider channel(40);
    EXPECT_EQ(channel.value(), 40);
}

TEST(Slider, Gallery)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    auto* transport = new Slider;
    transport->setOrientation(Qt::Horizontal);
    transport->setRange(0, 90000);
    host->layout()->addWidget(transport);
    host->show();
    // Lets the layout give the slider its real width before the press position is worked out from
    // it.
    QApplication::processEvents();
    press(transport, QPoint(transport->width() / 3, transport->height() / 2));
    release(transport, QPoint(transport->width() / 3, transport->height() / 2));
    // The tolerance is the value of one pixel, since width / 3 drops the fraction. At a width of
    // 200 the press is at 66, which stands for about 29700, well within the 451 allowed.
    EXPECT_NEAR(transport->value(), 30000, 90000 / transport->width() + 1);
    app_tests::save_screen(host.get(), QStringLiteral("kit_slider"));
}

CLAVORY_APP_TEST_MAIN()

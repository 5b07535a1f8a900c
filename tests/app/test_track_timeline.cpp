// The timeline's geometry: clip blocks placed by time in both looks, names that
// never widen a block, the play-head's place for a time at every zoom, and
// presses and drags that turn into progress and back.

#include <cmath>
#include <stdexcept>

#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app_test_support.h"
#include "components/track/audio_track.h"
#include "components/track/track_line.h"
#include "components/track/video_track.h"
#include "track/track_container/track_container.h"
#include "track/tracks/pointer.h"
#include "track/tracks/tracks_composition.h"
#include "track/tracks/tracks_list_widget.h"

using namespace clavory;

namespace {

constexpr qint64 kHour = 3'600'000;

TrackItemModel item(qint64 offset, qint64 duration, MediaType type = MediaType::Audio, QString name = "clip")
{
    return TrackItemModel(name, duration, offset, type, QStringLiteral("/media/") + name, QPixmap(8, 8));
}

// The blocks of a row laid out at `width` pixels.
QList<QRect> block_geometries(TrackLine& line, int width)
{
    line.resize(width, 30);
    line.show();
    line.layout()->activate();
    QList<QRect> blocks;
    for (int i = 0; i < line.layout()->count(); ++i)
        if (auto* block = qobject_cast<Track*>(line.layout()->itemAt(i)->widget())) blocks.append(block->geometry());
    return blocks;
}

}  // namespace

TEST(TrackLineLayout, BlocksStandAtTheirShareOfTimeInBothLooks)
{
    struct Case {
        const char* what;
        qint64 span;
        QList<TrackItemModel> items;
        int width;
    };
    QList<TrackItemModel> day;  // a clip every 15 minutes of a 24-hour day
    for (int k = 0; k < 96; ++k) day.append(item(k * kHour / 4 + 60'000, 10 * 60'000));
    QList<TrackItemModel> weeks;  // nine weeks of linear time: past what an int stretch holds
    const qint64 week = 7 * 24 * kHour;
    for (int k = 0; k < 9; ++k) weeks.append(item(k * week + kHour, 3 * 24 * kHour));
    const Case cases[] = {
        {"gaps at both ends", 60'000, {item(1'500, 10'000), item(30'000, 20'000)}, 1000},
        {"back to back from 0", 3'000, {item(0, 1'000), item(1'000, 2'000)}, 900},
        {"a day at full zoom", 24 * kHour, day, 8000},
        {"a day unzoomed", 24 * kHour, day, 1400},
        {"nine weeks", 9 * week, weeks, 4000},
    };
    for (const bool linear : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linear ? " linear" : " packed"));
            TrackLine line(c.span, c.items, linear);
            const QList<QRect> blocks = block_geometries(line, c.width);
            ASSERT_EQ(blocks.size(), c.items.size());
            for (qsizetype i = 0; i < blocks.size(); ++i) {
                const double x = c.width * static_cast<double>(c.items[i].offset) / c.span;
                const double w = c.width * static_cast<double>(c.items[i].duration) / c.span;
                EXPECT_NEAR(blocks[i].x(), x, 1.0) << "block " << i;
                EXPECT_NEAR(blocks[i].width(), w, 1.0) << "block " << i;
            }
        }
    }
}

TEST(TrackLineLayout, OverlapsLeaveNoNegativeGapAndLongNamesDoNotWidenABlock)
{
    // The second clip starts inside the first: it follows it, and the clip after
    // them both still stands at its own time.
    const QString long_name = QString(300, QLatin1Char('n'));
    TrackLine line(10'000, {item(0, 4'000), item(3'000, 2'000), item(6'000, 100, MediaType::Video, long_name)},
                   false);
    const QList<QRect> blocks = block_geometries(line, 1000);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_NEAR(blocks[1].x(), blocks[0].right() + 1, 1.0);
    EXPECT_NEAR(blocks[2].x(), 600, 1.0);
    EXPECT_NEAR(blocks[2].width(), 10, 1.0);

    // Stretch units are the milliseconds themselves up to the limit, scaled beyond.
    EXPECT_EQ(TrackLine::stretch_units(1'500, 60'000), 1'500);
    EXPECT_EQ(TrackLine::stretch_units(-5, 60'000), 0);
    EXPECT_EQ(TrackLine::stretch_units(5'000'000'000, 10'000'000'000), TrackLine::kMaxStretchTotal / 2);
}

TEST(ClipBlock, ShowsPictureAndNameByWidth)
{
    struct Case {
        int width;
        bool image, text;
        int elided_for;  // the width the name was shortened for, 0: not looked at
    };
    const Case cases[] = {{50, false, false, 0}, {51, false, true, 41}, {80, false, true, 70},
                          {100, false, true, 90}, {101, true, true, 56}, {200, true, true, 155}};
    const QString name = QStringLiteral("A007_C012_0419XY_take_three_of_the_long_scene.mov");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        clavory::VideoTrack block(name, QPixmap(35, 20), 1000, 0);
        block.show();
        block.resize(c.width, 30);
        QCoreApplication::processEvents();
        EXPECT_EQ(block.image_label()->isVisible(), c.image);
        EXPECT_EQ(block.text_label()->isVisible(), c.text);
        if (c.elided_for) {
            EXPECT_EQ(block.text_label()->text(),
                      block.text_label()->fontMetrics().elidedText(name, Qt::ElideMiddle, c.elided_for));
        }
    }
    // Names from files are plain text, never markup.
    clavory::AudioTrack markup(QStringLiteral("<b>scene</b>"), QPixmap(), 1000, 0);
    EXPECT_EQ(markup.text_label()->textFormat(), Qt::PlainText);
    EXPECT_THROW(markup.set_offset(-1), std::out_of_range);
    EXPECT_THROW(markup.set_number(0), std::out_of_range);
    EXPECT_EQ(markup.offset(), 0);
    EXPECT_EQ(markup.number(), 1);
}

TEST(ClipBlock, BlocksDrawnAtTheirWidthShowWhatFitsInPlace)
{
    // A row joins a shown area at its width: each block's first width update
    // comes with its first showing, and the name stands where a later resize
    // puts it.
    struct Case {
        int width;
        bool image;
        int text_x;      // where the name starts in the block
        int elided_for;  // the width the name was shortened for
    };
    const Case cases[] = {{64, false, 5, 54}, {100, false, 5, 90}, {187, true, 40, 142}};
    const QString name = QStringLiteral("A007_C012_0419XY_take_three_of_the_long_scene.mov");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget area;
        auto* rows = new QVBoxLayout(&area);
        rows->setContentsMargins(0, 0, 0, 0);
        area.resize(c.width, 30);
        area.show();
        QCoreApplication::processEvents();
        auto* line = new TrackLine(1000, {item(0, 1000, MediaType::Video, name)}, false, &area);
        rows->addWidget(line);
        QCoreApplication::processEvents();
        auto* block = qobject_cast<Track*>(line->layout()->itemAt(0)->widget());
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->width(), c.width);
        EXPECT_EQ(block->image_label()->isVisible(), c.image);
        EXPECT_TRUE(block->text_label()->isVisible());
        EXPECT_EQ(block->text_label()->geometry().x(), c.text_x);
        EXPECT_EQ(block->text_label()->geometry().right(), c.width - 1);
        EXPECT_EQ(block->text_label()->text(),
                  block->text_label()->fontMetrics().elidedText(name, Qt::ElideMiddle, c.elided_for));
    }
}

TEST(ClipBlock, LabelsJoinANarrowBlockInTheWindowsSpareTime)
{
    // A row too narrow for any label builds none; the loop's spare time joins
    // them, hidden, so the first zoom finds them in place. A row deleted before
    // that time comes leaves nothing behind.
    const QString name = QStringLiteral("A007_C012_0419XY.mov");
    QWidget area;
    auto* rows = new QVBoxLayout(&area);
    rows->setContentsMargins(0, 0, 0, 0);
    area.resize(40, 60);
    area.show();
    auto* line = new TrackLine(1000, {item(0, 1000, MediaType::Video, name)}, false, &area);
    rows->addWidget(line);
    delete new TrackLine(1000, {item(0, 1000, MediaType::Audio, name)}, false, &area);
    auto* block = qobject_cast<Track*>(line->layout()->itemAt(0)->widget());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text_label()->parent(), nullptr);

    QTest::qWait(50);
    EXPECT_EQ(block->image_label()->parent(), block);
    EXPECT_EQ(block->text_label()->parent(), block);
    EXPECT_FALSE(block->image_label()->isVisible());
    EXPECT_FALSE(block->text_label()->isVisible());

    area.resize(187, 60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(block->image_label()->isVisible());
    EXPECT_EQ(block->text_label()->geometry().x(), 40);
    EXPECT_EQ(block->text_label()->geometry().right(), 186);
}

TEST(ClipBlock, LabelsThatJoinDuringARenderAreDrawn)
{
    // A render sends a block its pending resize with its updates off for the
    // moment; labels that join then are drawn once the block's are back on.
    clavory::VideoTrack block(QStringLiteral("A001.mov"), QPixmap(35, 20), 1000, 0);
    block.show();
    QCoreApplication::processEvents();
    block.setAttribute(Qt::WA_UpdatesDisabled);  // as Qt does around the resize
    QResizeEvent wide(QSize(200, 30), block.size());
    block.resize(200, 30);
    QCoreApplication::sendEvent(&block, &wide);
    block.setAttribute(Qt::WA_UpdatesDisabled, false);
    ASSERT_EQ(block.text_label()->parent(), &block);
    EXPECT_TRUE(block.text_label()->updatesEnabled());
    EXPECT_TRUE(block.image_label()->updatesEnabled());

    // A block whose updates were turned off on purpose keeps its labels in step.
    clavory::VideoTrack held(QStringLiteral("A002.mov"), QPixmap(35, 20), 1000, 0);
    held.show();
    held.setUpdatesEnabled(false);
    held.resize(200, 30);
    QCoreApplication::processEvents();
    EXPECT_FALSE(held.text_label()->updatesEnabled());
    held.setUpdatesEnabled(true);
    EXPECT_TRUE(held.text_label()->updatesEnabled());
}

TEST(ClipBlock, FirstFramePictureIsCheckedBeforeUse)
{
    struct Case {
        const char* what;
        int width, height;
        size_t bytes;
        QSize expected;
    };
    const Case cases[] = {
        {"whole frame", 360, 200, 360 * 200 * 4, {35, 19}},
        {"bytes missing", 360, 200, 360 * 200 * 4 - 1, {328, 244}},
        {"no frame", 0, 0, 0, {328, 244}},
        {"size without bytes", 1920, 1080, 16, {328, 244}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaFileInfo info;
        info.imageWidth = c.width;
        info.imageHeight = c.height;
        info.imageData.assign(c.bytes, 0x40);
        EXPECT_EQ(TracksComposition::_get_video_icon(info).size(), c.expected);
    }
}

namespace {

// A rows area in a plain host of the given width, as the composition builds it.
struct Area {
    QWidget host;
    TracksListWidget* area;
    Area(int width, qint64 span)
    {
        host.resize(width, 200);
        area = new TracksListWidget(&host, span, false);
        host.show();
        area->update_size();
    }
};

}  // namespace

TEST(PlayHead, StandsAtItsTimeAndOnlyAtTheLeftWhileDisabled)
{
    struct Case {
        int width;
        qint64 span;
        double offset;
        int x;
    };
    const Case cases[] = {{600, 900, 450, 295}, {600, 900, 0, -5}, {600, 800, 10, 2},
                          {600, 900, 1800, 1195}, {600, 1, 0.5, 295}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Area a(c.width, c.span);
        a.area->set_offset(c.offset);
        EXPECT_EQ(a.area->pointer()->x(), c.x);
        EXPECT_TRUE(a.area->pointer()->is_active());
        a.area->setEnabled(false);
        EXPECT_EQ(a.area->pointer()->x(), -5);
        EXPECT_FALSE(a.area->pointer()->is_active());
    }
}

TEST(PlayHead, FollowsATwentyFourHourTimelineAtEveryZoom)
{
    const qint64 span = 24 * kHour;
    Area a(1000, span);
    for (int zoom = 0; zoom <= 100; ++zoom) {
        a.area->set_scale(TrackContainer::zoom_scale(zoom));
        const int width = static_cast<int>(std::lrint(1000 * TrackContainer::zoom_scale(zoom)));
        ASSERT_EQ(a.area->width(), width) << zoom;
        for (const qint64 at : {qint64{0}, qint64{3'661'007}, 12 * kHour, span - 40, span}) {
            a.area->set_offset(static_cast<double>(at));
            const double expected = std::max(width * static_cast<double>(at) / span - 5, -5.0);
            EXPECT_EQ(a.area->pointer()->x(), std::lrint(expected)) << "zoom " << zoom << " at " << at;
        }
    }
}

TEST(PlayHead, RefusesTimesAndFactorsThatCannotPlaceIt)
{
    Area a(600, 900);
    a.area->set_offset(300);
    EXPECT_THROW(a.area->set_offset(-1), std::invalid_argument);
    EXPECT_THROW(a.area->set_offset(std::nan("")), std::invalid_argument);
    EXPECT_EQ(a.area->offset(), 300);
    for (const double factor : {0.0, -2.0, std::nan(""), HUGE_VAL}) a.area->set_scale(factor);
    EXPECT_EQ(a.area->scale(), 1);
    a.area->set_duration(0);
    EXPECT_EQ(a.area->duration(), 1);

    // A host of no width: a press puts the play-head at 0, not at a non-number.
    Area empty(0, 900);
    QSignalSpy spy(empty.area, &TracksListWidget::offset_changed);
    QTest::mousePress(empty.area, Qt::LeftButton, {}, QPoint(0, 5));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][1].toDouble(), 0.0);
}

TEST(PlayHead, PressAndDragReportProgressThatPlacesItBack)
{
    Area a(600, 900);
    a.area->add_line({TrackItemModel("a", 400, 100, MediaType::Audio, "/m/a.wav", {}, {}, 50, 800)});
    QSignalSpy spy(a.area, &TracksListWidget::offset_changed);
    const auto last_overall = [&] { return spy.last()[1].toDouble(); };

    QTest::mousePress(a.area, Qt::RightButton, {}, QPoint(300, 5));
    EXPECT_EQ(spy.size(), 0);

    QTest::mousePress(a.area, Qt::LeftButton, {}, QPoint(150, 5));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_DOUBLE_EQ(a.area->offset(), 225);
    EXPECT_DOUBLE_EQ(last_overall(), 0.25);
    EXPECT_EQ(a.area->pointer()->x(), 145);

    struct Drag {
        int x;
        double offset;
    };
    for (const Drag& d : {Drag{200, 300}, Drag{-20, 0}, Drag{700, 900}, Drag{600, 900}}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(d.x, 5), a.area->mapToGlobal(QPointF(d.x, 5)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a.area, &move);
        EXPECT_DOUBLE_EQ(a.area->offset(), d.offset) << d.x;
        EXPECT_DOUBLE_EQ(last_overall(), d.offset / 900) << d.x;
    }
    QTest::mouseRelease(a.area, Qt::LeftButton, {}, QPoint(600, 5));
    const auto count = spy.size();
    QMouseEvent hover(QEvent::MouseMove, QPointF(100, 5), a.area->mapToGlobal(QPointF(100, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(a.area, &hover);
    EXPECT_EQ(spy.size(), count);

    // The file under the play-head: covered from the block's start, not at its end.
    struct Cover {
        double offset;
        bool covered;
        double progress;
    };
    for (const Cover& c : {Cover{300, true, 0.3125}, Cover{100, true, 0.0625}, Cover{500, false, -1},
                           Cover{99, false, -1}}) {
        a.area->set_offset(c.offset);
        const auto progress = a.area->get_files_progress().value("/m/a.wav");
        EXPECT_EQ(progress.first, c.covered) << c.offset;
        EXPECT_DOUBLE_EQ(progress.second, c.progress) << c.offset;
    }
}

TEST(PlayHead, PicturesAreKeptBetweenPaints)
{
    Area a(600, 900);
    Pointer* pointer = a.area->pointer();
    pointer->resize(10, 200);
    const QImage first = pointer->grab().toImage();
    a.area->set_offset(450);
    const QImage again = pointer->grab().toImage();
    EXPECT_EQ(first, again);
    // The active head is amber, the inactive one grey.
    EXPECT_EQ(QColor(first.pixel(5, 3)).red(), 255);
    a.area->setEnabled(false);
    EXPECT_EQ(QColor(pointer->grab().toImage().pixel(5, 3)).red(), 89);
}

CLAVORY_APP_TEST_MAIN()

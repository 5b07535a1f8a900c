// The coloured dot: its fixed square, the circle it paints, the immediate
// repaint on a new colour, and the icon of the same circle.

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <memory>

#include "app_test_support.h"
#include "components/dot.h"
#include "kit_test_host.h"

using clavory::Dot;
using clavory::DotIcon;

namespace {

const QColor background(30, 30, 30);

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Goes up while the event is being delivered, so a test can compare it before and after a call
    // without running the event loop.
    int paints = 0;

protected:
    // Runs ahead of the watched widget's own handling. Returning false lets the event go on, so
    // the widget still paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

TEST(Dot, FixedSquareOfItsDiameter)
{
    struct Row {
        const char* name;
        std::unique_ptr<Dot> dot;
        int diameter;
    };
    Row rows[] = {{"default", std::make_unique<Dot>("#FE4843"), 8},
                  {"status", std::make_unique<Dot>("#0ACC6B", 7), 7},
                  {"conflict item", std::make_unique<Dot>(QColor(255, 191, 0), 10), 10}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.dot->size(), QSize(row.diameter, row.diameter));
        // Equal limits are what keep a layout from stretching or squeezing the dot; the 200 by 100
        // holder below offers it far more room than it needs.
        EXPECT_EQ(row.dot->minimumSize(), row.dot->maximumSize());
        QWidget holder;
        auto* layout = new QHBoxLayout(&holder);
        layout->addWidget(row.dot.get());
        holder.resize(200, 100);
        holder.show();
        QApplication::processEvents();
        EXPECT_EQ(row.dot->size(), QSize(row.diameter, row.diameter));
        layout->removeWidget(row.dot.get());
        // The layout made the holder the dot's parent, while the row still owns the dot. Without
        // this the holder would delete it at the end of the round and the unique_ptr would delete
        // it again.
        row.dot->setParent(nullptr);
    }
}

TEST(Dot, PaintsAnAntialiasedCircleOverItsWholeSquare)
{
    QWidget holder;
    // The holder must fill itself, so that pixels the dot leaves alone have a known colour to
    // compare with.
    holder.setAutoFillBackground(true);
    QPalette palette = holder.palette();
    palette.setColor(QPalette::Window, background);
    holder.setPalette(palette);
    auto* dot = new Dot("#FE4843", 40, &holder);
    dot->move(10, 10);
    holder.resize(60, 60);
    const QImage image = holder.grab().toImage();
    const QColor red("#FE4843");
    // Takes coordinates inside the dot: at(20, 20) reads image pixel (30, 30). This holds at a
    // device pixel ratio of 1.
    auto at = [&](int x, int y) { return QColor(image.pixel(10 + x, 10 + y)); };
    EXPECT_EQ(at(20, 20), red);
    // touches all four edges: the edge pixels are mostly the dot's colour
    auto mostly_red = [&](const QColor& c) { return c.red() > 200 && c.green() < 110; };
    EXPECT_TRUE(mostly_red(at(20, 0))) << "top";
    EXPECT_TRUE(mostly_red(at(20, 39))) << "bottom";
    EXPECT_TRUE(mostly_red(at(0, 20))) << "left";
    EXPECT_TRUE(mostly_red(at(39, 20))) << "right";
    // corners show the parent, and the rim is blended, not hard
    EXPECT_EQ(at(0, 0), background);
    EXPECT_EQ(at(39, 39), background);
    bool blended = false;
    // Row 5 lies about 14.5 above the centre of a circle of radius 20, so the rim crosses it near
    // x = 6, well inside the left half searched here.
    for (int x = 0; x < 20 && !blended; ++x) {
        const QColor c = at(x, 5);
        blended = c != red && c != background;
    }
    EXPECT_TRUE(blended);
}

TEST(Dot, NewColourIsPaintedAtOnce)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host(120));
    auto* row = new QHBoxLayout;
    auto* file_tc = new Dot("#FFBF00", 7);
    auto* audio_tc = new Dot("#FFBF00", 7);
    row->addWidget(file_tc);
    row->addWidget(audio_tc);
    row->addWidget(new Dot("#FE4843"));
    row->addWidget(new Dot("#0ACC6B", 10));
    // The cast is unchecked and relies on the host having a QVBoxLayout.
    static_cast<QVBoxLayout*>(host->layout())->addLayout(row);
    host->show();
    // Gets the first paints done before counting starts.
    QApplication::processEvents();

    PaintCounter counter;
    file_tc->installEventFilter(&counter);
    for (const char* colour : {"#0ACC6B", "#0ACC6B"}) {  // also for an unchanged colour
        const int before = counter.paints;
        file_tc->update_color(colour);
        EXPECT_EQ(counter.paints, before + 1);  // no event loop in between
        EXPECT_EQ(file_tc->color(), QColor(colour));
    }
    app_tests::save_screen(host.get(), QStringLiteral("kit_dots"));
}

TEST(DotIcon, TransparentOutsideTheCircle)
{
    const QIcon icon = DotIcon("#0ACC6B", 12);
    const QList<QSize> sizes = icon.availableSizes();
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.front(), QSize(12, 12));
    const QImage image = icon.pixmap(12, 12).toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(11, 11)), 0);
    // Next to the centre, so fully covered and exactly the dot's colour.
    EXPECT_EQ(QColor(image.pixel(6, 6)), QColor("#0ACC6B"));
    EXPECT_EQ(DotIcon(Qt::red).availableSizes().front(), QSize(8, 8));
}

CLAVORY_APP_TEST_MAIN()

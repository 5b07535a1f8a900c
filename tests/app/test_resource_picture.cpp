// Resource pictures that controls paint: the picture when it loads, the
// control's own stand-in when it does not.

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app_test_support.h"
#include "components/resource_picture.h"

using clavory::paint_resource_picture;

TEST(ResourcePicture, PictureWhenItLoadsStandInOtherwise)
{
    QTemporaryDir folder;
    const QString green = folder.filePath(QStringLiteral("green.png"));
    // The picture is 8 by 8 and the target 20 by 20, so a green centre needs the picture to be
    // drawn into the target, not at the canvas origin.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(0, 200, 0));
    ASSERT_TRUE(picture.save(green));

    struct Row {
        const char* name;
        QString path;
        QColor centre;
        bool stand_in;
    };
    const Row rows[] = {
        {"picture scaled into the target", green, QColor(0, 200, 0), false},
        {"missing resource", QStringLiteral(":/images/no_such_picture.png"), QColor(200, 0, 0), true},
        {"missing file", folder.filePath(QStringLiteral("gone.png")), QColor(200, 0, 0), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage canvas(40, 40, QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        bool stand_in_called = false;
        QRectF stand_in_area;
        QPainter painter(&canvas);
        paint_resource_picture(painter, row.path, QRect(10, 10, 20, 20), [&](QPainter& p, const QRectF& area) {
            stand_in_called = true;
            stand_in_area = area;
            p.fillRect(area, QColor(200, 0, 0));
        });
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));  // the caller's state is kept
        // Painting ends before the pixels are read, and before the canvas, declared earlier, is
        // destroyed.
        painter.end();
        EXPECT_EQ(stand_in_called, row.stand_in);
        if (row.stand_in) {
            EXPECT_EQ(stand_in_area, QRectF(10, 10, 20, 20));
        }
        EXPECT_EQ(QColor(canvas.pixel(20, 20)), row.centre);
        EXPECT_EQ(QColor(canvas.pixel(5, 5)), QColor(Qt::black));
    }
}

CLAVORY_APP_TEST_MAIN()

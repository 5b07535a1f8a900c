// The kit's labels, separator lines and group frame: variants that style sheets
// select, the clickable label's presses, and how the lines sit in layouts.

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "app_test_support.h"
#include "components/clickable_label.h"
#include "components/group_frame.h"
#include "components/horizontal_line.h"
#include "components/label.h"
#include "components/vertical_line.h"
#include "kit_test_host.h"

using namespace clavory;

namespace {

// Checks which style sheet rules reach the kit's labels, lines and group frame, what a press on
// the clickable label does, and how thin the lines stay in a layout. The colour tests put a sheet
// on a parent, add the widgets through its layout so that they inherit the sheet, and read the
// outcome through this helper. The press test uses a counting parent to see whether a press gets
// past the label.
QColor text_colour(QWidget* widget)
{
    // Qt may put off applying a sheet until a widget is first shown. Polishing now makes the
    // palette carry the sheet's colour even though the test never shows the widget.
    widget->ensurePolished();
    return widget->palette().color(QPalette::WindowText);
}

// A panel that derives from the group frame, as the media views do.
class DerivedPanel : public GroupFrame {
    Q_OBJECT
};

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    // Qt passes a mouse press that a child ignores on to its parent, so this stays 0 as long as
    // the label accepts its presses.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

TEST(Label, VariantIsSetOnlyWhenGivenAndSelectedByType)
{
    // The optional keeps two cases apart: nullopt builds a label without the property, while an
    // empty string must still set it, to an empty value.
    struct Row {
        const char* name;
        std::optional<QString> style;
        QColor colour;  // from the sheet below
    };
    const Row rows[] = {
        {"no variant", std::nullopt, QColor(10, 10, 10)},
        {"subTitle", QStringLiteral("subTitle"), QColor(200, 0, 0)},
        {"empty variant still set", QString(), QColor(10, 10, 10)},
        {"other variant", QStringLiteral("content"), QColor(10, 10, 10)},
    };
    QWidget parent;
    // A sheet writes the namespace separator as two dashes. The subTitle rule on Label is more
    // specific than the plain QLabel rule, so its red wins, while the last rule sets only the
    // weight and leaves the colour alone.
    parent.setStyleSheet(QStringLiteral("QLabel { color: rgb(10, 10, 10); }"
                                        "clavory--Label[style=\"subTitle\"] { color: rgb(200, 0, 0); }"
                                        "QLabel[style=\"subTitle\"] { font-weight: bold; }"));
    auto* layout = new QVBoxLayout(&parent);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* label = row.style ? new Label(QStringLiteral("Audio Timecode"), *row.style) : new Label;
        EXPECT_EQ(label->parent(), nullptr);
        // The layout already belongs to the parent, so adding a label also makes it the parent's
        // child: it inherits the sheet from here on and is deleted with the parent.
        layout->addWidget(label);
        EXPECT_EQ(label->property("style").isValid(), row.style.has_value());
        EXPECT_EQ(text_colour(label), row.colour);
        if (row.style) {
            EXPECT_EQ(label->property("style").toString(), *row.style);
        }
    }
    // the same attribute selector on the base type matches too
    EXPECT_TRUE(layout->itemAt(1)->widget()->font().bold());
    EXPECT_FALSE(layout->itemAt(3)->widget()->font().bold());
    EXPECT_TRUE(static_cast<QLabel*>(layout->itemAt(0)->widget())->text().isEmpty());
}

TEST(Label, VariantsInTheGallery)
{
    std::unique_ptr<QWidget> host(app_tests::make_kit_host());
    for (const char* style : {"dialogTitle", "subTitle", "field", "content", "weak", "tip"})
        host->layout()->addWidget(new Label(QString::fromLatin1(style) + QStringLiteral(" label"), QString::fromLatin1(style)));
    host->layout()->addWidget(new HorizontalLine);
    host->layout()->addWidget(new Label(QStringLiteral("plain label")));
    host->show();
    app_tests::save_screen(host.get(), QStringLiteral("kit_labels"));
}

TEST(ClickableLabel, EveryPressIsOneClickAndStaysHere)
{
    PressCounter parent;
    auto* label = new ClickableLabel(&parent);
    label->setText(QStringLiteral("banner"));
    label->resize(200, 40);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicked(label, &ClickableLabel::clicked);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        const int before = clicked.count();
        // The label is 200 by 40, so this point lies inside its far corner, and the whole area has
        // to react, not just the letters.
        QTest::mousePress(label, button, {}, QPoint(190, 35));  // beyond the text
        QTest::mouseRelease(label, button, {}, QPoint(190, 35));
        EXPECT_EQ(clicked.count(), before + 1);
    }
    EXPECT_EQ(parent.presses, 0);

    // A double click as the window system delivers it counts as two clicks.
    parent.resize(220, 60);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const int before = clicked.count();
    // Sent to the window, the second press arrives as a double click event, which QWidget by
    // default hands to mousePressEvent. The position must be in the window's coordinates, hence
    // the mapping.
    QTest::mouseDClick(parent.windowHandle(), Qt::LeftButton, {}, label->mapTo(&parent, QPoint(10, 10)));
    EXPECT_EQ(clicked.count(), before + 2);
    EXPECT_EQ(parent.presses, 0);
}

TEST(Lines, TypeSelectorsAndLayoutBehaviour)
{
    QWidget parent;
    // A type selector also matches derived classes, so the lines and the group match the QFrame
    // rule too. The rules are equally specific and the later one wins, which is why QFrame has to
    // stand first.
    parent.setStyleSheet(QStringLiteral("QFrame { color: rgb(1, 1, 1); }"
                                        "clavory--HorizontalLine { color: rgb(200, 0, 0); }"
                                        "clavory--VerticalLine { color: rgb(0, 200, 0); }"
                                        "clavory--GroupFrame { color: rgb(0, 0, 200); }"));
    auto* column = new QVBoxLayout(&parent);
    auto* horizontal = new HorizontalLine;
    auto* plain = new QFrame;
    auto* group = new GroupFrame;
    // No rule names this class, so it must get its blue through the GroupFrame selector.
    auto* derived = new DerivedPanel;
    EXPECT_EQ(horizontal->parent(), nullptr);
    column->addWidget(horizontal);
    column->addWidget(plain);
    column->addWidget(group);
    column->addWidget(derived);
    auto* row = new QHBoxLayout;
    auto* vertical = new VerticalLine;
    // The empty widget gives the row something other than the line to take up the spare width.
    row->addWidget(new QWidget);
    row->addWidget(vertical);
    column->addLayout(row);

    EXPECT_EQ(horizontal->frameShape(), QFrame::HLine);
    EXPECT_EQ(vertical->frameShape(), QFrame::VLine);
    EXPECT_EQ(horizontal->frameShadow(), QFrame::Plain);
    EXPECT_EQ(group->frameShape(), QFrame::NoFrame);

    struct Row {
        const char* name;
        QWidget* widget;
        QColor colour;
    };
    for (const Row& r : {Row{"horizontal", horizontal, QColor(200, 0, 0)}, Row{"vertical", vertical, QColor(0, 200, 0)},
                         Row{"plain frame", plain, QColor(1, 1, 1)}, Row{"group", group, QColor(0, 0, 200)},
                         Row{"derived panel", derived, QColor(0, 0, 200)}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(text_colour(r.widget), r.colour);
    }

    parent.resize(300, 400);
    parent.show();
    QApplication::processEvents();
    const int margin_width = column->contentsMargins().left() + column->contentsMargins().right();
    // The line must fill the 300 pixels of the parent less the left and right margins.
    EXPECT_EQ(horizontal->width(), 300 - margin_width);
    EXPECT_LE(horizontal->height(), 3);
    EXPECT_LE(vertical->width(), 3);
    EXPECT_GT(vertical->height(), 3 * horizontal->height());
}

CLAVORY_APP_TEST_MAIN()

#include "test_labels_and_lines.moc"

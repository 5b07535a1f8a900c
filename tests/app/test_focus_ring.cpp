// The focus ring in windows of its own: beside a splitter's handle it never
// becomes a pane of the splitter, and it outlives the controls and windows it
// marked without pointing at any of them once they are gone.

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "app_test_support.h"
#include "components/focus_ring.h"

using clavory::FocusRing;

namespace {

constexpr int kReach = FocusRing::Gap + FocusRing::Width;

// Shows the window and makes it the active one, with no control focused yet:
// activating gives the focus to the window's first control, which the first
// Tab is meant to do here.
void show_active(QWidget* window)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    if (QWidget* focus = window->focusWidget()) focus->clearFocus();
    QApplication::processEvents();
}

// One Tab, to the control that has the focus or else to the window.
void tab(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Tab);
    QApplication::processEvents();
}

// Counts the widgets that become children of the watched widget.
class ChildrenAdded : public QObject {
public:
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) count += static_cast<QChildEvent*>(event)->child()->isWidgetType();
        return false;
    }
};

// The rings of the window, wherever they stand in it.
QList<FocusRing*> rings_in(QWidget* window) { return window->findChildren<FocusRing*>(); }

// A window holding a horizontal splitter of two panes: a list that is a pane
// itself on the left, and on the right a pane without margins whose button and
// field stand at its left edge, against the handle, with room round them
// everywhere else. The list comes first in the focus chain, so the first Tab
// makes the ring for a control whose parent is the splitter.
class FocusRingInSplitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        FocusRing::install();
        window = std::make_unique<QWidget>();
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(12, 12, 12, 12);
        splitter = new QSplitter(Qt::Horizontal);
        splitter->setHandleWidth(10);
        splitter->setChildrenCollapsible(false);
        outer->addWidget(splitter);

        list = new QListView;
        splitter->addWidget(list);

        pane = new QWidget;
        auto* rows = new QVBoxLayout(pane);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->addStretch();
        button = new QPushButton(QStringLiteral("Apply"));
        field = new QLineEdit;
        field->setMaximumWidth(120);
        for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(field)}) {
            auto* row = new QHBoxLayout;
            row->addWidget(control);
            row->addStretch();
            rows->addLayout(row);
        }
        rows->addStretch();
        splitter->addWidget(pane);

        window->resize(624, 264);
        splitter->setSizes({354, 236});
        show_active(window.get());
        splitter->installEventFilter(&adopted);
    }

    ChildrenAdded adopted;  // by the splitter once shown
    std::unique_ptr<QWidget> window;
    QSplitter* splitter = nullptr;
    QListView* list = nullptr;
    QWidget* pane = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
};

// Tab goes round the list, the button, the field and back to the list: the
// splitter keeps its two panes at their sizes, and the one ring stands round
// the focused control, in the window above the splitter for the list, in the
// pane (which clips it at the handle) for the controls inside it.
TEST_F(FocusRingInSplitter, TabRoundThePanesLeavesTheSplitterAsItWas)
{
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    ASSERT_EQ(splitter->widget(1), pane);
    // The button and the field touch the pane's edge beside the handle.
    ASSERT_EQ(button->mapTo(pane, QPoint(0, 0)).x(), 0);
    ASSERT_EQ(field->mapTo(pane, QPoint(0, 0)).x(), 0);

    struct Step {
        const char* name;
        QWidget* control;
        QWidget* home;  // the ring's parent
    };
    const Step steps[] = {
        {"the list, the first control", list, window.get()},
        {"the button", button, pane},
        {"the field", field, pane},
        {"the list again, from the pane", list, window.get()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        tab(window.get());
        ASSERT_EQ(QApplication::focusWidget(), step.control);
        EXPECT_EQ(adopted.count, 0) << "the splitter took a new child, which it makes a pane";
        EXPECT_EQ(splitter->count(), 2);
        EXPECT_EQ(splitter->sizes(), sizes);
        EXPECT_EQ(splitter->widget(0), list);
        EXPECT_EQ(splitter->widget(1), pane);

        EXPECT_EQ(FocusRing::marked(), step.control);
        const QList<FocusRing*> rings = rings_in(window.get());
        ASSERT_EQ(rings.size(), 1);
        FocusRing* ring = rings.first();
        EXPECT_NE(ring->parentWidget(), splitter);
        EXPECT_EQ(ring->parentWidget(), step.home);
        EXPECT_TRUE(ring->parentWidget()->isAncestorOf(step.control));
        EXPECT_TRUE(ring->isVisible());
        const QRect around(step.control->mapTo(ring->parentWidget(), QPoint(0, 0)), step.control->size());
        EXPECT_EQ(ring->geometry(), around.adjusted(-kReach, -kReach, kReach, kReach));
    }
}

// Two windows, each with a field and a button; the first also holds a box
// without margins round a field, so that the field's ring stands in the window.
struct TwoWindows {
    TwoWindows()
    {
        FocusRing::install();
        first = make_window();
        box = new QWidget;
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(0, 0, 0, 0);
        boxed = new QLineEdit;
        inside->addWidget(boxed);
        first->layout()->addWidget(box);
        second = make_window();
        show_active(second);
        show_active(first);
    }
    ~TwoWindows()
    {
        delete first;
        delete second;
        QApplication::processEvents();
    }

    static QWidget* make_window()
    {
        auto* window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QPushButton(QStringLiteral("Apply")));
        window->resize(300, 160);
        return window;
    }

    QPointer<QWidget> first;
    QPointer<QWidget> second;
    QPointer<QWidget> box;
    QPointer<QLineEdit> boxed;
};

// Tabs in the control's window until the control has the focus.
void tab_to(QWidget* control)
{
    for (int i = 0; i < 8 && QApplication::focusWidget() != control; ++i) tab(control->window());
    ASSERT_EQ(QApplication::focusWidget(), control);
}

// The marked control deleted: nothing is marked, and the ring marks the next
// control Tab reaches.
TEST(FocusRingLifetime, NothingIsMarkedOnceTheMarkedControlIsDeleted)
{
    TwoWindows windows;
    QPushButton* button = windows.first->findChild<QPushButton*>();
    tab_to(button);
    EXPECT_EQ(FocusRing::marked(), button);

    delete button;
    QApplication::processEvents();
    EXPECT_EQ(FocusRing::marked(), nullptr);

    tab_to(windows.boxed);
    EXPECT_EQ(FocusRing::marked(), windows.boxed.data());
}

// A marked control's box moved into the second window: the ring marks the
// control there when Tab reaches it, and once both windows are gone, in either
// order, nothing is marked.
TEST(FocusRingLifetime, FollowsAControlIntoAnotherWindowAndEndsWithTheWindows)
{
    for (const bool first_goes_first : {true, false}) {
        SCOPED_TRACE(first_goes_first ? "the first window deleted first" : "the second window deleted first");
        TwoWindows windows;
        tab_to(windows.boxed);
        ASSERT_EQ(FocusRing::marked(), windows.boxed.data());
        ASSERT_EQ(rings_in(windows.first).size(), 1);

        windows.box->setParent(windows.second);
        windows.second->layout()->addWidget(windows.box);
        windows.box->show();
        QApplication::processEvents();
        QWidget* marked = FocusRing::marked();
        EXPECT_TRUE(!marked || marked == QApplication::focusWidget()) << "marks a control without the focus";

        show_active(windows.second);
        tab_to(windows.boxed);
        EXPECT_EQ(FocusRing::marked(), windows.boxed.data());
        EXPECT_EQ(rings_in(windows.second).size(), 1);
        EXPECT_EQ(rings_in(windows.first).size(), 0);

        QPointer<QWidget>& goes_first = first_goes_first ? windows.first : windows.second;
        QPointer<QWidget>& goes_last = first_goes_first ? windows.second : windows.first;
        delete goes_first.data();
        QApplication::processEvents();
        EXPECT_EQ(FocusRing::marked(), first_goes_first ? windows.boxed.data() : nullptr);
        delete goes_last.data();
        QApplication::processEvents();
        EXPECT_EQ(FocusRing::marked(), nullptr);
        EXPECT_TRUE(!windows.box && !windows.boxed);
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()

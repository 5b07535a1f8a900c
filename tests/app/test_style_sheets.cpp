// The seven shared style sheets: beside the executable where the program looks,
// readable through the foundation's reader, parsed by Qt without complaint, naming
// only pictures that exist, and giving the button variants their look.

#include "app_test_support.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/utils/style_sheet.h"
#include "resources.h"

namespace {

// Checks each listed sheet as text and as a live Qt style, then draws sample widgets for viewing.
// The first two tests loop over this list, so a new sheet has to be added here to be covered; the
// sampler names its sheets itself. Text is read directly with file_text or through
// clavory::read_style_sheet, and the two must agree. Parse errors reach the test only as Qt
// messages, so collect is installed as message handler around the rendering and leaves what it
// hears in the list behind warnings(). The sampler asserts nothing itself and hands its two
// widgets to save_screen.
const char* const kSheets[] = {"style.qss", "list.qss", "grid.qss", "loading.qss",
                               "menu.qss", "offset.qss", "player.qss"};

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to the caller. The first test therefore checks for text before it compares copies, as
// two missing files would be equal.
QString file_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// A Qt message handler is a plain function without captures, so collect and the test share this
// one static list. It outlives each test and has to be cleared before every use.
QStringList& warnings()
{
    static QStringList list;
    return list;
}

// Keeps warnings and anything graver and drops debug and info messages. Nothing is passed on to
// the previous handler, so messages stay unprinted while this one is installed.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) warnings() << message;
}

class StyleSheets : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, not before each one.
    static void SetUpTestSuite() { clavory::register_resources(); }
};

TEST_F(StyleSheets, LieBesideTheExecutableAndReadThroughTheReader)
{
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* name : kSheets) {
        SCOPED_TRACE(name);
        const QString beside = file_text(bin + "/resource/qss/" + name);
        EXPECT_FALSE(beside.trimmed().isEmpty());
        // Where a deployed build outside Windows looks.
        EXPECT_EQ(file_text(bin + "/../Resources/qss/" + name), beside);
        EXPECT_EQ(clavory::read_style_sheet(QString::fromLatin1(name)), beside);
    }
}

TEST_F(StyleSheets, ParseAndNameOnlyPicturesThatExist)
{
    // Captures what stands between the parentheses: url(:/images/a.png) gives :/images/a.png.
    // Quotes would stay in the capture and fail the prefix check below, so the sheets have to
    // write their paths bare.
    static const QRegularExpression url(R"(url\(([^)]*)\))");
    // Qt style sheets write the :: of a C++ class name as two hyphens, so a selector such as
    // clavory--Slider gives the capture clavory. A rule with another namespace would match no
    // widget of the kit, and Qt would not complain.
    static const QRegularExpression namespaced(R"(([A-Za-z0-9_]+)--[A-Za-z])");
    for (const char* name : kSheets) {
        SCOPED_TRACE(name);
        const QString sheet = clavory::read_style_sheet(QString::fromLatin1(name));
        // Stops here because an empty sheet would pass all the checks below without testing
        // anything.
        ASSERT_FALSE(sheet.isEmpty());

        for (auto match = url.globalMatch(sheet); match.hasNext();) {
            const QString path = match.next().captured(1).trimmed();
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(path.startsWith(":/images/"));
            // Reading the picture, not just looking for the path, also catches a file that exists
            // but cannot be decoded: read() gives a null image in both cases.
            EXPECT_FALSE(QImageReader(path).read().isNull());
        }
        for (auto match = namespaced.globalMatch(sheet); match.hasNext();)
            EXPECT_EQ(match.next().captured(1), "clavory");

        // A sheet Qt cannot parse is reported once the widgets are polished.
        warnings().clear();
        // The handler is set for the whole process, so the previous one is kept and put back once
        // the sheet has been rendered. No assertion between the two may leave the function, or
        // later tests would run with collect still installed.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* label = new QLabel("00:00:00:000");
        label->setObjectName("timecode");
        layout->addWidget(label);
        auto* button = new QPushButton("Set");
        // Selectors can match on this dynamic property. It is set before the widget is polished
        // because Qt does not evaluate a sheet again when a property changes later.
        button->setProperty("style", "primary");
        layout->addWidget(button);
        layout->addWidget(new QCheckBox("Seconds"));
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QProgressBar);
        layout->addWidget(new QSlider(Qt::Horizontal));
        host.setStyleSheet(sheet);
        // The host is never shown; the grab that follows makes it lay out, polish and paint its
        // children.
        host.resize(300, 300);
        (void)host.grab();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
    }
}

// Button variants of the main sheet, by a pixel inside each button's ground.
TEST_F(StyleSheets, ButtonVariantsOfTheMainSheet)
{
    const struct {
        const char* style;
        QRgb ground;
    } cases[] = {{"primary", qRgb(0xFF, 0xBF, 0x00)}, {"secondary", qRgb(0x40, 0x40, 0x40)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QWidget host;
        host.setStyleSheet(clavory::read_style_sheet("style.qss"));
        // No text, so that no glyph can cover the pixel sampled in the middle.
        auto* button = new QPushButton(QString(), &host);
        button->setProperty("style", c.style);
        // The button covers the whole host, so the same coordinates serve for both in the picture:
        // (60, 20) is the button's centre and (0, 0) its corner.
        button->setGeometry(0, 0, 120, 40);
        host.resize(120, 40);
        const QImage shot = host.grab().toImage();
        // The mask drops the alpha byte, which qRgb sets to 0xFF, and leaves the colour alone:
        // 0xFFFFBF00 becomes 0xFFBF00.
        EXPECT_EQ(shot.pixel(60, 20) & 0xFFFFFF, c.ground & 0xFFFFFF);
        // Rounded: the corner shows the host, not the button's ground.
        EXPECT_NE(shot.pixel(0, 0) & 0xFFFFFF, c.ground & 0xFFFFFF);
    }
}

// How the shared sheets dress the plain Qt widgets they style, for the gallery.
TEST_F(StyleSheets, Sampler)
{
    QWidget window;
    window.setObjectName("sampler");
    // The rule is tied to the object name, so the dark ground goes to the window and is not
    // repeated on every child widget.
    window.setStyleSheet(clavory::read_style_sheet("style.qss") + "QWidget#sampler { background: #141414; }");
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);

    int row = 0;
    // Captures row by reference, so a button lands in whichever row is current at the call. The
    // grid's window takes ownership; the returned pointer is for further settings. A null style
    // leaves the property unset.
    const auto add_button = [&](const char* text, const char* style, int column) {
        auto* button = new QPushButton(QString::fromUtf8(text));
        if (style) button->setProperty("style", style);
        grid->addWidget(button, row, column);
        return button;
    };
    add_button("Done", "primary", 0);
    add_button("Reset to defaults", "secondary", 1);
    add_button("Confirm", "textOnly", 2);
    add_button("", "help", 3);
    add_button("Smart Sync", "smartSync", 4);
    ++row;
    add_button("A1", "track", 0);
    add_button("M", "track", 1)->setCheckable(true);
    auto* solo = add_button("S", "track", 2);
    // Has to come before setChecked, which does nothing on a button that is not checkable.
    solo->setCheckable(true);
    solo->setChecked(true);
    add_button("", "eye", 3)->setCheckable(true);
    auto* hidden = add_button("", "eye", 4);
    hidden->setCheckable(true);
    hidden->setChecked(true);
    ++row;
    auto* on = new QCheckBox("Read Audio Timecode on Import");
    on->setChecked(true);
    grid->addWidget(on, row, 0, 1, 2);
    grid->addWidget(new QCheckBox("Sync group automation"), row, 2, 1, 2);
    auto* radio = new QRadioButton("Encountered Issues");
    radio->setChecked(true);
    grid->addWidget(radio, row, 4);
    ++row;
    auto* edit = new QLineEdit("Orvane XML 1");
    grid->addWidget(edit, row, 0, 1, 2);
    auto* spin = new QSpinBox;
    spin->setValue(24);
    grid->addWidget(spin, row, 2);
    auto* bar = new QProgressBar;
    bar->setValue(60);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    grid->addWidget(bar, row, 3);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    grid->addWidget(slider, row, 4);
    ++row;

    // The media panel's import box under its list sheet, and the player's labels.
    auto* list_panel = new QWidget;
    // Set on the panel and not on the window, so these rules reach only its own children. The
    // window's sheet still applies there, and the panel's wins where the two conflict.
    list_panel->setStyleSheet(clavory::read_style_sheet("list.qss"));
    auto* list_layout = new QHBoxLayout(list_panel);
    auto* box = new QWidget;
    box->setObjectName("import-box");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedSize(211, 122);
    auto* box_layout = new QVBoxLayout(box);
    auto* icon_row = new QHBoxLayout;
    icon_row->addStretch(1);
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(":/images/page_material_input_n.png"));
    icon_row->addWidget(icon);
    auto* word = new QLabel("Import");
    word->setObjectName("import");
    icon_row->addWidget(word);
    icon_row->addStretch(1);
    box_layout->addLayout(icon_row);
    auto* tips = new QLabel(QString::fromUtf8("Drop your files here\xEF\xBC\x8Csupports video and audio file import"));
    tips->setObjectName("tips");
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignCenter);
    box_layout->addWidget(tips);
    list_layout->addWidget(box);
    auto* info = new QVBoxLayout;
    // The first of each pair becomes the label's object name, by which a sheet can select it; the
    // second is just sample text.
    for (const auto& [name, text] : {std::pair{"filename", "A001_C003_0412.mov"}, std::pair{"desc", "01:02:03:04"},
                                     std::pair{"size", "1.2 GB  00:04:12  2026-12-19"}}) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        info->addWidget(label);
    }
    list_layout->addLayout(info);
    grid->addWidget(list_panel, row, 0, 1, 3);

    auto* player = new QWidget;
    player->setStyleSheet(clavory::read_style_sheet("player.qss"));
    auto* player_layout = new QVBoxLayout(player);
    auto* timecode = new QLabel("01:02:03:004");
    timecode->setObjectName("timecode");
    timecode->setAlignment(Qt::AlignCenter);
    player_layout->addWidget(timecode);
    auto* time = new QLabel("00:42 / 04:12");
    time->setObjectName("time");
    time->setAlignment(Qt::AlignCenter);
    player_layout->addWidget(time);
    grid->addWidget(player, row, 3, 1, 2);
    ++row;

    // The import progress dialog's panel under its loading sheet.
    auto* loading = new QWidget;
    loading->setStyleSheet(clavory::read_style_sheet("loading.qss"));
    auto* loading_layout = new QVBoxLayout(loading);
    auto* frame = new QFrame;
    frame->setObjectName("rootFrame");
    auto* frame_layout = new QVBoxLayout(frame);
    auto* title = new QLabel("Analyzing media");
    title->setObjectName("title");
    frame_layout->addWidget(title, 0, Qt::AlignCenter);
    auto* progress = new QProgressBar;
    // Seven of twelve fills about 58 percent of the bar. The counter's text further down is
    // written by hand, so it has to be changed together with these numbers.
    progress->setRange(0, 12);
    progress->setValue(7);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    frame_layout->addSpacing(20);
    frame_layout->addWidget(progress);
    frame_layout->addSpacing(20);
    auto* bottom = new QHBoxLayout;
    auto* counter = new QLabel("7 / 12 files analyzed");
    counter->setObjectName("detailLabel");
    bottom->addWidget(counter);
    bottom->addStretch(1);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    bottom->addWidget(cancel);
    frame_layout->addLayout(bottom);
    loading_layout->addWidget(frame);
    // Spans three columns, and the offset form beside it takes the other two, which fills the five
    // columns set by the button rows.
    grid->addWidget(loading, row, 0, 1, 3);

    // The offset dialog's form under its sheet.
    auto* offset = new QWidget;
    offset->setStyleSheet(clavory::read_style_sheet("offset.qss"));
    auto* offset_layout = new QGridLayout(offset);
    auto* offset_title = new QLabel("Set Offset");
    offset_title->setObjectName("title");
    offset_layout->addWidget(offset_title, 0, 0, 1, 2, Qt::AlignCenter);
    auto* divider = new QFrame;
    divider->setObjectName("divider");
    divider->setFrameShape(QFrame::HLine);
    offset_layout->addWidget(divider, 1, 0, 1, 2);
    auto* seconds = new QCheckBox("Seconds");
    seconds->setObjectName("menu-item-title");
    seconds->setChecked(true);
    offset_layout->addWidget(seconds, 2, 0);
    auto* seconds_box = new QDoubleSpinBox;
    seconds_box->setValue(1.5);
    offset_layout->addWidget(seconds_box, 2, 1);
    auto* set = new QPushButton("Set");
    set->setProperty("style", "primary");
    offset_layout->addWidget(set, 3, 1);
    grid->addWidget(offset, row, 3, 1, 2);

    window.resize(900, 520);
    app_tests::save_screen(&window, "style_sheets_sampler");

    // The context menu under its sheet.
    QMenu menu;
    menu.setStyleSheet(clavory::read_style_sheet("menu.qss"));
    menu.addAction("Import Files");
    menu.addAction("Show Info");
    menu.addSeparator();
    menu.addMenu("Set Sync Source")->addAction("File Timecode");
    // Index 1 is "Show Info", as actions() counts in the order of adding. Making it active shows
    // the highlighted look without a pointer over the menu.
    menu.setActiveAction(menu.actions().at(1));
    // The menu is not opened with popup or exec, which would size it, so it is fitted to its
    // entries here before the picture is taken.
    menu.adjustSize();
    app_tests::save_screen(&menu, "style_sheets_menu");
}

}  // namespace

CLAVORY_APP_TEST_MAIN()

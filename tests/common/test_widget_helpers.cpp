// The export file-name validator and the widget extension.

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common_test_support.h"
#include "common/validator.h"
#include "common/widget_extension.h"

using namespace clavory;

namespace {

// The explicit length of 1 keeps U+0000 as a one-character string instead of ending it, and a code
// above 0xFFFF such as 0x1F600 becomes two QChars, a surrogate pair.
QString from_code_point(char32_t code) { return QString::fromUcs4(&code, 1); }

// Runs a fresh validator with the cursor at the end of the text. The text is taken by value
// because validate works on a non-const reference, and the copy made beforehand shows whether it
// was touched.
QValidator::State check(QString text)
{
    SpcicalCharacterValidator validator;
    int pos = static_cast<int>(text.size());
    const QString before = text;
    const QValidator::State state = validator.validate(text, pos);
    // The validator may only judge, not repair: QValidator lets validate rewrite the text or move
    // the cursor, so each call of this helper also checks that neither happened.
    EXPECT_EQ(text, before);
    EXPECT_EQ(pos, before.size());
    return state;
}

// Letters 7 pixels wide; space, full stop and line break as each test says.
auto measure_with(int space, int full_stop)
{
    // Captured by value, so the returned function stays usable after measure_with has returned.
    return [space, full_stop](const QString& c) {
        if (c == " ") return space;
        if (c == ".") return full_stop;
        if (c == "\n") return 0;
        return 7;
    };
}

}  // namespace

// The rows sit on both sides of each edge, so a range that is off by one fails: 0x1F2FF passes and
// 0x1F300 is refused, 0x1FAFF is refused and 0x1FB00 passes. Single refused points such as 0x2B50
// have an accepted neighbour as well.
TEST(FileNameValidator, CodePointBoundaries)
{
    struct Row {
        char32_t code;
        bool refused;
    };
    const Row rows[] = {
        {0x1F2FF, false}, {0x1F300, true},  {0x1F5FF, true},  {0x1F600, true},  {0x1F64F, true},
        {0x1F650, false}, {0x1F67F, false}, {0x1F680, true},  {0x1FAFF, true},  {0x1FB00, false},
        {0x25FF, false},  {0x2600, true},   {0x27BF, true},   {0x27C0, false},  {0x2B4F, false},
        {0x2B50, true},   {0x2B51, false},  {0x2B55, false},  {0x203B, false},  {0x203C, true},
        {0x2049, true},   {0x2122, true},   {0x2121, false},  {0x00A9, false},  {0x00AE, false},
        {0xFE0F, false},  {0x200D, false},  {0x0001, true},   {'\\', true},     {'/', true},
        {':', true},      {'*', true},      {'?', true},      {'"', true},      {'<', true},
        {'>', true},      {'|', true},      {'-', false},     {'_', false},
        // Control characters name no file either.
        {0x0000, true},   {0x0009, true},   {0x000A, true},   {0x001F, true},   {0x0020, false},
        {0x007E, false},  {0x007F, true},   {0x0080, false},
    };
    for (const Row& row : rows) {
        // Names the failing row by its code in hexadecimal, since many of these characters would
        // not print legibly.
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(row.code));
        const QString code = from_code_point(row.code);
        const auto expected = row.refused ? QValidator::Invalid : QValidator::Acceptable;
        EXPECT_EQ(check(code), expected);
        EXPECT_EQ(check("Day 1 " + code + " take"), expected);  // anywhere in the text
    }
    // An empty name is acceptable to the validator, so it is not what stops a blank field.
    EXPECT_EQ(check(""), QValidator::Acceptable);
    EXPECT_EQ(check(QString::fromUtf8("\xE7\xAC\xAC\xE4\xB8\x80\xE5\xA4\xA9 A001_C002-v2.1")), QValidator::Acceptable);
    // A high surrogate without its low half must not swallow the next unit as its partner, or the
    // colon would slip through.
    EXPECT_EQ(check(QString(QChar(0xD83D)) + ":"), QValidator::Invalid);  // a lone surrogate hides nothing
}

// Intermediate makes a QLineEdit keep the text while hasAcceptableInput stays false; Invalid makes
// it drop the edit. The row "..:" shows that a refused character outweighs the dots-only case, and
// " ." that one space is enough to leave that case.
TEST(FileNameValidator, ANameMadeOnlyOfDotsCanBeTypedOnButIsNotAcceptable)
{
    // Only dots name no file of their own ("." gives "..aaf"), but they begin
    // names such as ".take 1"; dots among other characters are fine.
    const struct {
        const char* text;
        QValidator::State state;
    } rows[] = {
        {".", QValidator::Intermediate},        {"..", QValidator::Intermediate},
        {"...", QValidator::Intermediate},      {"....", QValidator::Intermediate},
        {".take 1", QValidator::Acceptable},    {"take.1", QValidator::Acceptable},
        {"a.", QValidator::Acceptable},         {"Day 1 . take", QValidator::Acceptable},
        {".a", QValidator::Acceptable},         {"A001.v2", QValidator::Acceptable},
        {" .", QValidator::Acceptable},         {"..:", QValidator::Invalid},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(check(QString::fromUtf8(row.text)), row.state);
    }

    // Typed key by key from an empty field, the name keeps its first dot.
    common_tests::test_app();
    QLineEdit edit;
    // setValidator does not take ownership; the edit passed as parent is what deletes the
    // validator.
    edit.setValidator(new SpcicalCharacterValidator(&edit));
    // The first key leaves the field holding just ".", so an Invalid result there would lose the
    // dot and end with "take 1".
    QTest::keyClicks(&edit, QStringLiteral(".take 1"));
    EXPECT_EQ(edit.text(), ".take 1");
    EXPECT_TRUE(edit.hasAcceptableInput());
}

TEST(FileNameValidator, LineEditRefusesTypedSpecialCharacters)
{
    common_tests::test_app();
    QLineEdit edit;
    edit.setValidator(new SpcicalCharacterValidator(&edit));
    // Each insert is validated as the whole resulting text, and a refused one leaves the field as
    // it was: "take", then "take:" refused, then the emoji refused, then "take_01".
    edit.insert("take");
    edit.insert(":");
    edit.insert(from_code_point(0x1F600));
    edit.insert("_01");
    EXPECT_EQ(edit.text(), "take_01");
    // A dot typed over the whole name stays, as the start of a new one, but
    // is no name the field accepts.
    edit.selectAll();
    edit.insert(".");
    EXPECT_EQ(edit.text(), ".");
    EXPECT_FALSE(edit.hasAcceptableInput());
}

// Walks one button through disabling, disabling again and enabling, then enables it once more
// while it carries a foreign effect.
TEST(SetEnable, DimsDisabledWidgetsAndClearsEffects)
{
    common_tests::test_app();
    QPushButton button;
    WidgetExtension::set_enable(&button, false);
    EXPECT_FALSE(button.isEnabled());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.3);

    // QPointer turns null when the effect is deleted. Comparing addresses would prove less, as the
    // new effect could be placed in the freed memory.
    QPointer<QGraphicsEffect> first = effect;
    WidgetExtension::set_enable(&button, false);
    EXPECT_NE(button.graphicsEffect(), nullptr);
    EXPECT_TRUE(first.isNull());  // replaced by a fresh one

    WidgetExtension::set_enable(&button, true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.graphicsEffect(), nullptr);

    // The button is already enabled here, so the effect must be cleared even when the enabled
    // state does not change.
    button.setGraphicsEffect(new QGraphicsOpacityEffect);  // someone else's effect goes too
    WidgetExtension::set_enable(&button, true);
    EXPECT_EQ(button.graphicsEffect(), nullptr);
}

// Widths are faked so that each expected break can be worked out by hand. Spaces 0 wide are kept
// as they are, while spaces 1 wide can be turned into the break.
TEST(WrapLine, Table)
{
    struct Row {
        const char* name;
        const char* text;
        int max;
        int space;
        int full_stop;
        const char* wrapped;
    };
    // At 21, three letters of 7 fit exactly, so the limit is inclusive and "abcdefghij" breaks
    // after every third. In "ab\ncd" at 14 the old break does not reset the running width: c would
    // make 21, so a second break goes in before it. In "aa ." at 15 the letters and space reach
    // 15, the full stop makes 16, and the space before it is replaced by the break.
    const Row rows[] = {
        {"empty", "", 21, 0, 0, ""},
        {"fits", "abc", 21, 0, 0, "abc"},
        {"letters", "abcdefghij", 21, 0, 0, "abc\ndef\nghi\nj"},
        {"words keep their spaces", "hello world foo", 30, 0, 0, "hell\no wor\nld fo\no"},
        {"nothing fits", "abc", 0, 0, 0, "\na\nb\nc"},
        {"first character too wide", "a", 3, 0, 0, "\na"},
        {"existing line break", "ab\ncd", 14, 0, 0, "ab\n\ncd"},
        {"overflowing space becomes the break", "aaa  b", 21, 1, 1, "aaa\n b"},
        {"earlier space becomes the break", "aa .", 15, 1, 1, "aa\n."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WidgetExtension::wrap_line(measure_with(row.space, row.full_stop), row.text, row.max), row.wrapped);
    }
}

TEST(WrapLine, RealFontKeepsEveryCharacterInOrder)
{
    common_tests::test_app();
    // Font metrics need a living application object, which is why test_app comes first.
    const QFontMetrics metrics(QFont("DejaVu Sans", 12));
    const QString text = QString::fromUtf8("A001_C002 \xE5\x90\x8C\xE6\xAD\xA5\xE7\xBB\x84 \xF0\x9F\x8E\xAC take");
    const QString wrapped = WidgetExtension::wrap_line(metrics, text, 60);
    // Guards the checks below, which would prove little if the text had not been wrapped at all.
    EXPECT_GT(wrapped.count('\n'), 0);
    // The source text holds no line break of its own, so removing them all must give it back
    // exactly.
    QString without_breaks = wrapped;
    without_breaks.remove('\n');
    EXPECT_EQ(without_breaks, text);  // blank ink is never a 1-pixel break candidate here
    for (const QString& line : wrapped.split('\n')) {
        int width = 0;
        // Widths are added up per code point, and toUcs4 keeps a surrogate pair together as one
        // character.
        for (const uint code : line.toUcs4()) width += metrics.boundingRect(from_code_point(code)).width();
        // A single character wider than 60 cannot be split further, so a line holding just one may
        // exceed the limit.
        EXPECT_TRUE(width <= 60 || line.toUcs4().size() == 1) << line.toStdString();
    }
}

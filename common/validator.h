#pragma once
// The validator of export file names: refuses the characters Windows forbids in
// file names, control characters, and emoji, pictographs and similar symbols,
// wherever they stand; a name made only of dots can be typed on but is not yet
// a name.

#include <array>
#include <utility>

#include <QStringView>
#include <QValidator>

namespace clavory {

// The refused code points, as inclusive ranges in the order the set lists them.
inline constexpr std::array<std::pair<char32_t, char32_t>, 25> SPECIAL_CHARACTER_PATTER{{
    {0x1F600, 0x1F64F},  // emoticons
    {0x1F300, 0x1F5FF},  // miscellaneous symbols and pictographs
    {0x1F680, 0x1F6FF},  // transport and map symbols
    {0x1F700, 0x1F77F},  // alchemical symbols
    {0x1F780, 0x1F7FF},  // geometric shapes, extended
    {0x1F800, 0x1F8FF},  // supplemental arrows
    {0x1F900, 0x1F9FF},  // supplemental symbols and pictographs
    {0x1FA00, 0x1FA6F},  // chess symbols
    {0x1FA70, 0x1FAFF},  // symbols and pictographs, extended
    {0x2600, 0x27BF},    // miscellaneous symbols and dingbats
    {0x2B50, 0x2B50},    // white medium star
    {0x203C, 0x203C},    // double exclamation mark
    {0x2049, 0x2049},    // exclamation question mark
    {0x2122, 0x2122},    // trade mark sign
    {'\\', '\\'},
    {'/', '/'},
    {':', ':'},
    {'*', '*'},
    {'?', '?'},
    {'"', '"'},
    {'<', '<'},
    {'>', '>'},
    {'|', '|'},
    {0x00, 0x1F},  // control characters: tab, line breaks, escape, ...
    {0x7F, 0x7F},  // delete
}};

constexpr bool is_special_character(char32_t code)
{
    for (const auto& [first, last] : SPECIAL_CHARACTER_PATTER)
        if (code >= first && code <= last) return true;
    return false;
}

// True for a name of one or more dots and nothing else. Such a name is no file
// name of its own: "." and ".aaf" give "..aaf", a hidden file. It cannot be
// exported, yet it is how names such as ".take 1" begin.
bool is_only_dots(QStringView name);

class SpcicalCharacterValidator : public QValidator {
    Q_OBJECT
public:
    explicit SpcicalCharacterValidator(QObject* parent = nullptr);

    // Invalid when any code point of `input` is in the set; Intermediate when
    // the text is made only of dots, so that a name may begin with one; else
    // Acceptable (the empty text too). `input` and `pos` stay as they are.
    State validate(QString& input, int& pos) const override;
};

}  // namespace clavory

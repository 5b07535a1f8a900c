#include "common/validator.h"

namespace clavory {

bool is_only_dots(QStringView name) { return !name.isEmpty() && name.count(u'.') == name.size(); }

SpcicalCharacterValidator::SpcicalCharacterValidator(QObject* parent) : QValidator(parent) {}

QValidator::State SpcicalCharacterValidator::validate(QString& input, int&) const
{
    // Walk code points, so a character beyond U+FFFF counts as the one it is.
    const QStringView text(input);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (is_special_character(code)) return Invalid;
    }
    // Only dots make no file name of their own, but the field must let them
    // stand: they are the start of names such as ".take 1".
    if (is_only_dots(text)) return Intermediate;
    return Acceptable;
}

}  // namespace clavory

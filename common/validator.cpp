#include "common/validator.h"

#include <QStringView>

namespace clavory {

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
    // A name made only of dots would be a hidden file ("." gives "..aaf").
    if (!text.isEmpty() && text.count(u'.') == text.size()) return Invalid;
    return Acceptable;
}

}  // namespace clavory

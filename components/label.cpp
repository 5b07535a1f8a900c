/*
 * Creates text labels without a parent, optionally tagged with a variant for style sheets to
 * match.
 */
#include "components/label.h"

#include <QVariant>

namespace clavory {

Label::Label(const QString& text) : QLabel(nullptr) { setText(text); }

Label::Label(const QString& text, const QString& style_name) : QLabel(nullptr)
{
    setText(text);
    setProperty("style", style_name);
}

}  // namespace clavory

#pragma once
// The kit's text label. Its look is a named variant in the dynamic property
// "style" ("dialogTitle", "subTitle", "field", "content", "weak", "tip", ...),
// which the panels' style sheets select as clavory--Label[style="subTitle"].

#include <QLabel>
#include <QString>

namespace clavory {

class Label : public QLabel {
    Q_OBJECT
public:
    // A label without a variant: it carries no "style" property at all.
    explicit Label(const QString& text = QString());
    // A label of the given variant; the property is set before the first polish,
    // so the variant's rules apply from the first show. An empty variant is still set.
    Label(const QString& text, const QString& style_name);
};

}  // namespace clavory

/*
 * A push button in its tag's colour that answers a click by emitting the tag pointer it was given.
 * The tag is not copied, so it must outlive the button.
 */
#include "export/tag_button.h"

#include "export/export_run.h"

namespace clavory {

TagButton::TagButton(const Tag* tag, QWidget* parent) : QPushButton(parent), _tag(tag)
{
    setText(button_text(tag->name()));
    setStyleSheet(QStringLiteral("clavory--TagButton { padding: 0 5px; border-radius: 6px; height: 28px;"
                                 " background: %1; color: white; text-align: center; }"
                                 "clavory--TagButton:pressed { color: black; }")
                      .arg(tag->color().name()));
    connect(this, &QPushButton::clicked, this, [this] { emit tag_clicked(_tag); });
}

}  // namespace clavory

#pragma once
// One chosen tag inside the tag combo box: its name in white on its colour;
// a click emits tag_clicked with the tag.

#include <QPushButton>

#include "common/models/tag.h"

namespace clavory {

class TagButton : public QPushButton {
    Q_OBJECT

public:
    explicit TagButton(const Tag* tag, QWidget* parent = nullptr);

    const Tag* tag() const { return _tag; }
    QSize sizeHint() const override { return {65, 28}; }

signals:
    void tag_clicked(const clavory::Tag* tag);

private:
    const Tag* _tag;
};

}  // namespace clavory

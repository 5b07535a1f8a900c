#pragma once
// The open-file dialog of the feedback pictures behind one replaceable function,
// so that a test picks a file without a native dialog.

#include <functional>

#include <QString>

class QWidget;

namespace clavory {

// Returns the picked path, or the empty text when the user cancelled.
using ImageChooser = std::function<QString(QWidget* window)>;

QString choose_image(QWidget* window);
// Replaces the chooser; an empty function restores the file dialog. Returns the one before.
ImageChooser set_image_chooser(ImageChooser chooser);

}  // namespace clavory

#pragma once
// The shared style sheets, read once per run, and thumbnail helpers.

#include <QPixmap>
#include <QRect>
#include <QString>

namespace clavory {

// Where a shared sheet lies: "./resource/qss/<name>" in a development build,
// "<exe folder>/resource/qss/<name>" in a deployed Windows build and
// "<exe folder>/../Resources/qss/<name>" in a deployed build elsewhere.
QString style_sheet_path_for(const QString& file_name, bool compiled_code, bool windows,
                             const QString& executable_folder);

// The text of a shared sheet such as "list.qss", possibly empty.
QString read_style_sheet(const QString& file_name);

// The text of the sheet at `file`, read from disk on the first request only; a
// missing file gives (and keeps) the empty text. A file that is not valid UTF-8
// is logged and answered with the empty text without being kept, so a later
// request reads it again.
QString get_style_sheet(const QString& file);

// The centred part of a src_width x src_height picture with the width-to-height
// ratio `aspect_ratio`; only the longer side is narrowed, never grown.
QRect clipped_rect(int src_width, int src_height, double aspect_ratio);

// Masks the pixmap to a rectangle with corners of `radius` device pixels.
void set_pixmap_rounded(QPixmap& pixmap, qreal radius);

// A picture of the resources (":/images/..."), read once and shared after that.
QPixmap resource_pixmap(const QString& path);

}  // namespace clavory

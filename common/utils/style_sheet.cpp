/*
 * Supplies style sheet text and prepares pictures for display. A sheet's name is turned into a
 * path for the kind of build, and the text read from there is kept in a map for the rest of the
 * run. That map has no lock, so sheets must be requested from one thread at a time. Rounded masks
 * and resource pictures are kept in Qt's pixmap cache instead, which may drop entries, so both are
 * made again when a lookup misses.
 */
#include "common/utils/style_sheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStringDecoder>

#include "common/app_log.h"
#include "common/utils/platform.h"

namespace clavory {
namespace {

std::map<QString, QString>& style_sheet_cache()
{
    static std::map<QString, QString> cache;
    return cache;
}

// Truncation toward zero, held within int.
int truncated(double value)
{
    // Clamping does not remove a NaN, and converting one to int is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

}  // namespace

QString style_sheet_path_for(const QString& file_name, bool compiled_code, bool windows,
                             const QString& executable_folder)
{
    if (!compiled_code) return QStringLiteral("./resource/qss/") + file_name;
    if (windows) return executable_folder + QDir::separator() + QStringLiteral("resource/qss/") + file_name;
    return executable_folder + QDir::separator() + QStringLiteral("../Resources/qss/") + file_name;
}

QString read_style_sheet(const QString& file_name)
{
    const bool compiled = is_compiled_code();
    // The folder is asked for only in a deployed build; the development path does not use it.
    const QString folder = compiled ? QCoreApplication::applicationDirPath() : QString();
    return get_style_sheet(style_sheet_path_for(file_name, compiled, is_windows(), folder));
}

QString get_style_sheet(const QString& file)
{
    auto& cache = style_sheet_cache();
    if (const auto found = cache.find(file); found != cache.end()) return found->second;

    QFile sheet(file);
    QByteArray bytes;
    if (sheet.open(QIODevice::ReadOnly)) bytes = sheet.readAll();
    sheet.close();

    // Stateless makes a character cut off at the end of the file count as an error instead of
    // waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        app_log::error("style sheet {} is not valid UTF-8", file);
        return {};
    }
    return cache.emplace(file, std::move(text)).first->second;
}

QRect clipped_rect(int src_width, int src_height, double aspect_ratio)
{
    int x = 0;
    int y = 0;
    int w = src_width;
    int h = src_height;
    if (src_width > src_height) {
        // For 1920 x 1080 and ratio 1.0 the width becomes 1080 and x becomes 420. With ratio 3.0
        // the product exceeds the source, so the full width stays and x is 0.
        w = std::min(src_width, truncated(src_height * aspect_ratio));
        x = std::max(0, truncated((double(src_width) - w) / 2.0));
    } else {
        // Square pictures come here too: 100 x 100 with ratio 2.0 gives height 50 and y 25.
        h = std::min(src_height, truncated(src_width * (1 / aspect_ratio)));
        y = std::max(0, truncated((double(src_height) - h) / 2.0));
    }
    return QRect(x, y, w, h);
}

void set_pixmap_rounded(QPixmap& pixmap, qreal radius)
{
    // The mask depends on nothing but the size and the radius: a row of clip
    // pictures of one size shares one, drawn once.
    const QString key = QStringLiteral("clavory/rounded-mask/%1x%2/%3")
                            .arg(pixmap.width())
                            .arg(pixmap.height())
                            .arg(radius, 0, 'g', 17);
    QPixmap kept;
    // Only a one-bit entry is used as the mask; anything else is drawn again and replaced.
    if (QPixmapCache::find(key, &kept) && kept.depth() == 1) {
        pixmap.setMask(QBitmap::fromPixmap(kept));
        return;
    }
    QBitmap mask(pixmap.size());
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // In a mask, white pixels are transparent and black ones opaque, so the black rounded
    // rectangle is the part that stays visible.
    painter.fillRect(mask.rect(), QColor(255, 255, 255, 255));
    painter.setBrush(QColor(0, 0, 0, 255));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(mask.rect(), radius, radius, Qt::AbsoluteSize);
    painter.end();
    pixmap.setMask(mask);
    QPixmapCache::insert(key, mask);
}

QPixmap resource_pixmap(const QString& path)
{
    // Looked up by the path alone: a plain load looks at the file's time on every call.
    QPixmap picture;
    if (QPixmapCache::find(path, &picture)) return picture;
    picture.load(path);
    // A failed load is not kept, so the next request tries the path again.
    if (!picture.isNull()) QPixmapCache::insert(path, picture);
    return picture;
}

}  // namespace clavory

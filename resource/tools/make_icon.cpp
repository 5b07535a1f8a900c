// Packs square PNG pictures into one multi-size icon file (.ico) of 32-bit
// bitmap images, the form every icon reader understands.
//
// make_icon <output.ico> <picture.png>...

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

void put16(QByteArray& out, quint16 value)
{
    // The low byte goes out first on any host: 0x0120 is stored as 20 01.
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// One image as the icon format stores it: a bitmap header of twice the height
// (colour rows and mask rows), the BGRA rows bottom up, then the 1-bit mask.
QByteArray bitmap_entry(const QImage& picture)
{
    // Fixes the layout at one 32-bit value per pixel, which the QRgb casts below rely on.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows are padded to whole 32-bit words: a width of 48 gives (79 / 32) * 4 = 8 bytes,
    // although 6 would hold the bits.
    const int mask_stride = ((w + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    // Colour and mask bytes together: 32 by 32 pixels give 4096 + 4 * 32 = 4224.
    put32(out, quint32(w * h * 4 + mask_stride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A set bit marks a fully transparent pixel, the leftmost in the highest bit: x = 10 sets
        // 0x20 in byte 1. Partly transparent pixels keep a 0.
        QByteArray mask(mask_stride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out.append(mask);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon <output.ico> <picture.png>...\n");
        return 2;
    }
    std::vector<QImage> pictures;
    for (int i = 2; i < argc; ++i) {
        QImage picture(QString::fromLocal8Bit(argv[i]));
        // The first unusable picture ends the run before the output is opened, so an existing icon
        // file stays as it was.
        if (picture.isNull() || picture.width() != picture.height() || picture.width() > 256) {
            std::fprintf(stderr, "make_icon: %s is not a square picture of at most 256 pixels\n", argv[i]);
            return 1;
        }
        pictures.push_back(picture);
    }

    QByteArray directory;
    put16(directory, 0);
    put16(directory, 1);
    put16(directory, quint16(pictures.size()));
    QByteArray images;
    // The images start behind the 6-byte header and one 16-byte entry per picture: with three
    // pictures the first offset is 54.
    quint32 offset = quint32(6 + 16 * pictures.size());
    for (const QImage& picture : pictures) {
        const QByteArray entry = bitmap_entry(picture);
        const int side = picture.width();
        // One byte holds at most 255, so the format stores a side of 256 as 0.
        directory.append(char(side == 256 ? 0 : side));
        directory.append(char(side == 256 ? 0 : side));
        directory.append(char(0));
        directory.append(char(0));
        put16(directory, 1);
        put16(directory, 32);
        put32(directory, quint32(entry.size()));
        put32(directory, offset);
        // Images are appended in the order of their directory entries, so each one starts where
        // the one before it ends.
        offset += quint32(entry.size());
        images.append(entry);
    }

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(directory + images) != directory.size() + images.size()) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "gif.h"

#include <array>

namespace skin {
namespace {

constexpr int kColours = 256;
constexpr int kClear = 256;
constexpr int kEnd = 257;
// After a clear code the decoder's next free code is 258 and it widens its
// codes to ten bits once that reaches 512; a reset every 250 codes stays clear.
constexpr int kCodesPerReset = 250;

using Palette = std::array<QRgb, kColours>;

Palette makePalette(const QColor &tint)
{
    Palette pal{};
    pal[0] = qRgb(255, 255, 255); // transparent entry
    auto ramp = [&](int first, int count, const QColor &to) {
        for (int i = 0; i < count; ++i) {
            const double t = (i + 1) / double(count);
            pal[first + i] = qRgb(int(255 + (to.red() - 255) * t + 0.5), int(255 + (to.green() - 255) * t + 0.5),
                                  int(255 + (to.blue() - 255) * t + 0.5));
        }
    };
    ramp(1, 127, tint);
    ramp(128, 127, QColor(0x66, 0x66, 0x66));
    pal[255] = qRgb(0x33, 0x33, 0x33);
    return pal;
}

int nearest(const Palette &pal, QRgb c)
{
    int best = 1;
    int bestDist = INT_MAX;
    for (int i = 1; i < kColours; ++i) {
        const int dr = qRed(pal[i]) - qRed(c);
        const int dg = qGreen(pal[i]) - qGreen(c);
        const int db = qBlue(pal[i]) - qBlue(c);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Packs nine-bit codes least significant bit first and cuts the result into
// data sub-blocks of at most 255 bytes.
class CodeWriter
{
public:
    void write(int code)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += 9;
        while (m_bits >= 8) {
            m_bytes.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }

    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_acc & 0xFF));
        QByteArray out;
        for (int pos = 0; pos < m_bytes.size(); pos += 255) {
            const int n = qMin(255, m_bytes.size() - pos);
            out.append(char(n));
            out.append(m_bytes.mid(pos, n));
        }
        out.append(char(0));
        return out;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_bits = 0;
};

} // namespace

QByteArray encodeGif(const QVector<QImage> &frames, int delayMs, const QColor &tint)
{
    if (frames.isEmpty())
        return {};
    const int w = frames.first().width();
    const int h = frames.first().height();
    const Palette pal = makePalette(tint);

    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(0));    // background index
    out.append(char(0));    // no aspect ratio
    for (QRgb c : pal) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(out, 0);
    out.append(char(0));

    for (const QImage &source : frames) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        out.append("\x21\xF9\x04", 3);
        out.append(char((2 << 2) | 1)); // restore to background, transparent index used
        put16(out, delayMs / 10);
        out.append(char(0)); // transparent index
        out.append(char(0));

        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(char(0)); // no local colour table, not interlaced
        out.append(char(8)); // LZW minimum code size

        CodeWriter codes;
        codes.write(kClear);
        int sinceReset = 0;
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb px = line[x];
                int index = 0;
                if (qAlpha(px) >= 24) {
                    // Composite on white: the animations are shown on white pages.
                    const int a = qAlpha(px);
                    auto over = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
                    const QRgb flat = qRgb(over(qRed(px)), over(qGreen(px)), over(qBlue(px)));
                    index = nearest(pal, flat);
                }
                if (sinceReset == kCodesPerReset) {
                    codes.write(kClear);
                    sinceReset = 0;
                }
                codes.write(index);
                ++sinceReset;
            }
        }
        codes.write(kEnd);
        out.append(codes.finish());
    }
    out.append(char(0x3B));
    return out;
}

} // namespace skin

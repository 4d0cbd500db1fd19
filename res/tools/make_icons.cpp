// Draws the program icon and the 15 frames of the tray animation into res/icons/,
// and the desktop's launcher icon in the sizes of the hicolor theme into
// res/icons/hicolor/<n>x<n>/apps/. The pictures are plain geometry (no fonts, no
// platform plugin), the program's own mapped onto fixed palettes, so every run
// writes the same bytes. Run res/tools/make_icons.sh.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kSize = 32;
constexpr int kFrames = 15;

// The sixteen colours of the classic VGA palette; index 0 of the written image is
// the transparent one, so the picture itself has sixteen colours.
const QRgb kVga[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

QVector<QRgb> IconPalette() {
    QVector<QRgb> palette{qRgba(0, 0, 0, 0)};
    for (QRgb colour : kVga) palette.append(colour);
    return palette;
}

// 255 colours: a 6x6x6 cube and a grey ramp, after the transparent entry.
QVector<QRgb> FramePalette() {
    QVector<QRgb> palette{qRgba(0, 0, 0, 0)};
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) palette.append(qRgb(r * 51, g * 51, b * 51));
        }
    }
    for (int i = 1; palette.size() < 256; ++i) {
        const int v = i * 255 / 40;
        palette.append(qRgb(v, v, v));
    }
    return palette;
}

// Every pixel at least half covered takes the nearest palette colour; the rest
// becomes transparent, as with an icon's mask.
QImage ToIndexed(const QImage& picture, const QVector<QRgb>& palette) {
    QImage out(picture.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            int best = 0;
            if (qAlpha(pixel) >= 128) {
                long bestDistance = -1;
                for (int i = 1; i < palette.size(); ++i) {
                    const long dr = qRed(pixel) - qRed(palette[i]);
                    const long dg = qGreen(pixel) - qGreen(palette[i]);
                    const long db = qBlue(pixel) - qBlue(palette[i]);
                    const long distance = dr * dr + dg * dg + db * db;
                    if (bestDistance < 0 || distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
            }
            out.setPixel(x, y, static_cast<uint>(best));
        }
    }
    return out;
}

// A speech bubble with its tail at the lower left.
QPainterPath Bubble(double grow) {
    QPainterPath path;
    path.addRoundedRect(QRectF(2 - grow, 3 - grow, 28 + 2 * grow, 19 + 2 * grow), 7, 7);
    QPainterPath tail;
    tail.moveTo(7, 19);
    tail.lineTo(5, 29);
    tail.lineTo(15, 20);
    tail.closeSubpath();
    return path.united(tail);
}

// The letter V of the program's name as a filled shape.
QPainterPath LetterV() {
    QPainterPath v;
    v.moveTo(9, 7);
    v.lineTo(13, 7);
    v.lineTo(16, 15);
    v.lineTo(19, 7);
    v.lineTo(23, 7);
    v.lineTo(17.5, 19);
    v.lineTo(14.5, 19);
    v.closeSubpath();
    return v;
}

QImage ProgramIcon() {
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(kVga[4]), 1.5));
    painter.setBrush(QColor(kVga[6]));
    painter.drawPath(Bubble(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kVga[15]));
    painter.drawPath(LetterV());
    painter.setBrush(QColor(kVga[11]));
    painter.drawEllipse(QRectF(23, 5, 4, 4));
    return picture;
}

// Frame i of the animation: the bubble glows from its own colour to amber and
// back, swelling a little, and the spark in its corner flares with it.
QImage Frame(int i) {
    const double phase = static_cast<double>(i) / kFrames;
    const double glow = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase);
    const QColor body = QColor::fromRgbF(static_cast<float>(0.0 + glow * 1.0),
                                         static_cast<float>(0.5 + glow * 0.15),
                                         static_cast<float>(0.5 - glow * 0.5));
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    painter.setBrush(body);
    painter.drawPath(Bubble(glow * 0.8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(LetterV());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 0));
    const double spark = 2 + 2.5 * glow;
    painter.drawEllipse(QRectF(25 - spark, 7 - spark, 2 * spark, 2 * spark));
    return picture;
}

// The launcher icon at size x size pixels, drawn at that size from the same shapes:
// the outline keeps a width that shows at the size, the bubble gets a light from
// above where there are pixels enough for it, and the spark, two pixels at 16,
// is left out there.
QImage LauncherIcon(int size) {
    const double scale = size / static_cast<double>(kSize);
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    const double outline = size <= 24 ? 1.0 : 1.5 * scale;
    painter.setPen(
        QPen(QColor(kVga[4]), outline / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (size >= 48) {
        QLinearGradient light(0, 3, 0, 22);
        light.setColorAt(0, QColor(64, 176, 176));
        light.setColorAt(1, QColor(kVga[6]));
        painter.setBrush(light);
    } else {
        painter.setBrush(QColor(kVga[6]));
    }
    painter.drawPath(Bubble(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kVga[15]));
    painter.drawPath(LetterV());
    if (size > 16) {
        painter.setBrush(QColor(kVga[11]));
        painter.drawEllipse(QRectF(23, 5, 4, 4));
    }
    return picture;
}

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res/icons");
    bool ok = Save(ToIndexed(ProgramIcon(), IconPalette()), dir + QStringLiteral("/vostel.png"));
    const QVector<QRgb> palette = FramePalette();
    for (int i = 0; i < kFrames; ++i) {
        const QString name = QStringLiteral("/frame%1.png").arg(i + 1, 2, 10, QLatin1Char('0'));
        ok = Save(ToIndexed(Frame(i), palette), dir + name) && ok;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString apps = dir + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        ok = QDir().mkpath(apps) && ok;
        ok = Save(LauncherIcon(size), apps + QStringLiteral("/vostel.png")) && ok;
    }
    return ok ? 0 : 1;
}

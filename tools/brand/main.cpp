// Draws the product's own brand resources into a folder: "Logo.png", the mark drawn when the logo is
// switched on without logo sets, and "Closer.mov", the default closing clip, a two-second H.264
// movie of the mark settling on a dark field. Run by the build.
//
//   zelvo-brand <folder>

#include "platform/core/MediaTime.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/PixelBuffer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

constexpr int kLogoSide = 512;
constexpr int kCloserWidth = 1920;
constexpr int kCloserHeight = 1080;
constexpr int kCloserRate = 30;
constexpr int kCloserFrames = 2 * kCloserRate;

const QColor kAmber(0xf5, 0xc8, 0x2a);
const QColor kGold(221, 176, 0);  // the brand colour
const QColor kUmber(0xb8, 0x6a, 0x0c);
const QColor kInk(0x1e, 0x1a, 0x14);

// A hexagon with rounded corners around `centre`, one vertex pointing up.
QPainterPath roundedHexagon(QPointF centre, double radius, double rounding) {
    QPointF corners[6];
    for (int i = 0; i < 6; ++i) {
        const double angle = std::numbers::pi / 3 * i - std::numbers::pi / 2;
        corners[i] = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    }
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const QPointF previous = corners[(i + 5) % 6], corner = corners[i], next = corners[(i + 1) % 6];
        const auto toward = [&](QPointF to) {
            const QPointF d = to - corner;
            return corner + d * (rounding / std::hypot(d.x(), d.y()));
        };
        const QPointF in = toward(previous), out = toward(next);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        path.quadTo(corner, out);
    }
    path.closeSubpath();
    return path;
}

// The mark: a turtle's shell seen from above (a hexagonal plate ringed by six), in amber to umber,
// with a light rim so it reads on dark and on light backgrounds alike. Drawn in a square of `side`.
void drawMark(QPainter& p, QRectF square, double opacity = 1) {
    const double side = square.width();
    const QPointF centre = square.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);

    const QPainterPath shell = roundedHexagon(centre, side * 0.47, side * 0.09);
    // A soft shadow under the shell, inside the square.
    p.save();
    p.translate(0, side * 0.012);
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(QColor(0, 0, 0, 18), side * 0.012 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(roundedHexagon(centre, side * 0.45, side * 0.09));
    }
    p.restore();

    QLinearGradient body(square.topLeft(), square.bottomRight());
    body.setColorAt(0, kAmber);
    body.setColorAt(0.55, kGold);
    body.setColorAt(1, kUmber);
    p.setPen(QPen(QColor(255, 246, 214), side * 0.022, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(shell);

    // The plates: one in the middle, six around it, cut as grooves of ink.
    const double plate = side * 0.15;
    QPen groove(QColor(kInk.red(), kInk.green(), kInk.blue(), 150), side * 0.026, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
    p.setPen(groove);
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedHexagon(centre, plate, side * 0.03));
    for (int i = 0; i < 6; ++i) {
        const double angle = std::numbers::pi / 3 * i - std::numbers::pi / 2;
        const QPointF inner = centre + QPointF(std::cos(angle), std::sin(angle)) * plate;
        const QPointF outer = centre + QPointF(std::cos(angle), std::sin(angle)) * side * 0.40;
        p.drawLine(inner, outer);
    }
    // A highlight on the upper plates, as light falling from the top left.
    QRadialGradient shine(centre + QPointF(-side * 0.16, -side * 0.2), side * 0.42);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPath(shell);
    p.restore();
}

QImage logo() {
    QImage image(kLogoSide, kLogoSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawMark(p, QRectF(kLogoSide * 0.04, kLogoSide * 0.04, kLogoSide * 0.92, kLogoSide * 0.92));
    return image;
}

double easeOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

// Frame `k` of the closer: a dark field warming with a glow, the mark brightening and growing into
// place and a line drawn out beneath it, then held.
QImage closerFrame(int k) {
    const double t = double(k) / kCloserRate;
    QImage frame(kCloserWidth, kCloserHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient field(0, 0, 0, kCloserHeight);
    field.setColorAt(0, QColor(0x20, 0x1d, 0x1a));
    field.setColorAt(1, QColor(0x12, 0x11, 0x10));
    p.fillRect(frame.rect(), field);

    const QPointF centre(kCloserWidth / 2.0, kCloserHeight * 0.46);
    const double arrive = easeOut(t / 0.8);
    QRadialGradient glow(centre, kCloserHeight * (0.3 + 0.25 * arrive));
    glow.setColorAt(0, QColor(kGold.red(), kGold.green(), kGold.blue(), int(70 * arrive)));
    glow.setColorAt(1, QColor(kGold.red(), kGold.green(), kGold.blue(), 0));
    p.fillRect(frame.rect(), glow);

    // Already there, dimmed, on the first frame, which is what the closer's thumbnail shows.
    const double side = kCloserHeight * 0.36 * (0.8 + 0.2 * arrive);
    p.save();
    p.translate(centre);
    p.rotate(-12 * (1 - arrive));
    drawMark(p, QRectF(-side / 2, -side / 2, side, side), 0.45 + 0.55 * arrive);
    p.restore();

    const double line = easeOut((t - 0.5) / 0.7);
    if (line > 0) {
        const double half = kCloserWidth * 0.12 * line;
        const double y = centre.y() + kCloserHeight * 0.27;
        QLinearGradient stroke(centre.x() - half, 0, centre.x() + half, 0);
        stroke.setColorAt(0, QColor(kGold.red(), kGold.green(), kGold.blue(), 0));
        stroke.setColorAt(0.5, kGold);
        stroke.setColorAt(1, QColor(kGold.red(), kGold.green(), kGold.blue(), 0));
        p.setPen(QPen(QBrush(stroke), kCloserHeight * 0.006, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(centre.x() - half, y), QPointF(centre.x() + half, y));
    }
    return frame;
}

bool writeCloser(const std::filesystem::path& path) {
    zelvo::MovieWriterSettings settings;
    settings.container = zelvo::MovieContainer::Mov;
    zelvo::VideoSettings video;
    video.width = kCloserWidth;
    video.height = kCloserHeight;
    video.frameRate = {kCloserRate, 1};
    video.preset = zelvo::H264Preset::Medium;
    video.maxKeyFrameInterval = kCloserRate;
    settings.video = video;
    zelvo::MovieWriter writer(path, settings);
    if (!writer.startWriting()) return false;
    writer.startSession(zelvo::MediaTime::zero());
    for (int k = 0; k < kCloserFrames; ++k) {
        const QImage image = closerFrame(k);
        auto buffer = zelvo::PixelBuffer::create(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(buffer->row(y), image.constScanLine(y), std::size_t(image.width()) * 4);
        if (!writer.waitUntilReady(zelvo::MediaKind::Video) ||
            !writer.appendVideo(std::move(buffer), zelvo::MediaTime(k, kCloserRate)))
            return false;
    }
    writer.markAsFinished(zelvo::MediaKind::Video);
    writer.finishWriting();
    return writer.waitUntilDone() == zelvo::MovieWriter::Status::Completed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "zelvo-brand: cannot make %s\n", argv[1]);
        return 1;
    }
    // Written beside the target and renamed, so an interrupted build leaves no half picture.
    const QString path = QDir(folder).filePath(QStringLiteral("Logo.png"));
    const QString partial = path + QStringLiteral(".part");
    QImageWriter writer(partial, "png");
    if (!writer.write(logo()) || !(QFile::remove(path), QFile::rename(partial, path))) {
        std::fprintf(stderr, "zelvo-brand: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return 1;
    }
    // The movie writer writes under a temporary name and renames it into place itself.
    const std::filesystem::path closer = std::filesystem::path(QFile::encodeName(folder).toStdString()) / "Closer.mov";
    if (!writeCloser(closer)) {
        std::fprintf(stderr, "zelvo-brand: cannot write %s\n", closer.c_str());
        return 1;
    }
    return 0;
}

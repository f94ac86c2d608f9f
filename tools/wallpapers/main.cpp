// Draws the eight wallpapers the application bundles, "D1.jpg" to "D8.jpg", into a folder:
// soft colour fields mixed in OKLab with feathered shapes over them, dithered below one step of
// 8 bits so the gradients do not band. Run by the build, on two threads (the build is shared).
//
//   zelvo-wallpapers <folder> [width height]

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Lab {
    float L, a, b;
};

Lab operator+(Lab x, Lab y) { return {x.L + y.L, x.a + y.a, x.b + y.b}; }
Lab operator*(Lab x, float k) { return {x.L * k, x.a * k, x.b * k}; }
Lab mix(Lab x, Lab y, float t) { return x * (1 - t) + y * t; }

float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float toGamma(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// sRGB as 0xRRGGBB to OKLab.
Lab lab(unsigned rgb) {
    const float r = toLinear(((rgb >> 16) & 0xff) / 255.0f);
    const float g = toLinear(((rgb >> 8) & 0xff) / 255.0f);
    const float b = toLinear((rgb & 0xff) / 255.0f);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

std::array<float, 3> srgb(Lab c) {
    const float l = std::pow(c.L + 0.3963377774f * c.a + 0.2158037573f * c.b, 3.0f);
    const float m = std::pow(c.L - 0.1055613458f * c.a - 0.0638541728f * c.b, 3.0f);
    const float s = std::pow(c.L - 0.0894841775f * c.a - 1.2914855480f * c.b, 3.0f);
    return {toGamma(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
            toGamma(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
            toGamma(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s)};
}

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Coordinates: x from 0 to 16/9, y from 0 to 1, so shapes keep their form at any size.
struct Point {
    float x, y;
};

// A colour field: colours pinned at points, blended by Gaussian weights (a mesh gradient).
struct Pin {
    Point at;
    unsigned rgb;
    float reach;  // standard deviation, in picture heights
};

Lab field(const std::vector<Pin>& pins, const std::vector<Lab>& colours, Point p) {
    Lab sum{0, 0, 0};
    float total = 0;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const float dx = p.x - pins[i].at.x, dy = p.y - pins[i].at.y;
        const float w = std::exp(-(dx * dx + dy * dy) / (2 * pins[i].reach * pins[i].reach)) + 1e-6f;
        sum = sum + colours[i] * w;
        total += w;
    }
    return sum * (1 / total);
}

// A shape laid over the field: its coverage at a point (0 to 1, feathered) and its colour.
struct Shape {
    std::function<float(Point)> coverage;
    Lab colour;
    float opacity;
};

Shape glow(Point centre, float radius, unsigned rgb, float opacity) {
    return {[=](Point p) {
                const float d = std::hypot(p.x - centre.x, p.y - centre.y) / radius;
                return std::exp(-d * d * 2.2f);
            },
            lab(rgb), opacity};
}

Shape disc(Point centre, float radius, float feather, unsigned rgb, float opacity) {
    return {[=](Point p) {
                const float d = std::hypot(p.x - centre.x, p.y - centre.y);
                return 1 - smoothstep(radius - feather, radius + feather, d);
            },
            lab(rgb), opacity};
}

// Everything below a wave y = base + amp * sin(freq * x + phase) (+ a second, slower harmonic).
Shape wave(float base, float amp, float freq, float phase, float feather, unsigned rgb, float opacity) {
    return {[=](Point p) {
                const float edge = base + amp * std::sin(freq * p.x + phase) + amp * 0.35f * std::sin(freq * 0.43f * p.x + phase * 1.7f + 1.3f);
                return smoothstep(edge - feather, edge + feather, p.y);
            },
            lab(rgb), opacity};
}

// A soft ring: a band around a circle.
Shape ring(Point centre, float radius, float width, unsigned rgb, float opacity) {
    return {[=](Point p) {
                const float d = std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) / width;
                return std::exp(-d * d * 3.0f);
            },
            lab(rgb), opacity};
}

// A ribbon: a soft band around the curve y = base + amp * sin(freq * x + phase).
Shape ribbon(float base, float amp, float freq, float phase, float width, unsigned rgb, float opacity) {
    return {[=](Point p) {
                const float d = (p.y - (base + amp * std::sin(freq * p.x + phase))) / width;
                return std::exp(-d * d * 2.0f);
            },
            lab(rgb), opacity};
}

struct Wallpaper {
    const char* name;
    std::vector<Pin> pins;
    std::vector<Shape> shapes;
    float vignette;  // darkening of the corners, 0 to 1
};

constexpr float kW = 16.0f / 9.0f;

std::vector<Wallpaper> wallpapers() {
    return {
        // D1: dawn, peach into coral and a violet sky, a low sun.
        {"D1",
         {{{0.1f, 0.05f}, 0x3b2a6b, 0.45f}, {{1.6f, 0.1f}, 0x6a3a8c, 0.5f}, {{0.4f, 0.9f}, 0xf59e7a, 0.45f},
          {{1.5f, 0.95f}, 0xf76d6d, 0.4f}, {{0.9f, 0.55f}, 0xd7668f, 0.35f}},
         {glow({1.2f, 0.72f}, 0.55f, 0xffd3a1, 0.55f), disc({1.2f, 0.72f}, 0.11f, 0.05f, 0xfff0d6, 0.5f),
          wave(0.8f, 0.03f, 3.1f, 0.4f, 0.05f, 0x7c3f78, 0.35f), wave(0.9f, 0.025f, 4.3f, 2.0f, 0.04f, 0x4e2b5e, 0.35f)},
         0.25f},
        // D2: ocean, deep blue to teal with slow swells.
        {"D2",
         {{{0.2f, 0.1f}, 0x0a2452, 0.5f}, {{1.5f, 0.2f}, 0x0c3f73, 0.5f}, {{0.3f, 1.0f}, 0x0d6a86, 0.45f},
          {{1.4f, 0.95f}, 0x169c9c, 0.4f}},
         {glow({0.35f, 0.18f}, 0.55f, 0x3d8bff, 0.3f), wave(0.5f, 0.06f, 2.4f, 0.0f, 0.025f, 0x0f5f8f, 0.5f),
          wave(0.63f, 0.055f, 2.9f, 1.7f, 0.025f, 0x138a9f, 0.5f), wave(0.76f, 0.05f, 3.4f, 3.1f, 0.025f, 0x22b3ad, 0.5f),
          wave(0.89f, 0.04f, 3.9f, 4.6f, 0.025f, 0x52d6bd, 0.45f)},
         0.3f},
        // D3: aurora, curtains of green and violet on a night sky.
        {"D3",
         {{{0.3f, 0.1f}, 0x070b24, 0.5f}, {{1.5f, 0.2f}, 0x0d1236, 0.5f}, {{0.9f, 1.0f}, 0x0a1f33, 0.5f}},
         {ribbon(0.42f, 0.12f, 2.6f, 0.3f, 0.09f, 0x2de0a0, 0.55f), ribbon(0.35f, 0.1f, 2.1f, 2.2f, 0.12f, 0x7a4dff, 0.4f),
          ribbon(0.55f, 0.08f, 3.3f, 4.0f, 0.06f, 0x55f0d0, 0.3f), glow({0.5f, 0.35f}, 0.45f, 0x1ea88a, 0.25f),
          wave(0.84f, 0.05f, 4.7f, 0.7f, 0.012f, 0x060914, 0.85f)},
         0.35f},
        // D4: dunes, warm sand in layered soft ridges.
        {"D4",
         {{{0.3f, 0.0f}, 0xf7d9a8, 0.5f}, {{1.5f, 0.1f}, 0xf2b880, 0.5f}, {{0.9f, 1.0f}, 0xc9774a, 0.5f}},
         {glow({0.45f, 0.18f}, 0.35f, 0xfff4dc, 0.5f), wave(0.5f, 0.06f, 2.2f, 0.5f, 0.015f, 0xeaa66c, 0.7f),
          wave(0.64f, 0.07f, 1.8f, 2.4f, 0.015f, 0xd98a58, 0.75f), wave(0.78f, 0.06f, 2.5f, 4.2f, 0.015f, 0xbf6c43, 0.75f),
          wave(0.92f, 0.04f, 2.0f, 1.1f, 0.015f, 0x985032, 0.75f)},
         0.2f},
        // D5: lilac, a pastel mesh of lavender, pink and sky.
        {"D5",
         {{{0.1f, 0.1f}, 0xc8b6ff, 0.4f}, {{1.6f, 0.1f}, 0xffc8e2, 0.4f}, {{0.3f, 0.95f}, 0xa9d6ff, 0.4f},
          {{1.5f, 0.9f}, 0xe0b3ff, 0.4f}, {{0.9f, 0.5f}, 0xf7e6ff, 0.3f}},
         {disc({1.45f, 0.25f}, 0.22f, 0.12f, 0xffffff, 0.22f), disc({0.3f, 0.8f}, 0.3f, 0.15f, 0xb9a4ff, 0.25f),
          ring({0.9f, 0.5f}, 0.42f, 0.05f, 0xffffff, 0.18f)},
         0.1f},
        // D6: the default, deep indigo with violet and magenta glows.
        {"D6",
         {{{0.2f, 0.1f}, 0x1b1446, 0.5f}, {{1.6f, 0.15f}, 0x2a1a5e, 0.5f}, {{0.4f, 1.0f}, 0x3a1c71, 0.45f},
          {{1.5f, 0.95f}, 0x121a4a, 0.45f}},
         {glow({0.45f, 0.85f}, 0.7f, 0x8a4dff, 0.5f), glow({1.4f, 0.2f}, 0.6f, 0xd64dbb, 0.42f),
          glow({1.0f, 0.6f}, 0.4f, 0x4d7dff, 0.3f), ring({1.45f, 0.95f}, 0.55f, 0.08f, 0xb58cff, 0.18f)},
         0.3f},
        // D7: mint, green into teal with broad soft arcs.
        {"D7",
         {{{0.2f, 0.1f}, 0xd6f5e3, 0.45f}, {{1.6f, 0.1f}, 0x9fe3cf, 0.45f}, {{0.3f, 1.0f}, 0x4fb99f, 0.45f},
          {{1.5f, 0.95f}, 0x2b8f8a, 0.45f}},
         {ring({0.0f, 1.1f}, 0.75f, 0.1f, 0xffffff, 0.25f), ring({0.0f, 1.1f}, 1.05f, 0.08f, 0xffffff, 0.18f),
          glow({1.35f, 0.3f}, 0.45f, 0xf2fff5, 0.35f), disc({1.55f, 0.85f}, 0.25f, 0.14f, 0x1f7a78, 0.3f)},
         0.15f},
        // D8: graphite, charcoal with a cool blue glow, quiet behind busy screens.
        {"D8",
         {{{0.3f, 0.1f}, 0x1c1f26, 0.5f}, {{1.5f, 0.2f}, 0x23262e, 0.5f}, {{0.9f, 1.0f}, 0x14161b, 0.5f}},
         {glow({1.3f, 0.25f}, 0.6f, 0x3a5a8c, 0.45f), glow({0.3f, 0.9f}, 0.5f, 0x2f3f5c, 0.35f),
          ribbon(0.66f, 0.08f, 2.0f, 1.0f, 0.14f, 0x46608c, 0.22f), ring({0.2f, -0.1f}, 0.6f, 0.12f, 0x39455c, 0.25f)},
         0.35f},
    };
}

// Interleaved gradient noise (Jimenez): an even spread of thresholds with no visible pattern.
float dither(int x, int y) {
    const float f = 52.9829189f * std::fmod(0.06711056f * x + 0.00583715f * y, 1.0f);
    return f - std::floor(f) - 0.5f;
}

QImage paint(const Wallpaper& wallpaper, int width, int height) {
    std::vector<Lab> colours;
    for (const Pin& pin : wallpaper.pins) colours.push_back(lab(pin.rgb));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Point p{(x + 0.5f) / height, (y + 0.5f) / height};
            Lab c = field(wallpaper.pins, colours, p);
            for (const Shape& shape : wallpaper.shapes) c = mix(c, shape.colour, shape.coverage(p) * shape.opacity);
            const float dx = p.x / kW - 0.5f, dy = p.y - 0.5f;
            c.L *= 1 - wallpaper.vignette * smoothstep(0.25f, 0.75f, dx * dx + dy * dy);
            const auto rgb = srgb(c);
            const float n = dither(x, y);
            auto channel = [&](float v) { return std::clamp(static_cast<int>(std::lround(v * 255 + n)), 0, 255); };
            row[x] = qRgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> [width height]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int width = argc == 4 ? std::atoi(argv[2]) : 3840;
    const int height = argc == 4 ? std::atoi(argv[3]) : 2160;
    if (width <= 0 || height <= 0 || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "zelvo-wallpapers: cannot write %dx%d pictures into %s\n", width, height, argv[1]);
        return 1;
    }
    const auto all = wallpapers();
    std::vector<QImage> images(all.size());
    {
        std::atomic<std::size_t> next = 0;
        auto work = [&] {
            for (std::size_t i; (i = next++) < all.size();) images[i] = paint(all[i], width, height);
        };
        std::jthread second(work);
        work();
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(all[i].name) + QStringLiteral(".jpg"));
        // Written beside the target and renamed, so an interrupted build leaves no half picture.
        const QString partial = path + QStringLiteral(".part");
        QImageWriter writer(partial, "jpeg");
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
        if (!writer.write(images[i]) || !(QFile::remove(path), QFile::rename(partial, path))) {
            std::fprintf(stderr, "zelvo-wallpapers: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}

#include "editor/canvas/tests/RichProject.h"

#include "documents/ProjectFile.h"
#include "documents/ProjectPackage.h"
#include "platform/media/tests/FixtureMedia.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <string>

namespace zelvo::testing {
namespace {

using Kind = MaskShape::Kind;

std::filesystem::path movie(const std::filesystem::path& folder, const std::string& name, int width, int height,
                            int frames, int firstIndex) {
    fixture::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    spec.firstIndex = firstIndex;
    spec.markCorner = true;
    const auto path = folder / name;
    fixture::writeMovie(path, spec);
    return path;
}

Data png(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Data(bytes.begin(), bytes.end());
}

// A square in two colours, so that a logo or a slide picture shows where it lies and which way up.
Data picture(int width, int height, QColor a, QColor b, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4), a);
    painter.fillRect(QRect(width / 8, height / 8, width * 3 / 8, height * 3 / 8), b);
    painter.end();
    return png(image, format);
}

VideoLayer layer(const std::string& name, CapturedSourceType type, const std::filesystem::path& file, Point position,
                 Size size) {
    VideoLayer l;
    l.name = name;
    l.source.type = type;
    l.source.fileURL = file;
    l.position = position;
    l.size = size;
    return l;
}

Clip clip(const VideoLayer& l, double start, double duration, double trimIn, double speed = 1,
          bool disabled = false) {
    Clip c;
    c.layerID = l.id;
    c.startTime = start;
    c.duration = duration;
    c.trimIn = trimIn;
    c.trimOut = trimIn + duration * speed;
    c.speed = speed;
    c.isDisabled = disabled;
    return c;
}

Track track(const std::string& name, Track::TrackType type, const VideoLayer& l, std::vector<Clip> clips) {
    Track t;
    t.name = name;
    t.type = type;
    t.sourceURL = l.source.fileURL;
    t.clips = std::move(clips);
    return t;
}

ViewKeyframe::LayerState state(Point position, Size size, MaskShape mask, double opacity = 1, double radius = 0,
                               bool visible = true) {
    return {position, size, radius, visible, opacity, std::move(mask)};
}

}  // namespace

RichProject richProject(const std::filesystem::path& folder) {
    RichProject out;
    ProjectDocument& d = out.document;
    d.timeline.duration = kRichProjectLength;

    d.background.type = BackgroundSettings::BackgroundType::gradient;
    d.background.gradientColors = {{0.30, 0.20, 0.60, 1}, {0.10, 0.40, 0.55, 1}, {0.65, 0.25, 0.35, 1}};
    d.background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::aurora;
    d.background.contentPadding = 0.06;
    d.background.contentCornerRadius = 12;

    VideoLayer display = layer("Display", CapturedSourceType::screen, movie(folder, "screen.mov", 320, 180, 240, 0),
                               {0.5, 0.5}, {1, 1});
    display.shadow.isEnabled = true;
    display.shadow.radius = 24;
    display.border.isEnabled = true;
    display.border.width = 4;
    VideoLayer browser = layer("Browser", CapturedSourceType::window,
                               movie(folder, "window.mov", 200, 150, 200, 900), {0.3, 0.35}, {0.3, 0.35});
    browser.border.isEnabled = true;
    browser.border.width = 6;
    browser.border.style = BorderSettings::BorderStyle::animatedGradient;
    browser.border.gradientColors = {{1, 0.8, 0, 1}, {0, 0.7, 1, 1}, {1, 0.2, 0.6, 1}};
    browser.border.animationSpeed = 0.25;
    browser.shadow.isEnabled = true;
    browser.shadow.style = ShadowSettings::ShadowStyle::gradient;
    browser.shadow.radius = 16;
    VideoLayer phone = layer("Phone", CapturedSourceType::importedVideo,
                             movie(folder, "device.mov", 90, 160, 120, 600), {0.78, 0.33}, {0.14, 0.45});
    phone.mask = MaskShape::roundedRectangle(18);
    phone.border.isEnabled = true;
    phone.border.width = 5;
    phone.border.color = {0.1, 0.9, 0.5, 1};
    VideoLayer spare = layer("Spare", CapturedSourceType::region, movie(folder, "region.mov", 64, 36, 60, 1200),
                             {0.5, 0.5}, {0.5, 0.5});
    spare.isVisible = false;
    spare.mask = MaskShape(Kind::triangle);
    VideoLayer camera = layer("Camera", CapturedSourceType::camera, movie(folder, "camera.mov", 160, 90, 200, 300),
                              {0.82, 0.78}, {0.2, 0.3});
    camera.mask = MaskShape(Kind::circle);
    camera.border.isEnabled = true;
    camera.border.width = 6;
    camera.border.style = BorderSettings::BorderStyle::gradient;
    camera.border.gradientColors = {{1, 0.3, 0.1, 1}, {0.2, 0.4, 1, 1}};
    d.layers = {display, browser, phone, spare, camera};

    // Speeds on the screen and the window; the phone's only clip ends early; a disabled stretch of
    // the camera hides it for 0.4 s.
    out.clipEnd = 2.0;
    d.timeline.tracks = {
        track("Screen", Track::TrackType::screenVideo, display,
              {clip(display, 0, 2.5, 0), clip(display, 2.5, 3.5, 2.5, 1.4)}),
        track("Window", Track::TrackType::screenVideo, browser, {clip(browser, 0, 6, 0.2, 0.8)}),
        track("Phone", Track::TrackType::screenVideo, phone, {clip(phone, 0, out.clipEnd, 0.5)}),
        track("Region", Track::TrackType::screenVideo, spare, {clip(spare, 0, 2, 0)}),
        track("Camera", Track::TrackType::cameraVideo, camera,
              {clip(camera, 0, 3.0, 0), clip(camera, 3.0, 0.4, 3.0, 1, true), clip(camera, 3.4, 2.6, 3.4)}),
    };

    // The keyframes go through every mask shape, each easing, and move, size, fade and hide.
    const Data logo = picture(96, 96, QColor(250, 200, 30), QColor(30, 60, 200));
    const std::vector<MaskShape> cameraMasks = {MaskShape(Kind::heptagon), MaskShape(Kind::parallelogram),
                                                MaskShape(Kind::tarnBlob1), MaskShape(Kind::tarnBlob2),
                                                MaskShape(Kind::tarnBlob3), MaskShape::star(5)};
    const std::vector<MaskShape> browserMasks = {MaskShape(Kind::triangle), MaskShape(Kind::octagon),
                                                 MaskShape(Kind::nonagon),  MaskShape(Kind::decagon),
                                                 MaskShape(Kind::rhombus),  MaskShape(Kind::kite)};
    const std::vector<MaskShape> displayMasks = {MaskShape(),
                                                 MaskShape(Kind::rectangle),
                                                 MaskShape::squiggle({{0.1, 0.1}, {0.5, 0.3}, {0.9, 0.1}}),
                                                 MaskShape::image(logo),
                                                 MaskShape::roundedRectangle(30),
                                                 MaskShape()};
    const ViewKeyframe::ViewEasing easings[] = {
        ViewKeyframe::ViewEasing::linear,    ViewKeyframe::ViewEasing::easeIn, ViewKeyframe::ViewEasing::easeOut,
        ViewKeyframe::ViewEasing::easeInOut, ViewKeyframe::ViewEasing::spring, ViewKeyframe::ViewEasing::linear};
    out.keyframeTimes = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
    for (std::size_t i = 0; i < out.keyframeTimes.size(); ++i) {
        ViewKeyframe k;
        k.time = out.keyframeTimes[i];
        k.name = "View " + std::to_string(i + 1);
        k.easing = easings[i];
        const double s = double(i) / 5;
        k.layerStates[display.id] =
            state({0.5 - 0.04 * s, 0.5}, {1 - 0.15 * s, 1 - 0.1 * s}, displayMasks[i], 1, i == 1 ? 0.15 : 0);
        k.layerStates[browser.id] =
            state({0.28 + 0.1 * s, 0.35 + 0.05 * s}, {0.3 + 0.06 * s, 0.35 - 0.05 * s}, browserMasks[i],
                  i == 2 ? 0.55 : 1, 0, i != 4);
        k.layerStates[phone.id] = state({0.78, 0.33 + 0.04 * s}, {0.14 + 0.02 * s, 0.45},
                                        i == 0 ? MaskShape(Kind::circle) : MaskShape::roundedRectangle(24));
        k.layerStates[camera.id] = state({0.82 - 0.05 * s, 0.78 - 0.08 * s}, {0.2 + 0.08 * s, 0.3 + 0.08 * s},
                                         cameraMasks[i], i == 3 ? 0.6 : 1, 0, i != 1);
        d.viewKeyframes.push_back(std::move(k));
    }

    // The cursor sweeps the screen and clicks twice; the first click zooms.
    auto cursor = std::make_shared<std::vector<CursorEvent>>();
    for (int i = 0; i <= int(kRichProjectLength * 60); ++i) {
        CursorEvent e;
        e.id = Uuid::random();
        e.timestamp = i / 60.0;
        e.position = {0.2 + 0.6 * i / (kRichProjectLength * 60), 0.4 + 0.1 * ((i / 30) % 2)};
        if (i == 75 || i == 225) e.type.kind = CursorEvent::EventType::Kind::leftClick;
        if (i == 81 || i == 231) e.type.kind = CursorEvent::EventType::Kind::leftRelease;
        cursor->push_back(e);
    }
    d.timeline.cursorEvents = cursor;
    d.cursorSettings.clickZoomEnabled = true;
    d.cursorSettings.clickZoomDuration = 1.2;
    d.cursorSettings.clickEffect = "Ripple";

    auto keys = std::make_shared<std::vector<KeyEvent>>();
    const char* typed[] = {"H", "e", "l", "l", "o", "Space", "Super+S", "Shift+A"};
    for (int i = 0; i < 8; ++i)
        keys->push_back({Uuid::random(), 0.6 + 0.55 * i, typed[i], false, std::string(typed[i]).size() > 2});
    d.timeline.keyEvents = keys;
    d.keyboardOverlaySettings.isEnabled = true;

    TranscriptionSegment caption;
    caption.startTime = 0.4;
    caption.duration = 4.8;
    const char* words[] = {"Every", "mask", "and", "every", "border", "drawn", "as", "the", "movie", "shows", "it"};
    for (int i = 0; i < 11; ++i) {
        caption.words.push_back({Uuid::random(), words[i], 0.4 + i * 0.43, 0.43});
        caption.text += std::string(i ? " " : "") + words[i];
    }
    d.transcriptionSegments = {caption};
    d.showCaptions = true;

    LogoOverlay overlay;
    overlay.imageData = logo;
    overlay.size = 0.07;
    overlay.opacity = 0.9;
    d.logoOverlay = overlay;

    TouchGesture tap;
    tap.kind = TouchGestureKind::tap;
    tap.startTime = 1.1;
    tap.duration = 0.5;
    tap.fingers.push_back({Uuid::random(), {{1.1, {0.6, 0.55}}}});
    TouchGesture swipe;
    swipe.kind = TouchGestureKind::swipe;
    swipe.startTime = 3.9;
    swipe.duration = 0.8;
    swipe.fingers.push_back(easedTouchFinger({0.3, 0.6}, {0.7, 0.6}, kTouchMovingSamples, 0.8));
    for (TouchPathPoint& p : swipe.fingers.back().path) p.time += 3.9;
    d.timeline.touchGestures = {tap, swipe};
    d.touchSettings.isVisible = true;

    DrawingStroke stroke;
    stroke.palette = DrawingPalette::warm;
    stroke.startTime = 2.2;
    stroke.fadeDuration = 1.5;
    stroke.strokeWidth = 5;
    for (int i = 0; i < 12; ++i) {
        DrawingEvent e;
        e.timestamp = 2.2 + i * 0.08;
        e.position = {0.25 + 0.04 * i, 0.7 - 0.02 * i};
        e.type = i == 0 ? DrawingEvent::EventType::start
                        : (i == 11 ? DrawingEvent::EventType::end : DrawingEvent::EventType::move);
        stroke.points.push_back(e);
    }
    d.timeline.drawingStrokes = {stroke};

    d.thumbnailSettings.isEnabled = true;
    d.thumbnailSettings.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
    d.thumbnailSettings.overlayText = "Parity";
    d.thumbnailSettings.textFontName = "DejaVu Sans";
    d.thumbnailSettings.fadeDuration = 0.9;
    d.thumbnailSettings.frameImageData = picture(320, 180, QColor(40, 160, 90), QColor(230, 230, 230), "JPG");
    d.thumbnailSettings.imageData = picture(200, 200, QColor(200, 90, 40), QColor(20, 20, 20));
    d.thumbnailSettings.stillDuration = 0.8;
    d.thumbnailSettings.imageTextEnabled = true;
    out.openingMovie = movie(folder, "opening.mov", 160, 90, 36, 1500);
    d.thumbnailSettings.videoURL = out.openingMovie;
    d.thumbnailSettings.videoDuration = 1.0;

    d.closerSettings.isEnabled = true;
    d.closerSettings.videoURL = movie(folder, "closing.mov", 240, 180, 45, 1800);
    d.closerSettings.fadeToBlack = true;
    return out;
}

RichProject writeRichProjectPackage(const std::filesystem::path& package) {
    const std::filesystem::path media = package.parent_path() / (package.stem().string() + " media");
    std::filesystem::create_directories(media);
    RichProject project = richProject(media);
    ProjectPackageWriter writer(package.string());
    for (const VideoLayer& layer : project.document.layers) writer.copyMediaUrl(layer.source.fileURL);
    writer.commit(projectFileOf(project.document, writer.mediaFiles(), VideoResolution{1280, 720}));
    return project;
}

}  // namespace zelvo::testing

#pragma once
// The canvas's standard scene, shared by its tests and its benchmark: a padded, rounded, shadowed
// screen layer on a gradient, a round camera with a border at the bottom right, the cursor moving
// and clicking, a two-line caption with karaoke and the key-press row.

#include "model/ProjectDocument.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::editor::testing {

inline ProjectDocument standardScene(const std::filesystem::path& screenMovie, const std::filesystem::path& cameraMovie,
                                     double seconds) {
    ProjectDocument d;
    d.background.type = BackgroundSettings::BackgroundType::gradient;
    d.background.gradientColors = {{0.36, 0.22, 0.62, 1}, {0.10, 0.35, 0.55, 1}};
    d.background.contentPadding = 0.055;
    d.background.contentCornerRadius = 12;

    VideoLayer screen;
    screen.name = "Display";
    screen.source.type = CapturedSourceType::screen;
    screen.source.fileURL = screenMovie;
    screen.shadow.isEnabled = true;
    screen.shadow.radius = 30;
    VideoLayer camera;
    camera.name = "Camera";
    camera.source.type = CapturedSourceType::camera;
    camera.source.fileURL = cameraMovie;
    camera.position = {0.88, 0.8};
    camera.size = {0.18, 0.32};
    camera.mask = MaskShape(MaskShape::Kind::circle);
    camera.border.isEnabled = true;
    camera.border.width = 6;
    d.layers = {screen, camera};

    d.timeline.duration = seconds;
    auto cursor = std::make_shared<std::vector<CursorEvent>>();
    const int samples = int(seconds * 60);
    for (int i = 0; i < samples; ++i) {
        CursorEvent e;
        e.id = Uuid::random();
        e.timestamp = i / 60.0;
        e.position = {0.2 + 0.6 * (i % 240) / 240.0, 0.3 + 0.002 * (i % 50)};
        if (i % 90 == 45) e.type.kind = CursorEvent::EventType::Kind::leftClick;
        cursor->push_back(e);
    }
    d.timeline.cursorEvents = cursor;
    auto keys = std::make_shared<std::vector<KeyEvent>>();
    for (int i = 0; i < int(seconds / 0.3); ++i)
        keys->push_back({Uuid::random(), i * 0.3, i % 6 == 5 ? "Space" : std::string(1, char('a' + i % 26)),
                         false, false});
    d.timeline.keyEvents = keys;
    d.keyboardOverlaySettings.isEnabled = true;
    d.cursorSettings.clickZoomEnabled = false;  // the frame keeps still around the clicks

    TranscriptionSegment caption;
    caption.duration = seconds;
    const char* words[] = {"Here", "we",  "open",  "the", "settings", "panel", "and",    "choose",
                           "a",    "new", "theme", "for", "the",      "whole", "editor", "window"};
    for (int i = 0; i < 16; ++i) {
        caption.words.push_back({Uuid::random(), words[i], i * seconds / 16, seconds / 16});
        caption.text += std::string(i ? " " : "") + words[i];
    }
    caption.style.maxWordsPerLine = 16;
    caption.style.maxWidth = 0.5;  // two lines on the canvas
    d.transcriptionSegments = {caption};
    d.showCaptions = true;
    return d;
}

}  // namespace zelvo::editor::testing

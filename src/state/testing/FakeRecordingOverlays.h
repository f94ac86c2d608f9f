#pragma once
// Overlays, Instant preview and sounds that write what they are told into one shared list of
// lines ("countdown 3", "countdown hide", "sound Tink", ...). Thread: the test's thread.

#include <string>
#include <vector>

#include "state/InstantPreviewWindow.h"
#include "state/RecordingOverlays.h"
#include "state/SystemSounds.h"

namespace zelvo::testing {

struct OverlayLog {
    std::vector<std::string> lines;
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

class FakeCountdownOverlay final : public CountdownOverlay {
public:
    explicit FakeCountdownOverlay(OverlayLog& log) : log_(log) {}
    void show(int seconds) override {
        shown = seconds;
        log_.lines.push_back("countdown " + std::to_string(seconds));
    }
    void hide() override {
        shown = 0;
        log_.lines.push_back("countdown hide");
    }
    int shown = 0;  // the number on screen, 0 for none

private:
    OverlayLog& log_;
};

class FakeRegionHighlightOverlay final : public RegionHighlightOverlay {
public:
    explicit FakeRegionHighlightOverlay(OverlayLog& log) : log_(log) {}
    void show(Rect area) override {
        framed = area;
        log_.lines.push_back("highlight show");
    }
    void hide() override {
        framed.reset();
        log_.lines.push_back("highlight hide");
    }
    std::optional<Rect> framed;

private:
    OverlayLog& log_;
};

class FakeDrawingOverlayWindow final : public DrawingOverlayWindow {
public:
    explicit FakeDrawingOverlayWindow(OverlayLog& log) : log_(log) {}
    std::vector<DrawingStroke> takeStrokes() override { return std::exchange(strokes, {}); }
    void hide() override { log_.lines.push_back("drawing hide"); }
    std::vector<DrawingStroke> strokes;

private:
    OverlayLog& log_;
};

class FakeInstantPreviewWindow final : public InstantPreviewWindow {
public:
    explicit FakeInstantPreviewWindow(OverlayLog& log) : log_(log) {}
    void show(FrameProvider provider) override {
        frameProvider = std::move(provider);
        log_.lines.push_back("preview show");
    }
    void hide() override {
        frameProvider = nullptr;
        log_.lines.push_back("preview hide");
    }
    FrameProvider frameProvider;

private:
    OverlayLog& log_;
};

class FakeSystemSounds final : public SystemSounds {
public:
    explicit FakeSystemSounds(OverlayLog& log) : log_(log) {}
    void play(std::string_view name) override { log_.lines.push_back("sound " + std::string(name)); }

private:
    OverlayLog& log_;
};

}  // namespace zelvo::testing

#pragma once
// An editor state with recorded usage events, a wallpaper library over a temporary folder of small
// pictures, a thumbnail loader and a fake media chooser, for the Layouts panel's tests.

#include "accounts/AnalyticsService.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/WallpaperLoader.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/testing/StateFixture.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

#include <memory>

namespace zelvo::testing {

inline VideoLayer layerOf(CapturedSourceType type, ShadowSettings shadow = {}) {
    VideoLayer layer;
    layer.source.type = type;
    layer.shadow = std::move(shadow);
    return layer;
}

struct LayoutsPanelFixture : StateFixture {
    ManualClock clock;
    ManualTimerSource timers{clock};
    RecordingAnalyticsClient analyticsClient;
    AnalyticsService analytics{analyticsClient, *store, timers, "token", "http://127.0.0.1:1"};
    std::unique_ptr<EditorState> editor;
    kit::ThumbnailLoader thumbnails;
    kit::FakeMediaChooser media;
    PanelServices services{&media, &thumbnails};
    std::filesystem::path pictures = std::filesystem::path(dir.path().toStdString()) / "pictures";
    std::unique_ptr<WallpaperLoader> wallpapers;

    LayoutsPanelFixture() {
        editor = std::make_unique<EditorState>(
            preferences(), EditorServices{&clock, &timers, nullptr, nullptr, nullptr, nullptr, &analytics});
        std::filesystem::create_directories(pictures);
        picture("Blue.png", QColor(20, 60, 200));
        picture("Green.png", QColor(20, 160, 60));
        wallpapers = std::make_unique<WallpaperLoader>(std::vector<std::filesystem::path>{pictures},
                                                       std::vector<std::filesystem::path>{});
        [[maybe_unused]] const bool listed = QTest::qWaitFor([this] { return wallpapers->isLoaded(); }, 5000);
    }
    std::filesystem::path picture(const std::string& name, const QColor& color, QSize size = {64, 40}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const std::filesystem::path file = pictures / name;
        image.save(QString::fromStdString(file.string()));
        return file;
    }
    std::vector<RecordingAnalyticsClient::Event> events(const std::string& name) const {
        return analyticsClient.named(name);
    }
};

}  // namespace zelvo::testing

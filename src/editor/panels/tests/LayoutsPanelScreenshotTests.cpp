// The Layouts panel as the right-hand panel shows it, with the real bundled wallpapers' thumbnails,
// on its Wallpaper and its Gradient tab, and whole from the quick layouts to the canvas size; painted under Xvfb when a display is there and written
// into the test's working folder for people to look at after a run.
#include "editor/kit/ThumbnailLoader.h"
#include "editor/panels/BackgroundPanel.h"
#include "editor/panels/CanvasSizeSection.h"
#include "editor/panels/LayoutsPanel.h"
#include "editor/panels/WallpaperGrid.h"
#include "state/WallpaperLoader.h"
#include "state/testing/AppFixture.h"
#include "state/testing/StateFixture.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace zelvo {
namespace {

void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

struct ScreenshotFixture : testing::StateFixture {
    std::unique_ptr<EditorState> editor =
        std::make_unique<EditorState>(EditorPreferences(*store, BundleResources(ZELVO_RESOURCE_FOLDER)));
    kit::ThumbnailLoader thumbnails;
    PanelServices services{nullptr, &thumbnails};
    WallpaperLoader wallpapers{{}, editor->preferences().bundle().bundledBackgrounds()};

    ScreenshotFixture() {
        VideoLayer screen;
        screen.shadow.isEnabled = true;
        editor->setLayers({screen});
        editor->setSuppressPreferencePersistence(true);
    }

    void shoot(BackgroundSettings::BackgroundType type, const char* file) {
        BackgroundSettings background = editor->background();
        background.type = type;
        background.imageURL = editor->preferences().bundle().bundledBackgrounds().at(5);
        background.gradientColors = BackgroundPanel::presetColors(2);
        editor->setBackground(background);
        ASSERT_TRUE(QTest::qWaitFor([&] { return wallpapers.isLoaded(); }, 5000));

        QScrollArea host;
        host.setPalette(Theme::palette());
        host.setWidgetResizable(true);
        host.setFrameShape(QFrame::NoFrame);
        auto* panel = new LayoutsPanel(*editor, services, wallpapers);
        host.setWidget(panel);
        host.resize(296, 900);
        host.show();
        settle();
        if (type == BackgroundSettings::BackgroundType::wallpaper) {
            const auto tiles = panel->background()->wallpaperGrid()->tiles();
            ASSERT_EQ(tiles.size(), 8u);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::all_of(tiles.begin(), tiles.end(),
                                       [](WallpaperTile* t) { return t->hasPicture(); });
                },
                10000));
        }
        settle();
        EXPECT_TRUE(host.grab().save(QString::fromUtf8(file)));
    }
};

TEST(LayoutsPanelScreenshot, TheWallpaperTabWithTheBundledWallpapers) {
    ScreenshotFixture f;
    ASSERT_EQ(f.editor->preferences().bundle().bundledBackgrounds().size(), 8u);
    f.shoot(BackgroundSettings::BackgroundType::wallpaper, "layouts-panel-wallpaper.png");
}

TEST(LayoutsPanelScreenshot, TheGradientTab) {
    ScreenshotFixture f;
    f.shoot(BackgroundSettings::BackgroundType::gradient, "layouts-panel-gradient.png");
}

// Every section at once: two quick-layout-sized layers, two saved layouts, the custom size row open.
TEST(LayoutsPanelScreenshot, TheWholePanel) {
    testing::AppFixture f;
    const BundleResources bundle(ZELVO_RESOURCE_FOLDER);
    kit::ThumbnailLoader thumbnails;
    PanelServices services{nullptr, &thumbnails};
    WallpaperLoader wallpapers{{}, bundle.bundledBackgrounds()};
    EditorState& editor = f.editor();
    editor.setSuppressPreferencePersistence(true);
    VideoLayer screen;
    screen.source.type = CapturedSourceType::screen;
    screen.shadow.isEnabled = true;
    VideoLayer camera;
    camera.source.type = CapturedSourceType::camera;
    editor.setLayers({screen, camera});
    editor.setOriginalRecordingResolution(VideoResolution{1920, 1080});
    editor.saveCurrentLayout("Talking head");
    editor.saveCurrentLayout("Demo with picture in picture");
    BackgroundSettings background = editor.background();
    background.type = BackgroundSettings::BackgroundType::wallpaper;
    background.imageURL = bundle.bundledBackgrounds().at(5);
    editor.setBackground(background);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wallpapers.isLoaded(); }, 5000));

    auto* panel = new LayoutsPanel(editor, services, wallpapers);
    QScrollArea host;
    host.setPalette(Theme::palette());
    host.setWidgetResizable(true);
    host.setFrameShape(QFrame::NoFrame);
    host.setWidget(panel);
    host.resize(296, 900);
    host.show();
    settle();
    // "Custom…" from the size menu opens the row prefilled.
    panel->canvasSize()->face()->click();
    settle();
    QMenu* menu = panel->canvasSize()->menu();
    ASSERT_NE(menu, nullptr);
    menu->actions().last()->trigger();
    menu->close();
    settle();
    ASSERT_EQ(panel->canvasSize()->widthField()->text(), "1920");
    host.resize(296, panel->sizeHint().height());
    const auto tiles = panel->background()->wallpaperGrid()->tiles();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(tiles.begin(), tiles.end(), [](WallpaperTile* t) { return t->hasPicture(); }); },
        10000));
    settle();
    EXPECT_TRUE(host.grab().save(QStringLiteral("layouts-panel-whole.png")));
}

}  // namespace
}  // namespace zelvo

// The Layouts panel's flows as a user clicks them: quick layouts and the frames they give, saved
// layouts found again in a later recording (whose layers have new ids), the save popover, the
// opening slide and the canvas size, with the undo steps and usage events each takes or not.

#include "editor/controls/Popover.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "editor/kit/testing/PanelChecks.h"
#include "editor/panels/CanvasSizeSection.h"
#include "editor/panels/LayoutsPanel.h"
#include "editor/panels/QuickLayoutsSection.h"
#include "editor/panels/SavedLayoutsSection.h"
#include "editor/panels/WallpaperGrid.h"
#include "editor/panels/tests/LayoutsPanelFixture.h"
#include "state/WallpaperLoader.h"
#include "state/testing/AppFixture.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace zelvo {
namespace {

using Type = CapturedSourceType;
using testing::layerOf;

// What a layout arranges of each layer.
std::vector<std::tuple<Point, Size, bool>> geometry(const std::vector<VideoLayer>& layers) {
    std::vector<std::tuple<Point, Size, bool>> out;
    for (const VideoLayer& layer : layers) out.emplace_back(layer.position, layer.size, layer.isVisible);
    return out;
}

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct LayoutsFixture : testing::AppFixture {
    kit::ThumbnailLoader thumbnails;
    kit::FakeMediaChooser media;
    PanelServices services{&media, &thumbnails};
    WallpaperLoader wallpapers{{}, {}};
    std::unique_ptr<LayoutsPanel> panel;

    explicit LayoutsFixture(std::vector<VideoLayer> layers = {layerOf(Type::screen), layerOf(Type::camera)}) {
        editor().setLayers(std::move(layers));
        open();
    }
    void open() {
        panel = std::make_unique<LayoutsPanel>(editor(), services, wallpapers);
        panel->resize(296, 1200);
        panel->show();
        settle();
    }
    QuickLayoutsSection& quick() const { return *panel->quickLayouts(); }
    SavedLayoutsSection& saved() const { return *panel->savedLayouts(); }
    CanvasSizeSection& canvas() const { return *panel->canvasSize(); }
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    }
    std::vector<std::string> offeredTiles() const {
        std::vector<std::string> names;
        if (quick().isHidden()) return names;
        for (QuickLayoutTile* tile : quick().offeredTiles()) names.push_back(tile->name().toStdString());
        return names;
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& row : saved().rows()) names.push_back(row.apply->text().toStdString());
        return names;
    }
    // A layout whose entries name layers of another recording, by kind and place.
    Layout savedFromAnotherRecording(const std::string& name, std::vector<std::pair<Type, Rect>> entries) {
        std::vector<VideoLayer> layers;
        for (const auto& [type, frame] : entries) {
            VideoLayer layer = layerOf(type);
            layer.position = {frame.x(), frame.y()};
            layer.size = frame.size;
            layers.push_back(layer);
        }
        return captureLayout(name, layers);
    }
    std::size_t eventCount(const std::string& name) const { return analyticsClient.named(name).size(); }
    // The menu opened from the face, and its entry titled `title` (before its size).
    QAction* menuEntry(const QString& title) {
        click(canvas().face());
        QMenu* menu = canvas().menu();
        if (!menu) return nullptr;
        for (QAction* action : menu->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == title) return action;
        return nullptr;
    }
    void choose(const QString& title) {
        QAction* entry = menuEntry(title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        entry->trigger();
        canvas().menu()->close();
        settle();
    }
    void closeMenu() {
        if (canvas().menu()) canvas().menu()->close();
        settle();
    }
};

// ---- Quick layouts ----

TEST(LayoutsPanel, QuickLayoutsOfferedByLayerCountAndCameraCursor) {
    const std::vector<std::string> all{"Full Screen", "Camera Only", "50 / 50", "70 / 30", "30 / 70", "Pip Small"};
    const std::vector<std::string> small{"Full Screen", "Pip Small"};
    struct Case {
        int layers;
        bool cursorVisible;
        bool cameraCursor;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {0, true, false, all},   {1, true, false, all},  {2, true, false, all},   {3, true, false, {}},
        {0, true, true, small},  {2, true, true, small}, {3, true, true, {}},     {2, false, true, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.layers << " layers, cursor " << c.cursorVisible << " camera " << c.cameraCursor);
        std::vector<VideoLayer> layers;
        for (int i = 0; i < c.layers; ++i) layers.push_back(layerOf(i == 1 ? Type::camera : Type::screen));
        LayoutsFixture f(layers);
        CursorSettings cursor = f.editor().cursorSettings();
        cursor.isVisible = c.cursorVisible;
        cursor.cameraCursorEnabled = c.cameraCursor;
        f.editor().setCursorSettings(cursor);
        settle();
        EXPECT_EQ(f.offeredTiles(), c.offered);
        EXPECT_EQ(f.quick().isHidden(), c.offered.empty());
    }
}

TEST(LayoutsPanel, EachQuickLayoutGivesItsFramesOnA1080pCanvas) {
    const Size canvas{1920, 1080};
    const Rect untouched = [] {
        VideoLayer layer = layerOf(Type::camera);
        layer.position = {0.3, 0.3};
        layer.size = {0.2, 0.2};
        return layer.frame({1920, 1080});
    }();
    struct Case {
        const char* tile;
        Rect screen;
        bool screenVisible;
        Rect camera;
        bool cameraVisible;
        MaskShape::Kind cameraMask;
    };
    const Case cases[] = {
        {"Full Screen", {0, 0, 1920, 1080}, true, untouched, false, MaskShape::Kind::star},
        {"Camera Only", {384, 216, 384, 216}, false, {0, 0, 1920, 1080}, true, MaskShape::Kind::none},
        {"50 / 50", {0, 0, 960, 1080}, true, {960, 0, 960, 1080}, true, MaskShape::Kind::rectangle},
        {"70 / 30", {0, 0, 1344, 1080}, true, {1344, 0, 576, 1080}, true, MaskShape::Kind::rectangle},
        {"30 / 70", {576, 0, 1344, 1080}, true, {0, 0, 576, 1080}, true, MaskShape::Kind::rectangle},
        {"Pip Small", {0, 0, 1920, 1080}, true, {57.6, 777.6, 480, 270}, true, MaskShape::Kind::circle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        VideoLayer screen = layerOf(Type::screen);
        VideoLayer camera = layerOf(Type::camera);
        for (VideoLayer* layer : {&screen, &camera}) {
            layer->position = {0.3, 0.3};
            layer->size = {0.2, 0.2};
            layer->mask = MaskShape::star(5);
        }
        LayoutsFixture f({screen, camera});
        QSignalSpy published(&f.editor(), &EditorState::layersChanged);
        const int refreshes = f.panel->bindings()->refreshCount();
        f.click(f.quick().tile(QString::fromUtf8(c.tile)));

        const auto& layers = f.editor().layers();
        const auto expectFrame = [&](const VideoLayer& layer, const Rect& want) {
            const Rect got = layer.frame(canvas);
            EXPECT_NEAR(got.x(), want.x(), 1e-6);
            EXPECT_NEAR(got.y(), want.y(), 1e-6);
            EXPECT_NEAR(got.width(), want.width(), 1e-6);
            EXPECT_NEAR(got.height(), want.height(), 1e-6);
        };
        expectFrame(layers[0], c.screen);
        expectFrame(layers[1], c.camera);
        EXPECT_EQ(layers[0].isVisible, c.screenVisible);
        EXPECT_EQ(layers[1].isVisible, c.cameraVisible);
        EXPECT_EQ(layers[0].mask.kind, MaskShape::Kind::star);  // a screen's mask is never touched
        EXPECT_EQ(layers[1].mask.kind, c.cameraMask);
        // One undo step, one change of the layers, one refresh of the panel; no usage event.
        EXPECT_EQ(f.editor().undoDepth(), 1u);
        EXPECT_EQ(published.count(), 1);
        EXPECT_EQ(f.panel->bindings()->refreshCount(), refreshes + 1);
        EXPECT_TRUE(f.analyticsClient.events.empty());
        f.editor().undo();
        expectFrame(f.editor().layers()[1], untouched);
    }
}

TEST(LayoutsPanel, FiftyFiftyPutsTwoScreensIntoTheLeftHalf) {
    LayoutsFixture f({layerOf(Type::screen), layerOf(Type::window)});
    f.click(f.quick().tile("50 / 50"));
    for (const VideoLayer& layer : f.editor().layers()) {
        const Rect frame = layer.frame({1920, 1080});
        EXPECT_DOUBLE_EQ(frame.x(), 0);
        EXPECT_DOUBLE_EQ(frame.width(), 960);
    }
}

// ---- Saved layouts ----

TEST(LayoutsPanel, ASavedLayoutFindsItsLayersByIdAlone) {
    const Rect screenPlace{0.3, 0.4, 0.6, 0.6};
    const Rect cameraPlace{0.8, 0.8, 0.2, 0.2};
    enum class Saved { fromTheseLayers, fromAnotherRecording, oldLayoutOfOtherIds };
    struct Case {
        const char* what;
        Saved saved;
        bool matches;
    };
    const Case cases[] = {
        {"the same layers, by id", Saved::fromTheseLayers, true},
        {"a later recording: other ids, though of the same kinds", Saved::fromAnotherRecording, false},
        {"entries naming neither these ids nor a kind", Saved::oldLayoutOfOtherIds, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutsFixture f;
        Layout layout;
        switch (c.saved) {
        case Saved::fromTheseLayers: {
            std::vector<VideoLayer> placed = f.editor().layers();
            placed[0].position = screenPlace.origin;
            placed[0].size = screenPlace.size;
            placed[1].position = cameraPlace.origin;
            placed[1].size = cameraPlace.size;
            layout = captureLayout("Mine", placed);
            break;
        }
        case Saved::fromAnotherRecording:
            layout = f.savedFromAnotherRecording("Mine", {{Type::screen, screenPlace}, {Type::camera, cameraPlace}});
            break;
        case Saved::oldLayoutOfOtherIds:
            layout.name = "Mine";
            layout.layerCount = 2;
            layout.layerProperties[Uuid::random()] = {screenPlace.origin, screenPlace.size, 0};
            break;
        }
        f.editor().setSavedLayouts({layout});
        settle();
        ASSERT_EQ(f.rowNames(), std::vector<std::string>{"Mine"});
        const auto before = geometry(f.editor().layers());
        f.click(f.saved().rows()[0].apply);

        const auto& layers = f.editor().layers();
        if (c.matches) {
            EXPECT_EQ(layers[0].position, screenPlace.origin);
            EXPECT_EQ(layers[0].size, screenPlace.size);
            EXPECT_EQ(layers[1].position, cameraPlace.origin);
            EXPECT_EQ(layers[1].size, cameraPlace.size);
            EXPECT_EQ(f.editor().undoDepth(), 1u);
            const auto applied = f.analyticsClient.named("Layout Applied");
            ASSERT_EQ(applied.size(), 1u);
            ASSERT_TRUE(applied[0].properties.contains("name"));
            EXPECT_EQ(applied[0].properties.at("name"), AnalyticsValue(std::string("Mine")));
            f.editor().undo();
            EXPECT_EQ(geometry(f.editor().layers()), before);
        } else {
            EXPECT_EQ(geometry(layers), before);
            EXPECT_EQ(f.editor().undoDepth(), 0u);
            // Silent: no step, no event, nothing shown.
            EXPECT_EQ(f.eventCount("Layout Applied"), 0u);
        }
    }
}

TEST(LayoutsPanel, SavedLayoutsAreListedByTheirLayerCount) {
    struct Case {
        int layers;
        std::vector<std::string> listed;
    };
    const Case cases[] = {{1, {"Any"}}, {2, {"Two", "Any"}}, {3, {"Any"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        LayoutsFixture f;
        Layout two = captureLayout("Two", f.editor().layers());
        Layout any = captureLayout("Any", f.editor().layers());
        any.layerCount = 0;
        f.editor().setSavedLayouts({two, any});
        std::vector<VideoLayer> layers;
        for (int i = 0; i < c.layers; ++i) layers.push_back(layerOf(Type::screen));
        f.editor().setLayers(layers);
        settle();
        EXPECT_EQ(f.rowNames(), c.listed);
        EXPECT_FALSE(f.saved().group()->isHidden());
    }
}

TEST(LayoutsPanel, OneUndoAfterAViewKeyframeFromALayoutTakesBackOnlyTheKeyframe) {
    LayoutsFixture f;
    f.editor().setPlayhead(4);
    std::vector<VideoLayer> placed = f.editor().layers();
    placed[0].position = {0.3, 0.5};
    placed[1].position = {0.8, 0.5};
    f.editor().setSavedLayouts({captureLayout("Talk", placed)});
    settle();
    f.click(f.saved().rows()[0].keyframe);
    const auto arranged = geometry(f.editor().layers());

    ASSERT_EQ(f.editor().viewKeyframes().size(), 1u);
    EXPECT_EQ(f.editor().viewKeyframes()[0].name, "Talk");
    EXPECT_EQ(f.editor().viewKeyframes()[0].time, 4);
    EXPECT_EQ(f.editor().layers()[1].position, (Point{0.8, 0.5}));
    EXPECT_EQ(f.editor().undoDepth(), 1u);
    EXPECT_TRUE(f.analyticsClient.events.empty());
    f.editor().undo();
    EXPECT_TRUE(f.editor().viewKeyframes().empty());
    EXPECT_EQ(geometry(f.editor().layers()), arranged);
    EXPECT_EQ(f.editor().undoDepth(), 0u);

    // A layout that matches nothing adds no keyframe and takes no step.
    Layout stale;
    stale.name = "Stale";
    stale.layerProperties[Uuid::random()] = {{0.1, 0.1}, {0.1, 0.1}, 0};
    f.editor().setSavedLayouts({stale});
    settle();
    f.click(f.saved().rows()[0].keyframe);
    EXPECT_TRUE(f.editor().viewKeyframes().empty());
    EXPECT_EQ(f.editor().undoDepth(), 0u);
}

// The wallpaper tiles keep the panel's insets with the host's scroll bar and without it.
TEST(LayoutsPanel, WallpaperTilesKeepTheInsetsWithOrWithoutAScrollBar) {
    for (const int height : {400, 4000}) {
        SCOPED_TRACE(height);
        testing::LayoutsPanelFixture f;
        f.picture("Red.png", QColor(200, 20, 20));
        f.picture("Grey.png", QColor(90, 90, 90));
        f.wallpapers = std::make_unique<WallpaperLoader>(std::vector<std::filesystem::path>{f.pictures},
                                                         std::vector<std::filesystem::path>{});
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.wallpapers->isLoaded(); }, 5000));
        testing::ScrollingHost host(height);
        host.hold(new LayoutsPanel(*f.editor, f.services, *f.wallpapers));
        settle();
        host.settleLayout();
        EXPECT_EQ(host.scroll->verticalScrollBar()->isVisible(), height == 400);
        std::vector<const WallpaperTile*> tiles;
        for (const WallpaperTile* tile : host.panel()->findChildren<WallpaperTile*>())
            if (testing::shownIn(tile, host.panel())) tiles.push_back(tile);
        ASSERT_GE(tiles.size(), 4u);
        for (const WallpaperTile* tile : tiles) {
            const QRect at = testing::rectIn(tile, host.panel());
            EXPECT_GE(at.left(), 16);
            EXPECT_LE(at.right(), host.width() - 16 - 1) << tile->toolTip().toStdString();
        }
        const QStringList faults = testing::layoutFaults(host.panel(), host.width());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LayoutsPanel, WithNoSavedLayoutTheSavedPresetsGroupDoesNotShow) {
    LayoutsFixture f;
    ASSERT_TRUE(f.editor().savedLayouts().empty());
    EXPECT_TRUE(f.saved().group()->isHidden());
}

TEST(LayoutsPanel, DeletingASavedLayoutStoresTheListWithoutAnUndoStep) {
    LayoutsFixture f;
    Layout first = captureLayout("First", f.editor().layers());
    Layout second = captureLayout("Second", f.editor().layers());
    f.editor().setSavedLayouts({first, second});
    settle();
    f.click(f.saved().rows()[0].remove);
    EXPECT_EQ(f.rowNames(), std::vector<std::string>{"Second"});
    ASSERT_EQ(f.editor().loadLayouts().size(), 1u);
    EXPECT_EQ(f.editor().loadLayouts()[0].id, second.id);
    EXPECT_EQ(f.eventCount("Layout Deleted"), 1u);
    EXPECT_TRUE(f.analyticsClient.named("Layout Deleted")[0].properties.empty());
    EXPECT_EQ(f.editor().undoDepth(), 0u);

    // The last one takes the whole group with it, divider and header included.
    f.click(f.saved().rows()[0].remove);
    EXPECT_TRUE(f.rowNames().empty());
    EXPECT_TRUE(f.saved().group()->isHidden());
}

TEST(LayoutsPanel, TheSavePopoverKeepsACancelledNameAndClearsASavedOne) {
    LayoutsFixture f;
    f.click(f.saved().saveButton());
    ASSERT_NE(f.saved().savePopover(), nullptr);
    EXPECT_TRUE(f.saved().savePopover()->isVisible());
    QLineEdit* name = f.saved().nameField();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(f.saved().confirmButton()->isEnabled());
    QTest::keyClicks(name, " ");
    EXPECT_TRUE(f.saved().confirmButton()->isEnabled());  // a name of spaces is a name
    QTest::keyClicks(name, "Demo");
    f.click(f.saved().cancelButton());
    EXPECT_FALSE(f.saved().savePopover()->isVisible());
    EXPECT_TRUE(f.editor().savedLayouts().empty());

    f.click(f.saved().saveButton());
    EXPECT_EQ(name->text(), " Demo");
    f.click(f.saved().confirmButton());
    ASSERT_EQ(f.editor().savedLayouts().size(), 1u);
    EXPECT_EQ(f.editor().savedLayouts()[0].name, " Demo");
    EXPECT_EQ(f.editor().savedLayouts()[0].layerCount, 2);
    EXPECT_FALSE(f.saved().savePopover()->isVisible());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(f.rowNames(), std::vector<std::string>{" Demo"});
    EXPECT_TRUE(f.analyticsClient.events.empty());
    EXPECT_EQ(f.editor().undoDepth(), 0u);
}

// ---- Opening slide ----

TEST(LayoutsPanel, CreateOpeningSlideSwitchesItOnAndShowsTheSettings) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {{"", "Zelvo"}, {"Welcome", "Welcome"}, {" ", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LayoutsFixture f;
        ThumbnailSettings slide = f.editor().thumbnailSettings();
        slide.isEnabled = false;
        slide.overlayText = c.text;
        f.editor().setThumbnailSettings(slide);
        f.editor().setPlayhead(3);
        f.editor().setSelectedLayerID(f.editor().layers()[0].id);
        QSignalSpy slides(&f.editor(), &EditorState::thumbnailSettingsChanged);
        f.click(f.panel->openingSlideButton());

        EXPECT_TRUE(f.editor().thumbnailSettings().isEnabled);
        EXPECT_EQ(f.editor().thumbnailSettings().overlayText, c.shown);
        EXPECT_EQ(slides.count(), 1);
        EXPECT_EQ(f.editor().playhead(), 0);
        EXPECT_EQ(f.editor().rightPanelMode(), RightPanelMode::settings);
        EXPECT_FALSE(f.editor().selectedLayerID());
        EXPECT_EQ(f.editor().undoDepth(), 0u);
        const auto toggled = f.analyticsClient.named("Thumbnail Toggled");
        ASSERT_EQ(toggled.size(), 1u);
        EXPECT_EQ(toggled[0].properties.at("enabled"), AnalyticsValue(true));
        EXPECT_EQ(toggled[0].properties.at("source"), AnalyticsValue(std::string("layouts")));
    }
}

// ---- Canvas size ----

TEST(LayoutsPanel, TypedCanvasSizesAreClampedAndEvenAndRejectedOnesSendNothing) {
    struct Case {
        const char* width;
        const char* height;
        std::optional<VideoResolution> applied;
    };
    const Case cases[] = {
        {"1921", "1081", VideoResolution{1922, 1082}},
        {"100", "1080", VideoResolution{320, 1080}},
        {"99999", "1080", VideoResolution{7680, 1080}},
        {"-5", "1080", VideoResolution{320, 1080}},
        {"+800", "600", VideoResolution{800, 600}},
        {"7679", "321", VideoResolution{7680, 322}},
        {"800px", "600", std::nullopt},
        {" 800", "600", std::nullopt},
        {"800.0", "600", std::nullopt},
        {"", "600", std::nullopt},
        {"800", "", std::nullopt},
        {"99999999999999999999", "600", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.width << "' x '" << c.height << "'");
        LayoutsFixture f;
        ExportSettings settings = f.app->exportSettings();
        settings.resolution = {1280, 720};
        settings.preset = ExportPreset::highQuality1080p;
        f.app->setExportSettings(settings);
        f.choose("Custom\u2026");
        ASSERT_TRUE(f.canvas().customRow()->isVisibleTo(f.panel.get()));
        EXPECT_EQ(f.canvas().widthField()->text(), "1280");
        EXPECT_EQ(f.canvas().heightField()->text(), "720");
        f.canvas().widthField()->setText(QString::fromUtf8(c.width));
        f.canvas().heightField()->setText(QString::fromUtf8(c.height));
        f.click(f.canvas().applyButton());

        if (c.applied) {
            EXPECT_EQ(f.app->exportSettings().resolution, *c.applied);
            EXPECT_EQ(f.app->exportSettings().preset, ExportPreset::custom);
            EXPECT_EQ(f.canvas().widthField()->text(), QString::number(c.applied->width));
            EXPECT_EQ(f.canvas().heightField()->text(), QString::number(c.applied->height));
            EXPECT_EQ(f.canvas().face()->text(),
                      QString::number(c.applied->width) + " \u00d7 " + QString::number(c.applied->height));
            const auto sent = f.analyticsClient.named("Canvas Size Changed");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].properties.at("preset"), AnalyticsValue(std::string("Custom")));
        } else {
            EXPECT_EQ(f.app->exportSettings().resolution, (VideoResolution{1280, 720}));
            EXPECT_EQ(f.app->exportSettings().preset, ExportPreset::highQuality1080p);
            EXPECT_EQ(f.canvas().widthField()->text(), QString::fromUtf8(c.width));
            EXPECT_EQ(f.eventCount("Canvas Size Changed"), 0u);
        }
        EXPECT_TRUE(f.canvas().customRow()->isVisibleTo(f.panel.get()));  // stays open
        EXPECT_EQ(f.editor().undoDepth(), 0u);
    }
}

TEST(LayoutsPanel, MenuEntriesSetTheSizeAndPresetWithCurrentFittedLikeATypedSize) {
    struct Case {
        std::optional<VideoResolution> recorded;
        const char* entry;
        VideoResolution size;
        ExportPreset preset;
    };
    const Case cases[] = {
        {VideoResolution{1920, 1080}, "Current", {1920, 1080}, ExportPreset::custom},
        {VideoResolution{1001, 677}, "Current", {1002, 678}, ExportPreset::custom},
        {VideoResolution{200, 9000}, "Current", {320, 7680}, ExportPreset::custom},
        {std::nullopt, "16:9 HD", {1920, 1080}, ExportPreset::highQuality1080p},
        {std::nullopt, "16:9 4K", {3840, 2160}, ExportPreset::highQuality4K},
        {std::nullopt, "9:16", {1080, 1920}, ExportPreset::mobilePortrait9x16},
        {std::nullopt, "1:1", {1080, 1080}, ExportPreset::mobileSquare1x1},
        {std::nullopt, "4:5", {1080, 1350}, ExportPreset::mobilePortrait4x5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        LayoutsFixture f;
        f.editor().setOriginalRecordingResolution(c.recorded);
        f.choose("Custom\u2026");
        f.choose(QString::fromUtf8(c.entry));
        EXPECT_EQ(f.app->exportSettings().resolution, c.size);
        EXPECT_EQ(f.app->exportSettings().preset, c.preset);
        EXPECT_FALSE(f.canvas().customRow()->isVisibleTo(f.panel.get()));
        const auto sent = f.analyticsClient.named("Canvas Size Changed");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].properties.at("preset"), AnalyticsValue(std::string(c.entry)));
        EXPECT_EQ(f.editor().undoDepth(), 0u);
    }
}

TEST(LayoutsPanel, TheMenuOffersCurrentOnlyWithARecordedSizeAndChecksEveryMatch) {
    LayoutsFixture f;
    ExportSettings settings = f.app->exportSettings();
    settings.resolution = {1920, 1080};
    f.app->setExportSettings(settings);
    const auto entries = [&] {
        std::vector<std::pair<QString, bool>> out;
        f.click(f.canvas().face());
        for (QAction* action : f.canvas().menu()->actions())
            if (!action->isSeparator()) out.emplace_back(action->text(), action->isChecked());
        f.closeMenu();
        return out;
    };
    using Entries = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entries(), (Entries{{"16:9 HD\t1920\u00d71080", true},
                                  {"16:9 4K\t3840\u00d72160", false},
                                  {"9:16\t1080\u00d71920", false},
                                  {"1:1\t1080\u00d71080", false},
                                  {"4:5\t1080\u00d71350", false},
                                  {"Custom\u2026", false}}));
    f.editor().setOriginalRecordingResolution(VideoResolution{1920, 1080});
    const Entries withCurrent = entries();
    ASSERT_EQ(withCurrent.size(), 7u);
    EXPECT_EQ(withCurrent[0], (std::pair<QString, bool>{"Current\t1920\u00d71080", true}));
    EXPECT_EQ(withCurrent[1], (std::pair<QString, bool>{"16:9 HD\t1920\u00d71080", true}));
    EXPECT_EQ(f.canvas().face()->text(), "1920 \u00d7 1080");
}

}  // namespace
}  // namespace zelvo

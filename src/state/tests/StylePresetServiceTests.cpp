#include <gtest/gtest.h>

#include <filesystem>

#include "documents/StylePresetPackage.h"
#include "platform/core/testing/LogCapture.h"
#include "state/StylePresetService.h"
#include "state/tests/ServiceTestSupport.h"
#include "state/tests/TestMedia.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using testing::entriesOf;
using testing::finish;
using testing::readFile;
using testing::writeFile;

class StylePresetServiceTest : public ::testing::Test {
protected:
    fs::path file(const fs::path& relative, const std::string& content) {
        testing::writeMedia(root_ / relative, content);
        return root_ / relative;
    }
    std::string package(const std::string& name = "Brand.zelvostyle") const {
        return (root_ / name).string();
    }
    fs::path presets() const { return folders_.roots().applicationSupport / "StylePresets"; }

    static VideoLayer layer(std::string name, CapturedSourceType type) {
        VideoLayer l;
        l.name = std::move(name);
        l.source.type = type;
        return l;
    }

    // An editor with a look of its own: media in all four places, a camera and two screen layers.
    std::unique_ptr<EditorState> styledEditor() {
        auto editor = state_.editor();
        editor->setSuppressPreferencePersistence(true);
        BackgroundSettings background;
        background.type = BackgroundSettings::BackgroundType::image;
        background.imageURL = file("pictures/bg.png", "bg");
        editor->setBackground(background);
        LogoOverlay logo;
        logo.imageURL = file("pictures/logo.png", "logo");
        editor->setLogoOverlay(logo);
        ThumbnailSettings slide;
        slide.videoURL = file("a/intro.mov", "intro a");
        editor->setThumbnailSettings(slide);
        editor->setCloserSettings(testing::closer(true, std::nullopt, file("b/intro.mov", "intro b")));
        VideoLayer camera = layer("Camera", CapturedSourceType::camera);
        camera.mask = MaskShape(MaskShape::Kind::circle);
        camera.position = {0.9, 0.9};
        VideoLayer screen = layer("Display", CapturedSourceType::screen);
        screen.cornerRadius = 0.3;
        editor->setLayers({screen, camera, layer("Window", CapturedSourceType::window)});
        editor->setSuppressPreferencePersistence(false);
        return editor;
    }

    testing::StateFixture state_;
    fs::path root_ = fs::path(state_.dir.path().toStdString()) / "work";
    PrivateFolders folders_{PrivateFolderRoots{fs::path(state_.dir.path().toStdString()) / "cache",
                                               fs::path(state_.dir.path().toStdString()) / "data/zelvo",
                                               fs::path(state_.dir.path().toStdString()) / "logs"}};
};

TEST_F(StylePresetServiceTest, ExportsTheLookWithItsMediaAndImportsItIntoThePresetFolder) {
    const auto editor = styledEditor();
    // An older package in the way is replaced whole.
    writeFile(package() + "/preset.json", "{}");
    writeFile(package() + "/media/old.png", "old");
    ExportSettings exportSettings;
    exportSettings.resolution = {1280, 720};
    StylePresetService::exportPreset(*editor, package(), exportSettings);

    EXPECT_FALSE(fs::exists(package() + "/media/old.png"));
    EXPECT_TRUE(readFile(package() + "/media/intro.mov").ends_with("intro a"));
    EXPECT_TRUE(readFile(package() + "/media/intro_2.mov").ends_with("intro b"));
    const StylePreset written = readStylePresetPackage(package());
    EXPECT_EQ(written.name, "Brand");
    EXPECT_EQ(written.exportResolution, (VideoResolution{1280, 720}));
    EXPECT_EQ(written.mediaFiles.size(), 4u);
    EXPECT_EQ(written.mediaFiles.at((root_ / "b/intro.mov").string()), "media/intro_2.mov");
    ASSERT_TRUE(written.cameraLook && written.screenLook);
    EXPECT_EQ(written.cameraLook->mask.kind, MaskShape::Kind::circle);
    EXPECT_DOUBLE_EQ(written.screenLook->cornerRadius, 0.3);  // the first screen layer
    EXPECT_FALSE(written.instantCameraLayout);
    EXPECT_TRUE(written.instantCameraShadow);
    // The locations are written as they were on this machine.
    EXPECT_EQ(written.background.imageURL, editor->background().imageURL);

    // On another machine: the originals are gone and the copies land in the preset folder.
    fs::remove_all(root_ / "pictures");
    fs::remove_all(root_ / "a");
    fs::remove_all(root_ / "b");
    const StylePreset imported = StylePresetService::importPreset(package(), folders_).preset;
    ASSERT_EQ(entriesOf(presets()), 1);
    const fs::path folder = fs::directory_iterator(presets())->path();
    EXPECT_EQ(imported.background.imageURL, folder / "bg.png");
    EXPECT_EQ(imported.logoOverlay->imageURL, folder / "logo.png");
    EXPECT_EQ(imported.thumbnailSettings.videoURL, folder / "intro.mov");
    EXPECT_EQ(imported.closerSettings.videoURL, folder / "intro_2.mov");
    EXPECT_TRUE(readFile(folder / "intro_2.mov").ends_with("intro b"));
    EXPECT_EQ(imported.mediaFiles, written.mediaFiles);

    // Imported twice: a folder of its own each time.
    StylePresetService::importPreset(package(), folders_).preset;
    EXPECT_EQ(entriesOf(presets()), 2);
}

TEST_F(StylePresetServiceTest, MissingMediaAreLeftOutAndTheExportGoesOn) {
    testing::LogCapture log;
    auto editor = state_.editor();
    BackgroundSettings background;
    background.imageURL = root_ / "deleted.png";
    editor->setBackground(background);
    StylePresetService::exportPreset(*editor, package(), std::nullopt);
    const StylePreset written = readStylePresetPackage(package());
    EXPECT_TRUE(written.mediaFiles.empty());
    EXPECT_EQ(written.background.imageURL, background.imageURL);
    EXPECT_FALSE(written.cameraLook || written.screenLook || written.logoOverlay || written.exportResolution);
    EXPECT_TRUE(fs::is_directory(package() + "/media"));
    EXPECT_TRUE(log.contains("[StylePresetService] Warning: source file missing: " +
                             (root_ / "deleted.png").string()));
    EXPECT_TRUE(log.contains("[StylePresetService] Exported style preset to Brand.zelvostyle"));
}

// Written by hand as another writer of the format would: one medium inside, one climbing out, one
// location the map does not know.
TEST_F(StylePresetServiceTest, AHandWrittenPackageImportsOnlyWhatLiesInsideIt) {
    testing::writeMedia(package() + "/media/bg.png", "bg");
    testing::writeMedia(root_ / "secret.mov", "secret");
    writeFile(package() + "/preset.json", R"({
  "name": "Hand",
  "closerSettings": {"isEnabled": true, "videoURL": "file:///home/ada/closer.mov"},
  "thumbnailSettings": {"isEnabled": true, "videoURL": "file:///home/ada/unlisted.mov"},
  "background": {"type": "Image", "color": {"red": 0, "green": 0, "blue": 0, "alpha": 1},
    "gradientColors": [], "imageURL": "file:///A/bg.png", "backgroundBlur": 0,
    "contentPadding": 0.04, "contentCornerRadius": 8, "contentShadowOpacity": 0.5, "contentShadowRadius": 20},
  "mediaFiles": {"/A/bg.png": "media/bg.png", "/home/ada/closer.mov": "media/../../secret.mov"},
  "instantContainerShadow": false
})");
    const StylePreset imported = StylePresetService::importPreset(package(), folders_).preset;
    const fs::path folder = fs::directory_iterator(presets())->path();
    EXPECT_EQ(imported.name, "Hand");
    EXPECT_EQ(imported.background.imageURL, folder / "bg.png");
    EXPECT_DOUBLE_EQ(imported.background.contentPadding, 0.04);
    // What the package does not carry keeps the location it was recorded with.
    EXPECT_EQ(imported.closerSettings.videoURL, fs::path("/home/ada/closer.mov"));
    EXPECT_EQ(imported.thumbnailSettings.videoURL, fs::path("/home/ada/unlisted.mov"));
    EXPECT_FALSE(imported.instantContainerShadow);
    EXPECT_EQ(entriesOf(folder), 1);
}

TEST_F(StylePresetServiceTest, DamagedPackagesGiveTheirErrorAndCopyNothing) {
    writeFile(root_ / "plain.zelvostyle", "{}");
    fs::create_directories(root_ / "Empty.zelvostyle");
    for (const std::string& location :
         {(root_ / "plain.zelvostyle").string(), (root_ / "Empty.zelvostyle").string(),
          package("Nothing.zelvostyle")}) {
        try {
            StylePresetService::importPreset(location, folders_);
            ADD_FAILURE() << location;
        } catch (const StylePresetError& e) {
            EXPECT_EQ(e.description(), "The style preset file is missing or corrupt.");
        }
    }
    writeFile(package() + "/media/bg.png", "bg");
    writeFile(package() + "/preset.json",
              R"({"mediaFiles": {"/A/bg.png": "media/bg.png"}, "cameraLook": "x"})");
    EXPECT_THROW(StylePresetService::importPreset(package(), folders_), DecodingError);
    EXPECT_FALSE(fs::exists(presets()) && entriesOf(presets()) > 0);
}

TEST_F(StylePresetServiceTest, ApplyingToTheOpenProjectIsOneUndoStepThatReplacesTheLooks) {
    // The preset: another editor's look.
    auto source = styledEditor();
    source->setAnimationSettings(AnimationSettings{AnimationSettings::ScreenAnimationStyle::focused});
    KeyboardOverlaySettings keys;
    keys.isEnabled = true;
    source->setKeyboardOverlaySettings(keys);
    ExportSettings portrait;
    portrait.resolution = {1080, 1920};
    StylePresetService::exportPreset(*source, package(), portrait);
    const StylePreset preset = StylePresetService::importPreset(package(), folders_).preset;

    auto editor = state_.editor();
    VideoLayer cameraA = layer("Cam A", CapturedSourceType::camera);
    cameraA.isMuted = true;
    cameraA.trimStart = 2;
    VideoLayer cameraB = layer("Cam B", CapturedSourceType::camera);
    VideoLayer region = layer("Region", CapturedSourceType::region);
    region.resizeMode = LayerResizeMode::crop;
    region.cropReferenceSize = Size{0.4, 0.4};
    region.isVisible = false;
    VideoLayer imported = layer("Movie", CapturedSourceType::importedVideo);
    editor->setLayers({cameraA, region, cameraB, imported});
    const auto before = editor->layers();
    const auto backgroundBefore = editor->background();
    const ProjectStyle styleBefore = editor->style();
    ExportSettings exportSettings;

    StylePresetService::apply(preset, *editor, exportSettings, /*applyToCurrent=*/true);

    EXPECT_EQ(editor->undoDepth(), 1u);
    EXPECT_EQ(editor->background(), preset.background);
    EXPECT_EQ(editor->animationSettings(), preset.animationSettings);
    EXPECT_EQ(editor->logoOverlay(), preset.logoOverlay);
    EXPECT_EQ(editor->closerSettings(), preset.closerSettings);
    EXPECT_EQ(editor->keyboardOverlaySettings(), preset.keyboardOverlaySettings);
    EXPECT_EQ(exportSettings.resolution, (VideoResolution{1080, 1920}));
    EXPECT_EQ(exportSettings.preset, ExportPreset::custom);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].name);
        const VideoLayer& after = editor->layers()[i];
        const LayerLook& look =
            before[i].source.type == CapturedSourceType::camera ? *preset.cameraLook : *preset.screenLook;
        VideoLayer expected = before[i];
        look.applyTo(expected);
        EXPECT_EQ(toJson(after), toJson(expected));
        // What is not a look stays.
        EXPECT_EQ(after.id, before[i].id);
        EXPECT_EQ(after.isMuted, before[i].isMuted);
        EXPECT_EQ(after.isVisible, before[i].isVisible);
        EXPECT_EQ(after.resizeMode, before[i].resizeMode);
        EXPECT_EQ(after.cropReferenceSize, before[i].cropReferenceSize);
        EXPECT_EQ(after.trimStart, before[i].trimStart);
    }
    EXPECT_EQ(editor->layers()[0].mask.kind, MaskShape::Kind::circle);
    EXPECT_EQ(editor->layers()[0].position, editor->layers()[2].position);

    // Stored as the defaults, which a new editor starts with.
    EXPECT_EQ(state_.editor()->background(), preset.background);
    EXPECT_EQ(state_.preferences().loadPreferredCameraMask().kind, MaskShape::Kind::circle);

    // The whole look comes back with one undo, and goes again with the redo.
    const ProjectStyle styleApplied = editor->style();
    ASSERT_NE(styleApplied, styleBefore);
    editor->undo();
    EXPECT_EQ(toJson(editor->layers()), toJson(before));
    EXPECT_EQ(editor->background(), backgroundBefore);
    EXPECT_TRUE(editor->style() == styleBefore);
    editor->redo();
    EXPECT_TRUE(editor->style() == styleApplied);
    editor->undo();
    EXPECT_TRUE(editor->style() == styleBefore);
}

TEST_F(StylePresetServiceTest, ApplyingOutsideTheEditorOnlyStoresTheDefaults) {
    auto source = styledEditor();
    ExportSettings small;
    small.resolution = {640, 480};
    StylePresetService::exportPreset(*source, package(), small);
    const StylePreset preset = StylePresetService::importPreset(package(), folders_).preset;

    auto editor = state_.editor();
    editor->setLayers({layer("Display", CapturedSourceType::screen)});
    const auto layers = editor->layers();
    const auto background = editor->background();
    ExportSettings exportSettings;
    const ExportSettings exportBefore = exportSettings;
    StylePresetService::apply(preset, *editor, exportSettings, /*applyToCurrent=*/false);

    EXPECT_EQ(toJson(editor->layers()), toJson(layers));
    EXPECT_EQ(editor->background(), background);
    EXPECT_EQ(editor->undoDepth(), 0u);
    EXPECT_EQ(exportSettings, exportBefore);
    const auto next = state_.editor();
    EXPECT_EQ(next->background(), preset.background);
    EXPECT_EQ(next->logoOverlay(), preset.logoOverlay);
    EXPECT_EQ(next->closerSettings(), preset.closerSettings);
}

TEST_F(StylePresetServiceTest, PanelsAskForTheirLocationAndCancellingDoesNothing) {
    auto editor = styledEditor();
    testing::FakeFilePanels panels;
    EXPECT_FALSE(finish(StylePresetService::exportWithPanel(panels, *editor, std::nullopt)));
    EXPECT_EQ(panels.saveRequests.at(0).title, "Export Zelvo Style");
    EXPECT_EQ(panels.saveRequests.at(0).proposedName, "Zelvo Style.zelvostyle");
    EXPECT_FALSE(fs::exists(package()));

    panels.answer = (root_ / "Brand").string();
    EXPECT_EQ(finish(StylePresetService::exportWithPanel(panels, *editor, std::nullopt)), package());
    panels.answer = package();
    const auto preset = finish(StylePresetService::importWithPanel(panels, folders_));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->preset.name, "Brand");
    EXPECT_EQ(panels.openRequests.at(0).title, "Import Zelvo Style");
    panels.answer.reset();
    EXPECT_FALSE(finish(StylePresetService::importWithPanel(panels, folders_)));
}

}  // namespace
}  // namespace zelvo

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <chrono>

#include "MainThreadStallWatchdog.h"
#include "model/Coding.h"
#include "documents/StylePreset.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

TEST(EditorPreferences, EmptyStoreGivesDefaultsWithTheD6Wallpaper) {
    StateFixture f;
    f.addResource("Backgrounds/D6.jpg");
    f.addResource("D2.jpg");
    auto prefs = f.preferences();

    BackgroundSettings expected;
    expected.imageURL = f.resources / "Backgrounds" / "D6.jpg";
    EXPECT_EQ(prefs.loadPreferredBackground(), expected);
    EXPECT_EQ(prefs.loadPreferredCursor(), CursorSettings{});
    EXPECT_EQ(prefs.loadPreferredTouch(), TouchVisualizationSettings{});
    EXPECT_EQ(prefs.loadPreferredAnimation(), AnimationSettings{});
    EXPECT_FALSE(prefs.loadLogo());
    EXPECT_TRUE(prefs.loadLogoSets().empty());
    EXPECT_EQ(prefs.loadCloser(), CloserSettings{});
    EXPECT_EQ(prefs.loadPreferredCameraMask(), MaskShape{});
    EXPECT_FALSE(prefs.loadPreferredCameraCornerRadius());
    EXPECT_EQ(prefs.loadPreferredCameraPadding(), -1);
    EXPECT_FALSE(prefs.loadInstantCameraLayout());
    EXPECT_TRUE(prefs.loadInstantCameraShadow());
    EXPECT_TRUE(prefs.loadInstantContainerShadow());

    auto urls = prefs.bundle().bundledBackgrounds();
    ASSERT_EQ(urls.size(), 2u);  // D2 at the top level, D6 in "Backgrounds", in that order
    EXPECT_EQ(urls[0], f.resources / "D2.jpg");
    EXPECT_EQ(urls[1], f.resources / "Backgrounds" / "D6.jpg");

    // Reading writes nothing.
    f.editor();
    EXPECT_FALSE(std::filesystem::exists(f.storeFile));
}

TEST(EditorPreferences, UnreadableValuesFallBackToDefaults) {
    StateFixture f;
    f.store->setBytes(PreferenceKey::cursor, {'{', 'x'});
    f.store->setString(PreferenceKey::animation, "not json");
    f.store->setRecord(PreferenceKey::touch, Json{{"isVisible", "no"}});  // not a Boolean
    auto prefs = f.preferences();
    EXPECT_EQ(prefs.loadPreferredCursor(), CursorSettings{});
    EXPECT_EQ(prefs.loadPreferredAnimation(), AnimationSettings{});
    EXPECT_EQ(prefs.loadPreferredTouch(), TouchVisualizationSettings{});
}

TEST(EditorPreferences, WritersDropWhatIsNeverStored) {
    StateFixture f;
    auto prefs = f.preferences();

    BackgroundSettings gone;
    gone.type = BackgroundSettings::BackgroundType::image;
    gone.imageURL = f.resources / "deleted.png";
    prefs.persistBackground(gone);
    EXPECT_FALSE(prefs.loadPreferredBackground().imageURL);

    CursorSettings cursor;
    cursor.scale = 2;
    cursor.customCursorImageData = Data{1, 2, 3};
    prefs.persistCursor(cursor);
    EXPECT_FALSE(prefs.loadPreferredCursor().customCursorImageData);
    EXPECT_EQ(prefs.loadPreferredCursor().scale, 2);

    prefs.persistLogoSets(
        {testing::logoSet("Ours", true, Data{1}), testing::logoSet("Mine", false, Data{4})});
    auto sets = prefs.loadLogoSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].darkImageData, Data{1});  // a bundled set comes back with its pictures
    EXPECT_EQ(sets[0].colorImageData, Data{1});
    EXPECT_EQ(sets[1].darkImageData, Data{4});

    prefs.persistLogo(LogoOverlay{});
    EXPECT_TRUE(f.store->contains(PreferenceKey::logoOverlay));
    prefs.persistLogo(std::nullopt);
    EXPECT_FALSE(f.store->contains(PreferenceKey::logoOverlay));

    prefs.persistCameraPreferences(MaskShape::roundedRectangle(0.3), 0.2, 12);
    EXPECT_DOUBLE_EQ(f.store->doubleValue(PreferenceKey::cameraCornerRadius, 0), 20);
    EXPECT_DOUBLE_EQ(*prefs.loadPreferredCameraCornerRadius(), 0.2);
    EXPECT_EQ(prefs.loadPreferredCameraPadding(), 12);
    EXPECT_EQ(prefs.loadPreferredCameraMask(), MaskShape::roundedRectangle(0.3));
    // Square corners are a choice too, not "not set".
    prefs.persistCameraPreferences(MaskShape{}, 0, 0);
    EXPECT_EQ(prefs.loadPreferredCameraCornerRadius(), 0.0);

    prefs.persistInstantCameraLayout({0.7, 0.6}, {0.25, 0.3});
    auto layout = prefs.loadInstantCameraLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->first, (Point{0.7, 0.6}));
    EXPECT_EQ(layout->second, (Size{0.25, 0.3}));
}

// A panel changes the look many times a second on the main thread; the stored preference follows on
// the store's own thread, so a slow file never holds the event loop, and the last change is the one
// the next launch reads.
TEST(EditorPreferences, ChangingTheLookNeverWaitsForTheFile) {
    StateFixture f;
    f.store->setBytes("ballast", UserDefaults::Bytes(std::size_t(4) << 20, 'x'));  // slow to write out
    auto editor = f.editor();
    BackgroundSettings background = editor->background();
    CursorSettings cursor = editor->cursorSettings();
    {
        const test::ScopedStallCheck stallCheck(std::chrono::milliseconds(40));
        for (int i = 1; i <= 12; ++i) {
            background.contentPadding = 0.01 * i;
            editor->setBackground(background);
            cursor.scale = 1 + 0.1 * i;
            editor->setCursorSettings(cursor);
            QCoreApplication::processEvents();
        }
    }
    EXPECT_DOUBLE_EQ(f.preferences().loadPreferredBackground().contentPadding, 0.12);  // at once
    editor.reset();
    f.reopenStore();
    EXPECT_DOUBLE_EQ(f.preferences().loadPreferredBackground().contentPadding, 0.12);
    EXPECT_DOUBLE_EQ(f.preferences().loadPreferredCursor().scale, 2.2);
}

TEST(EditorPreferences, EnabledCloserWithoutAClipGetsTheBundledOne) {
    struct Case {
        const char* name;
        CloserSettings stored;
        bool bundledURLExpected;
    };
    const Case cases[] = {
        {"enabled, nothing", testing::closer(true), true},
        {"enabled, own bytes", testing::closer(true, Data{9}), false},
        {"enabled, own url", testing::closer(true, {}, "/mine.mov"), false},
        {"disabled", testing::closer(false), false},
    };
    StateFixture f;
    f.addResource("Closer.mov");
    auto prefs = f.preferences();
    const auto bundled = prefs.bundle().bundledCloserURL();
    ASSERT_TRUE(bundled);
    for (const auto& c : cases) {
        // Written whole, as older versions stored the clip's bytes too.
        f.store->setRecord(PreferenceKey::closer, toJson(c.stored));
        auto loaded = prefs.loadCloser();
        EXPECT_EQ(loaded.videoURL == bundled, c.bundledURLExpected) << c.name;
        EXPECT_EQ(loaded.videoData, c.stored.videoData) << c.name;
    }
}

TEST(EditorPreferences, ApplyAsDefaultsStoresThePresetsStyleOnly) {
    StateFixture f;
    auto prefs = f.preferences();
    StylePreset preset;
    preset.background.type = BackgroundSettings::BackgroundType::color;
    preset.cursorSettings.scale = 1.9;
    preset.animationSettings.motionBlurSamples = 4;
    preset.logoSets = {testing::logoSet("S")};
    preset.closerSettings.fadeToBlack = false;
    preset.cameraLook = LayerLook{};
    preset.cameraLook->cornerRadius = 0.25;
    preset.cameraLook->padding = 7;
    preset.instantCameraLayout = Rect{0.1, 0.2, 0.3, 0.4};
    preset.instantCameraShadow = false;
    prefs.applyAsDefaults(preset);

    f.reopenStore();
    auto reread = f.preferences();
    EXPECT_EQ(reread.loadPreferredBackground(), preset.background);
    EXPECT_EQ(reread.loadPreferredCursor().scale, 1.9);
    EXPECT_EQ(reread.loadPreferredAnimation(), preset.animationSettings);
    EXPECT_FALSE(reread.loadLogo());
    EXPECT_EQ(reread.loadLogoSets().size(), 1u);
    EXPECT_FALSE(reread.loadCloser().fadeToBlack);
    EXPECT_DOUBLE_EQ(*reread.loadPreferredCameraCornerRadius(), 0.25);
    EXPECT_EQ(reread.loadPreferredCameraPadding(), 7);
    EXPECT_EQ(reread.loadInstantCameraLayout()->first, (Point{0.1, 0.2}));
    EXPECT_FALSE(reread.loadInstantCameraShadow());
    EXPECT_TRUE(reread.loadInstantContainerShadow());
    EXPECT_FALSE(f.store->contains(PreferenceKey::touch));
    EXPECT_FALSE(f.store->contains(PreferenceKey::savedLayouts));
}

}  // namespace
}  // namespace zelvo

// The background panel's flows as a user clicks and drags them: each change one undo step that
// undo takes back, the panel refreshed in place, the usage events the changes send.

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/BackgroundPanel.h"
#include "editor/panels/PresentationSliders.h"
#include "editor/panels/TileGrid.h"
#include "editor/panels/WallpaperGrid.h"
#include "editor/panels/tests/LayoutsPanelFixture.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <fstream>
#include <iterator>

namespace zelvo {
namespace {

using Type = BackgroundSettings::BackgroundType;
using Style = BackgroundSettings::AnimatedGradientStyle;

struct BackgroundPanelFixture : testing::LayoutsPanelFixture {
    std::unique_ptr<BackgroundPanel> panel;
    BackgroundPanelFixture() { open(); }
    void open() {
        panel = std::make_unique<BackgroundPanel>(*editor, services, *wallpapers, true);
        panel->resize(296, 900);
        panel->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    const BackgroundSettings& background() const { return editor->background(); }
    void setBackground(const std::function<void(BackgroundSettings&)>& change) {
        BackgroundSettings next = editor->background();
        change(next);
        editor->setBackground(next);
        settle();
    }
    void click(QAbstractButton* button) {
        button->click();
        settle();
    }
    void expectNear(const CodableColor& color, CodableColor wanted) {
        EXPECT_NEAR(color.red, wanted.red, 1e-4);
        EXPECT_NEAR(color.green, wanted.green, 1e-4);
        EXPECT_NEAR(color.blue, wanted.blue, 1e-4);
        EXPECT_EQ(color.alpha, wanted.alpha);
    }
    std::string property(const testing::RecordingAnalyticsClient::Event& event, const std::string& key) {
        return std::get<std::string>(event.properties.at(key));
    }
};

TEST(BackgroundPanel, ChoosingAWallpaperWritesItsFileAndTypeInOneUndoStep) {
    BackgroundPanelFixture f;
    f.setBackground([](BackgroundSettings& b) {
        b.type = Type::wallpaper;
        b.imageURL.reset();
    });
    const std::vector<WallpaperTile*> tiles = f.panel->wallpaperGrid()->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0]->toolTip(), "Blue");
    // Thumbnails arrive from the loader's workers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles[0]->hasPicture() && tiles[1]->hasPicture(); }, 5000));
    EXPECT_FALSE(f.panel->animateButton(Type::wallpaper)->isVisibleTo(f.panel.get()));
    f.setBackground([](BackgroundSettings& b) { b.type = Type::color; });
    const std::size_t depth = f.editor->undoDepth();
    const BackgroundSettings before = f.background();
    const int refreshes = f.panel->bindings()->refreshCount();

    f.setBackground([](BackgroundSettings& b) { b.type = Type::wallpaper; });
    f.click(tiles[1]);
    EXPECT_EQ(f.background().imageURL, f.pictures / "Green.png");
    EXPECT_EQ(f.background().type, Type::wallpaper);
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    EXPECT_FALSE(tiles[0]->isSelected());
    EXPECT_TRUE(tiles[1]->isSelected());
    EXPECT_TRUE(f.panel->animateButton(Type::wallpaper)->isVisibleTo(f.panel.get()));
    // Refreshed in place: the same tiles, one refresh per change.
    EXPECT_EQ(f.panel->wallpaperGrid()->tiles(), tiles);
    EXPECT_EQ(f.panel->bindings()->refreshCount(), refreshes + 2);
    EXPECT_TRUE(f.events("Background Changed").empty());

    f.editor->undo();
    f.settle();
    EXPECT_EQ(f.background(), [&] {
        BackgroundSettings b = before;
        b.type = Type::wallpaper;  // set without a step above
        return b;
    }());
    EXPECT_FALSE(tiles[1]->isSelected());
}

// A chosen tile is ringed in the accent, the palette's highlight, not the brand colour.
TEST(BackgroundPanel, AChosenTilesRingIsTheAccent) {
    const QColor accent(30, 200, 90);
    SwatchTile swatch({QColor(20, 20, 20)}, QStringLiteral("Dark"));
    swatch.setMarked(true);
    WallpaperTile wallpaper({}, nullptr);
    wallpaper.setSelected(true);
    for (QWidget* tile : std::initializer_list<QWidget*>{&swatch, &wallpaper}) {
        SCOPED_TRACE(tile->metaObject()->className());
        QPalette palette = tile->palette();
        palette.setColor(QPalette::Highlight, accent);
        tile->setPalette(palette);
        tile->resize(60, 40);
        const QImage drawn = tile->grab().toImage();
        const QColor ring = drawn.pixelColor(drawn.width() / 2, 0);
        EXPECT_NEAR(ring.red(), accent.red(), 12);
        EXPECT_NEAR(ring.green(), accent.green(), 12);
        EXPECT_NEAR(ring.blue(), accent.blue(), 12);
    }
}

TEST(BackgroundPanel, AnEmptyLibraryShowsItsNote) {
    BackgroundPanelFixture f;
    f.panel.reset();
    std::filesystem::remove_all(f.pictures);
    f.wallpapers = std::make_unique<WallpaperLoader>(std::vector<std::filesystem::path>{f.pictures},
                                                     std::vector<std::filesystem::path>{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.wallpapers->isLoaded(); }, 5000));
    f.setBackground([](BackgroundSettings& b) { b.type = Type::wallpaper; });
    f.open();
    EXPECT_TRUE(f.panel->wallpaperGrid()->tiles().empty());
    EXPECT_TRUE(f.panel->wallpaperGrid()->emptyNote()->isVisibleTo(f.panel.get()));
    EXPECT_EQ(f.panel->wallpaperGrid()->emptyNote()->text(), "No system wallpapers found");
}

TEST(BackgroundPanel, GradientPresetsWriteTheirColoursMarkTheirTileAndSay) {
    struct Case {
        const char* name;
        bool animated;
        std::size_t index;
        std::vector<CodableColor> colors;
        std::optional<Style> style;
        const char* eventType;
    };
    const Case cases[] = {
        {"Ocean", false, 2, {{0, 0.3, 0.6, 1}, {0, 0.6, 0.8, 1}}, std::nullopt, "gradient_preset"},
        {"Dusk",
         true,
         2,
         {{0.42, 0.16, 0.32, 1}, {0.60, 0.28, 0.30, 1}, {0.30, 0.18, 0.45, 1}},
         Style::flow,
         "animated_gradient"},
        {"Meadow",
         true,
         5,
         {{0.12, 0.32, 0.26, 1}, {0.18, 0.42, 0.40, 1}, {0.14, 0.28, 0.42, 1}},
         Style::waves,
         "animated_gradient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundPanelFixture f;
        f.setBackground([](BackgroundSettings& b) {
            b.type = Type::gradient;
            b.animatedGradient = Style::aurora;
        });
        const std::size_t depth = f.editor->undoDepth();
        SwatchTile* tile = (c.animated ? f.panel->animatedTiles() : f.panel->gradientTiles())[c.index];
        EXPECT_EQ(tile->toolTip(), c.name);
        f.click(tile);
        ASSERT_EQ(f.background().gradientColors.size(), c.colors.size());
        for (std::size_t i = 0; i < c.colors.size(); ++i)
            f.expectNear(f.background().gradientColors[i], c.colors[i]);
        EXPECT_EQ(f.background().animatedGradient, c.style);
        EXPECT_EQ(f.editor->undoDepth(), depth + 1);
        // Exactly one tile is marked: the still "Dusk" differs from the animated one.
        int marked = 0;
        for (SwatchTile* t : f.panel->gradientTiles()) marked += t->isMarked();
        for (SwatchTile* t : f.panel->animatedTiles()) marked += t->isMarked();
        EXPECT_EQ(marked, 1);
        EXPECT_TRUE(tile->isMarked());
        EXPECT_EQ(f.panel->gradientWells().size(), c.colors.size());
        const auto events = f.events("Background Changed");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(f.property(events[0], "type"), c.eventType);
        EXPECT_EQ(f.property(events[0], "preset"), c.name);
        f.editor->undo();
        f.settle();
        EXPECT_EQ(f.background().animatedGradient, Style::aurora);
        EXPECT_FALSE(tile->isMarked());
    }
}

TEST(BackgroundPanel, GradientWellsEditTheirColourKeepTheAnimationAndGrowByOne) {
    BackgroundPanelFixture f;
    f.setBackground([](BackgroundSettings& b) { b.type = Type::gradient; });
    f.click(f.panel->animatedTiles()[0]);  // "Aurora"
    controls::ColorWell* second = f.panel->gradientWells()[1];
    second->setChooser([](const QColor&, QWidget*) { return QColor::fromRgbF(1, 0, 0, 0.5); });
    f.click(second);
    f.expectNear(f.background().gradientColors[1], {1, 0, 0, 1});
    EXPECT_EQ(f.background().animatedGradient, Style::aurora);
    EXPECT_FALSE(f.panel->animatedTiles()[0]->isMarked());
    auto changed = f.events("Background Changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(f.property(changed[1], "type"), "gradient_color");
    EXPECT_EQ(std::get<std::int64_t>(changed[1].properties.at("index")), 1);

    for (int press = 0; press < 2; ++press) f.click(f.panel->addGradientColor());
    ASSERT_EQ(f.background().gradientColors.size(), 5u);
    f.expectNear(f.background().gradientColors[4], {0.5, 0.5, 0.8, 1});
    EXPECT_EQ(f.panel->gradientWells().size(), 5u);
    EXPECT_EQ(f.events("Background Changed").size(), 4u);
}

TEST(BackgroundPanel, ColourPresetsAndTheCustomWellStoreOpaqueColours) {
    BackgroundPanelFixture f;
    f.setBackground([&](BackgroundSettings& b) {
        b.type = Type::color;
        b.imageURL = f.pictures / "Blue.png";
    });
    ASSERT_EQ(f.panel->colorTiles().size(), 12u);
    f.click(f.panel->colorTiles()[3]);
    f.expectNear(f.background().color, controls::fromQColor(Theme::colorPresets()[3].color));
    f.panel->customColor()->setChooser(
        [](const QColor&, QWidget*) { return QColor::fromRgbF(0.2, 0.4, 0.6, 0.5); });
    f.click(f.panel->customColor());
    f.expectNear(f.background().color, {0.2, 0.4, 0.6, 1});
    EXPECT_EQ(f.background().imageURL, f.pictures / "Blue.png");
    EXPECT_EQ(f.editor->undoDepth(), 2u);
    EXPECT_TRUE(f.events("Background Changed").empty());
}

TEST(BackgroundPanel, TheTypePickerShowsTheTabOfTheTypeAndKeepsThePicture) {
    BackgroundPanelFixture f;
    f.setBackground([&](BackgroundSettings& b) {
        b.type = Type::wallpaper;
        b.imageURL = f.pictures / "Blue.png";
    });
    for (Type type : {Type::gradient, Type::color, Type::image, Type::wallpaper}) {
        f.click(f.panel->typePicker()->segment(static_cast<int>(type)));
        EXPECT_EQ(f.background().type, type);
        for (Type other : {Type::wallpaper, Type::gradient, Type::color, Type::image})
            EXPECT_EQ(f.panel->tab(other)->isVisibleTo(f.panel.get()), other == type);
    }
    EXPECT_EQ(f.background().imageURL, f.pictures / "Blue.png");
    EXPECT_EQ(f.editor->undoDepth(), 4u);
}

// A picture the canvas could not draw is refused when it is chosen, in words, and nothing changes:
// no silent fall-back to the default background.
TEST(BackgroundPanel, APictureThatCannotBeDrawnIsRefusedInWords) {
    BackgroundPanelFixture f;
    const std::filesystem::path earlier = f.picture("Earlier.png", QColor(10, 20, 30));
    f.setBackground([&](BackgroundSettings& b) {
        b.type = Type::image;
        b.imageURL = earlier;
    });
    // A few kilobytes that unpack to 72 million pixels.
    const std::filesystem::path bomb = f.pictures / "bomb.png";
    {
        QImage huge(9000, 8000, QImage::Format_Mono);
        huge.fill(0);
        ASSERT_TRUE(huge.save(QString::fromStdString(bomb.string()), "PNG"));
    }
    ASSERT_LT(std::filesystem::file_size(bomb), 1u << 20);
    // A picture's header with nothing after it.
    const std::filesystem::path headerOnly = f.pictures / "header.png";
    {
        std::ifstream in(f.picture("Whole.png", QColor(1, 2, 3)), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::ofstream(headerOnly, std::ios::binary) << bytes.substr(0, 33);
    }
    const std::filesystem::path words = f.pictures / "words.png";
    std::ofstream(words) << "just words";
    const std::size_t depth = f.editor->undoDepth();

    for (const auto& file : {bomb, headerOnly, words}) {
        const std::string name = file.filename().string();
        f.media.queueAnswer(file);
        f.click(f.panel->chooseImage());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return f.panel->imageRefusal()->isVisibleTo(f.panel.get()); }, 5000))
            << name;
        const std::string shown = f.panel->imageRefusal()->text().toStdString();
        EXPECT_FALSE(shown.empty()) << name;
        EXPECT_EQ(shown.find("[Zelvo"), std::string::npos) << shown;
        EXPECT_TRUE(f.panel->chooseImage()->isEnabled()) << name;
        EXPECT_EQ(f.background().imageURL, earlier) << name;
        EXPECT_EQ(f.editor->undoDepth(), depth) << name;
        EXPECT_TRUE(f.events("Background Changed").empty()) << name;
        EXPECT_NE(f.store->stringValue(kLastBackgroundImageKey, ""), file.string()) << name;
    }
    EXPECT_NE(f.panel->imageRefusal()->text().toStdString().find("words.png"), std::string::npos);

    // A good picture afterwards is taken and the words go.
    const std::filesystem::path good = f.picture("Good.png", QColor(200, 100, 40));
    f.media.queueAnswer(good);
    f.click(f.panel->chooseImage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.background().imageURL == good; }, 5000));
    EXPECT_FALSE(f.panel->imageRefusal()->isVisibleTo(f.panel.get()));
}

TEST(BackgroundPanel, ChoosingAnImageMakesItTheBackgroundAndTheNextRecentOne) {
    BackgroundPanelFixture f;
    f.setBackground([](BackgroundSettings& b) {
        b.type = Type::image;
        b.imageURL.reset();
    });
    EXPECT_FALSE(f.panel->recentBlock()->isVisibleTo(f.panel.get()));
    const std::size_t depth = f.editor->undoDepth();

    // A cancel changes nothing.
    f.click(f.panel->chooseImage());
    ASSERT_EQ(f.media.questions().size(), 1u);
    EXPECT_EQ(f.media.questions()[0].kind, kit::MediaKind::image);
    f.settle();
    EXPECT_FALSE(f.background().imageURL);
    EXPECT_EQ(f.editor->undoDepth(), depth);

    const std::filesystem::path chosen = f.picture("Photo.png", QColor(200, 100, 40));
    f.media.queueAnswer(chosen);
    f.click(f.panel->chooseImage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.background().imageURL == chosen; }, 5000));
    EXPECT_EQ(f.background().type, Type::image);
    EXPECT_FALSE(f.panel->imageRefusal()->isVisibleTo(f.panel.get()));
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    EXPECT_EQ(f.store->stringValue(kLastBackgroundImageKey, ""), chosen.string());
    EXPECT_EQ(f.panel->currentImageName()->text(), "Photo.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.panel->currentImage()->hasPicture(); }, 5000));
    auto changed = f.events("Background Changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(f.property(changed[0], "type"), "image");

    // Removing it keeps the type and offers it as Recent.
    f.click(f.panel->removeImage());
    EXPECT_FALSE(f.background().imageURL);
    EXPECT_EQ(f.background().type, Type::image);
    EXPECT_TRUE(f.panel->recentBlock()->isVisibleTo(f.panel.get()));
    changed = f.events("Background Changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(f.property(changed[1], "type"), "image_removed");

    f.click(f.panel->recentImage());
    EXPECT_EQ(f.background().imageURL, chosen);
    EXPECT_FALSE(f.panel->recentBlock()->isVisibleTo(f.panel.get()));
    EXPECT_EQ(f.events("Background Image Persisted").size(), 1u);
    EXPECT_EQ(f.events("Background Changed").size(), 2u);
    EXPECT_EQ(f.editor->undoDepth(), depth + 3);

    // A recent file that is gone is not offered.
    f.click(f.panel->removeImage());
    std::filesystem::remove(chosen);
    f.open();
    EXPECT_FALSE(f.panel->recentBlock()->isVisibleTo(f.panel.get()));
}

TEST(BackgroundPanel, AnimateFromImageTakesSixColoursOfThePictureOffTheMainThread) {
    BackgroundPanelFixture f;
    const std::filesystem::path uniform = f.picture("Uniform.png", QColor(255, 0, 0), {300, 200});
    const std::filesystem::path notAnImage = f.pictures / "notes.png";
    std::ofstream(notAnImage) << "not a picture";

    f.setBackground([&](BackgroundSettings& b) {
        b.type = Type::image;
        b.imageURL = notAnImage;
    });
    const BackgroundSettings before = f.background();
    f.click(f.panel->animateButton(Type::image));
    QThreadPool::globalInstance()->waitForDone();
    f.settle();
    EXPECT_EQ(f.background(), before);
    EXPECT_TRUE(f.events("Background Changed").empty());

    f.setBackground([&](BackgroundSettings& b) { b.imageURL = uniform; });
    f.click(f.panel->animateButton(Type::image));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.background().type == Type::gradient; }, 5000));
    f.settle();
    ASSERT_EQ(f.background().gradientColors.size(), 6u);
    for (const CodableColor& c : f.background().gradientColors) f.expectNear(c, {1, 0, 0, 1});
    EXPECT_EQ(f.background().animatedGradient, Style::aurora);
    EXPECT_EQ(f.background().imageURL, uniform);
    EXPECT_TRUE(f.panel->tab(Type::gradient)->isVisibleTo(f.panel.get()));
    EXPECT_EQ(f.panel->gradientWells().size(), 6u);
    for (SwatchTile* t : f.panel->animatedTiles()) EXPECT_FALSE(t->isMarked());
    const auto changed = f.events("Background Changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(f.property(changed[0], "type"), "animated_gradient_from_image");
}

TEST(PresentationSliders, APaddingDragIsOneUndoStepAndResetStoresTheDefault) {
    BackgroundPanelFixture f;
    controls::ValueSlider* padding = f.panel->sliders()->padding();
    const double before = f.background().contentPadding;
    const std::size_t depth = f.editor->undoDepth();
    QSlider* slider = padding->slider();
    slider->setSliderDown(true);
    for (int position : {1000, 4000, 7000, 10000}) slider->setValue(position);
    slider->setSliderDown(false);
    f.settle();
    EXPECT_DOUBLE_EQ(f.background().contentPadding, 0.15);
    EXPECT_EQ(padding->readoutText(), "15%");
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    f.editor->undo();
    f.settle();
    EXPECT_DOUBLE_EQ(f.background().contentPadding, before);
    EXPECT_DOUBLE_EQ(padding->value(), before);

    struct Case {
        controls::ValueSlider* row;
        double BackgroundSettings::*field;
        double reset;
    };
    const Case resets[] = {
        {f.panel->sliders()->padding(), &BackgroundSettings::contentPadding, 0.055},
        {f.panel->sliders()->cornerRadius(), &BackgroundSettings::contentCornerRadius, 12},
        {f.panel->sliders()->backgroundBlur(), &BackgroundSettings::backgroundBlur, 0},
    };
    f.setBackground([](BackgroundSettings& b) {
        b.contentPadding = 0.1;
        b.contentCornerRadius = 40;
        b.backgroundBlur = 7;
    });
    EXPECT_EQ(f.panel->sliders()->cornerRadius()->readoutText(), "40");
    // Read once, in its row.
    int shown = 0;
    for (const QLabel* label : f.panel->sliders()->findChildren<QLabel*>())
        if (label->isVisibleTo(f.panel.get()) && label->text() == "40") ++shown;
    EXPECT_EQ(shown, 1);
    for (const Case& c : resets) {
        f.click(c.row->resetButton());
        EXPECT_DOUBLE_EQ(f.background().*c.field, c.reset);
    }
    EXPECT_EQ(f.panel->sliders()->cornerRadius()->readoutText(), "12");
}

struct ShadowFixture : BackgroundPanelFixture {
    ShadowFixture() {
        ShadowSettings solidNone;
        solidNone.opacity = 0;
        ShadowSettings solidSome;
        solidSome.opacity = 0.3;
        ShadowSettings gradientNone;
        gradientNone.opacity = 0;
        gradientNone.style = ShadowSettings::ShadowStyle::gradient;
        gradientNone.gradientColors.resize(2);
        editor->setLayers({testing::layerOf(CapturedSourceType::camera),
                           testing::layerOf(CapturedSourceType::screen, solidNone),
                           testing::layerOf(CapturedSourceType::window, solidSome),
                           testing::layerOf(CapturedSourceType::region, gradientNone)});
        settle();
    }
    const ShadowSettings& shadow(std::size_t layer) const { return editor->layers()[layer].shadow; }
};

TEST(PresentationSliders, TheShadowSwitchWritesEveryScreenLayerOnceAndSays) {
    ShadowFixture f;
    const ShadowSettings camera = f.shadow(0);
    PresentationSliders* sliders = f.panel->sliders();
    EXPECT_FALSE(sliders->shadowControls()->isVisibleTo(f.panel.get()));
    QSignalSpy layers(f.editor.get(), &EditorState::layersChanged);
    const std::size_t depth = f.editor->undoDepth();

    f.click(sliders->shadowSwitch());
    EXPECT_EQ(layers.count(), 1);
    EXPECT_EQ(f.editor->undoDepth(), depth + 1);
    EXPECT_EQ(f.shadow(0), camera);
    const double opacities[] = {0.7, 0.3, 0};  // an invisible solid shadow becomes visible
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(f.shadow(i).isEnabled);
        EXPECT_DOUBLE_EQ(f.shadow(i).opacity, opacities[i - 1]);
    }
    EXPECT_TRUE(sliders->shadowSwitch()->isChecked());
    EXPECT_TRUE(sliders->shadowControls()->isVisibleTo(f.panel.get()));
    const auto toggled = f.events("Layer Shadow Toggled");
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(std::get<bool>(toggled[0].properties.at("enabled")), true);
    EXPECT_EQ(f.property(toggled[0], "source"), "layout");

    f.editor->undo();
    f.settle();
    EXPECT_FALSE(f.shadow(1).isEnabled);
    EXPECT_FALSE(sliders->shadowSwitch()->isChecked());
}

TEST(PresentationSliders, ShadowControlsEditEveryScreenLayerAndLeaveTheCamera) {
    ShadowFixture f;
    f.click(f.panel->sliders()->shadowSwitch());
    PresentationSliders* sliders = f.panel->sliders();
    const ShadowSettings camera = f.shadow(0);
    QSignalSpy layers(f.editor.get(), &EditorState::layersChanged);

    QSlider* radius = sliders->shadowRadius()->slider();
    radius->setSliderDown(true);
    for (int position : {2000, 3000, 5000}) radius->setValue(position);
    radius->setSliderDown(false);
    f.settle();
    EXPECT_EQ(layers.count(), 3);  // one assignment per move
    for (std::size_t i = 1; i < 4; ++i) EXPECT_DOUBLE_EQ(f.shadow(i).radius, 30);
    f.click(sliders->shadowOffsetY()->resetButton());
    for (std::size_t i = 1; i < 4; ++i) EXPECT_DOUBLE_EQ(f.shadow(i).offsetY, 4);
    EXPECT_EQ(f.shadow(0), camera);

    // The first screen layer is solid: one colour well; its colour goes to every screen layer.
    EXPECT_TRUE(sliders->shadowColorRow()->isVisibleTo(f.panel.get()));
    sliders->shadowColor()->setChooser(
        [](const QColor&, QWidget*) { return QColor::fromRgbF(0, 0, 1, 0.4); });
    f.click(sliders->shadowColor());
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(f.shadow(i).color, (CodableColor{0, 0, 1, 1}));

    f.click(sliders->shadowStyle()->segment(1));
    EXPECT_TRUE(sliders->shadowGradientRows()->isVisibleTo(f.panel.get()));
    EXPECT_FALSE(sliders->shadowColorRow()->isVisibleTo(f.panel.get()));
    struct Step {
        QPushButton* button;
        std::size_t wells;
        bool add, remove;
    };
    // The first screen layer starts with three colours.
    EXPECT_EQ(sliders->shadowGradientWells().size(), 3u);
    const Step steps[] = {{sliders->addShadowColor(), 4, false, true},
                          {sliders->removeShadowColor(), 3, true, true},
                          {sliders->removeShadowColor(), 2, true, false}};
    for (const Step& s : steps) {
        f.click(s.button);
        EXPECT_EQ(sliders->shadowGradientWells().size(), s.wells);
        EXPECT_EQ(sliders->addShadowColor()->isVisibleTo(f.panel.get()), s.add);
        EXPECT_EQ(sliders->removeShadowColor()->isVisibleTo(f.panel.get()), s.remove);
    }
    EXPECT_EQ(f.shadow(3).gradientColors.size(), 1u);  // the region layer had two
    EXPECT_EQ(f.shadow(0), camera);
}

TEST(PresentationSliders, WithoutAScreenLayerTheShadowSwitchTakesNoStepAndSaysNothing) {
    BackgroundPanelFixture f;
    f.editor->setLayers({testing::layerOf(CapturedSourceType::camera)});
    f.settle();
    const std::size_t depth = f.editor->undoDepth();
    controls::ToggleSwitch* toggle = f.panel->sliders()->shadowSwitch();
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    f.settle();
    EXPECT_EQ(f.editor->undoDepth(), depth);
    EXPECT_FALSE(f.editor->layers()[0].shadow.isEnabled);
    EXPECT_TRUE(f.events("Layer Shadow Toggled").empty());
}

TEST(PresentationSliders, TheScreenShadowIsTheFirstNonCameraLayersOrOff) {
    ShadowSettings on;
    on.isEnabled = true;
    on.radius = 12;
    struct Case {
        const char* name;
        std::vector<VideoLayer> layers;
        ShadowSettings expected;
    };
    const Case cases[] = {
        {"no layers", {}, ShadowSettings{}},
        {"only a camera", {testing::layerOf(CapturedSourceType::camera, on)}, ShadowSettings{}},
        {"a screen after a camera",
         {testing::layerOf(CapturedSourceType::camera), testing::layerOf(CapturedSourceType::screen, on)},
         on},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenShadow(c.layers), c.expected);
    }
    const ShadowSettings fallback;
    EXPECT_FALSE(fallback.isEnabled);
    EXPECT_EQ(fallback.opacity, 0.5);
    EXPECT_EQ(fallback.radius, 30);
    EXPECT_EQ(fallback.offsetY, 5);
    EXPECT_EQ(fallback.gradientColors.size(), 3u);
}

}  // namespace
}  // namespace zelvo

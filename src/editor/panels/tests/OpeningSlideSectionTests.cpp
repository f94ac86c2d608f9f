// The opening slide's editor as a person uses it, offscreen over an application state with fakes:
// its modes and their rows, "Capture Playhead" on a trimmed and sped-up clip, the picture and the
// movie, the text styles, the font list's preview and the text controls, with the undo steps and
// usage events each takes.

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>

#include "editor/controls/MenuPicker.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/panels/OpeningSlideMedia.h"
#include "editor/panels/OpeningTextControls.h"
#include "editor/panels/ThumbnailSettingsSection.h"
#include "editor/panels/tests/BrandFixture.h"
#include "model/TextPreset.h"
#include "transcription/views/CaptionFontPicker.h"

namespace zelvo {
namespace {

using testing::BrandFixture;
using testing::settle;
using testing::waitUntil;
using Slide = ThumbnailSettings;
using Mode = Slide::ThumbnailMode;

void click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
}

void setMode(BrandFixture& f, Mode mode) {
    Slide slide = f.editor().thumbnailSettings();
    slide.mode = mode;
    f.editor().setThumbnailSettings(slide);
    settle();
}

struct Section {
    BrandFixture& f;
    ThumbnailSettingsSection section;
    explicit Section(BrandFixture& fixture) : f(fixture), section(fixture.editor(), fixture.services) {
        section.setFixedWidth(264);
        section.show();
        settle();
    }
};

// A screen layer over a movie whose frames are numbered by colour, and its one clip.
VideoLayer screenLayer(const std::filesystem::path& movie, std::string name = "Display 1") {
    VideoLayer layer;
    layer.name = std::move(name);
    layer.source = testing::source(CapturedSourceType::screen, 64, 36);
    layer.source.fileURL = movie;
    return layer;
}

void loseKeyboard(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

int frameIndexOf(const std::optional<Data>& jpeg) {
    const QImage image = testing::imageOf(jpeg);
    if (image.isNull()) return -1;
    return fixture::frameIndexOfColour(image.pixel(image.width() / 2, image.height() / 2));
}

TEST(OpeningSlideSection, ModeChangesWriteTheModeAndReportIt) {
    struct Case {
        int segment;
        Mode mode;
        const char* title;
    };
    const Case cases[]{{0, Mode::currentFrame, "Frame"},
                       {1, Mode::uploadedImage, "Image"},
                       {3, Mode::video, "Video"},
                       {2, Mode::textOverlay, "Text"}};
    for (bool optedOut : {false, true}) {
        SCOPED_TRACE(optedOut);
        BrandFixture f;
        f.analytics.setOptOut(optedOut);
        Slide before = f.editor().thumbnailSettings();
        before.overlayText = "Launch day";
        before.imageData = testing::pngOf(4, 4);
        f.editor().setThumbnailSettings(before);
        Section s(f);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            const std::size_t depth = f.editor().undoDepth();
            click(s.section.modePicker()->segment(c.segment));
            Slide expected = before;
            expected.mode = c.mode;
            EXPECT_EQ(f.editor().thumbnailSettings(), expected);  // every other mode's fields kept
            EXPECT_EQ(f.editor().undoDepth(), depth);
            const auto events = f.analyticsClient.named("Thumbnail Mode Changed");
            if (optedOut) {
                EXPECT_TRUE(events.empty());
            } else {
                ASSERT_FALSE(events.empty());
                EXPECT_EQ(events.back().properties.at("mode"), AnalyticsValue(std::string(c.title)));
            }
        }
    }
}

TEST(OpeningSlideSection, EachModeShowsItsRows) {
    struct Case {
        const char* name;
        Mode mode;
        bool imageText;
        bool duration, frame, image, text, textExtras, video;
    };
    const Case cases[]{
        {"frame", Mode::currentFrame, false, false, true, false, false, false, false},
        {"image", Mode::uploadedImage, false, true, false, true, false, false, false},
        {"image with text", Mode::uploadedImage, true, true, false, true, true, false, false},
        {"text", Mode::textOverlay, false, false, false, false, true, true, false},
        {"text, picture's switch on", Mode::textOverlay, true, false, false, false, true, true, false},
        {"video", Mode::video, false, false, false, false, false, false, true},
    };
    BrandFixture f;
    Section s(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slide slide = f.editor().thumbnailSettings();
        slide.mode = c.mode;
        slide.imageTextEnabled = c.imageText;
        f.editor().setThumbnailSettings(slide);
        settle();
        EXPECT_EQ(s.section.stillDuration()->isVisible(), c.duration);
        EXPECT_EQ(s.section.captureButton()->isVisible(), c.frame);
        EXPECT_EQ(s.section.chooseImageButton()->isVisible(), c.image);
        EXPECT_EQ(s.section.imageTextSwitch()->isVisible(), c.image);
        EXPECT_EQ(s.section.textControls()->isVisible(), c.text);
        EXPECT_EQ(s.section.positionControls()->isVisible(), c.text);
        EXPECT_EQ(s.section.backgroundBlur()->isVisible(), c.textExtras);
        EXPECT_EQ(s.section.fadeDuration()->isVisible(), c.textExtras);
        EXPECT_EQ(s.section.chooseVideoButton()->isVisible(), c.video);
        if (c.video) {  // no movie chosen: no name, no length
            EXPECT_FALSE(s.section.videoName()->isVisible());
            EXPECT_FALSE(s.section.videoDurationLabel()->isVisible());
        }
    }
}

TEST(OpeningSlideSection, ReadoutsPrintTheSlidesValues) {
    struct Case {
        const char* name;
        std::function<void(Slide&)> set;
        std::function<QString(ThumbnailSettingsSection&)> shown;
        QString expected;
    };
    const auto blur = [](ThumbnailSettingsSection& s) { return s.backgroundBlur()->readoutText(); };
    const auto fade = [](ThumbnailSettingsSection& s) { return s.fadeDuration()->readoutText(); };
    const auto still = [](ThumbnailSettingsSection& s) { return s.stillDuration()->readoutText(); };
    const auto size = [](ThumbnailSettingsSection& s) { return s.textControls()->fontSize()->readoutText(); };
    const Case cases[]{
        {"blur off", [](Slide& s) { s.backgroundBlur = 0; }, blur, "Off"},
        {"blur default", [](Slide&) {}, blur, "0.38"},
        {"blur at the top", [](Slide& s) { s.backgroundBlur = 2; }, blur, "2.00"},
        {"fade at the top", [](Slide& s) { s.fadeDuration = 5; }, fade, "5.0s"},
        {"duration at the bottom", [](Slide& s) { s.stillDuration = 0.5; }, still, "0.5s"},
        {"duration at the top", [](Slide& s) { s.stillDuration = 10; }, still, "10.0s"},
        {"duration default", [](Slide&) {}, still, "2.0s"},
        {"size default", [](Slide&) {}, size, "210pt"},
        {"frame time", [](Slide& s) { s.frameTime = 12.34; },
         [](ThumbnailSettingsSection& s) { return s.frameTimeReadout()->text(); }, "12.3s"},
        {"movie length", [](Slide& s) { s.videoDuration = 12.4; },
         [](ThumbnailSettingsSection& s) { return s.videoDurationLabel()->text(); }, "Duration: 12.4s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        Slide slide;
        c.set(slide);
        f.editor().setThumbnailSettings(slide);
        Section s(f);
        EXPECT_EQ(c.shown(s.section), c.expected);
    }
}

TEST(OpeningSlideSection, CapturePlayheadTakesTheSourceFrameUnderThePlayhead) {
    BrandFixture f;
    // 3 s at 30 frames a second, frame k coloured k; key frames every 10.
    const auto movie = f.files / "screen.mp4";
    fixture::MovieSpec spec;
    spec.frameCount = 90;
    spec.container = "mp4";
    fixture::writeMovie(movie, spec);
    VideoLayer camera = screenLayer(f.files / "missing-camera.mov", "Camera");
    camera.source.type = CapturedSourceType::camera;
    const VideoLayer screen = screenLayer(movie);
    f.editor().setLayers({camera, screen});
    // The clip starts at 2 s on the timeline, 0.2 s into the movie, at double speed: at 2.5 s the
    // movie stands at 1.2 s (frame 36), where the timeline time would read frame 75.
    Timeline& timeline = f.editor().timeline();
    timeline.setDuration(10);
    Track track;
    track.type = Track::TrackType::screenVideo;
    Clip clip;
    clip.layerID = screen.id;
    clip.startTime = 2;
    clip.duration = 1;
    clip.trimIn = 0.2;
    clip.trimOut = 1.4;
    clip.speed = 2;
    track.clips = {clip};
    std::vector<Track> tracks = timeline.tracks();
    tracks.push_back(track);
    timeline.setTracks(tracks);
    setMode(f, Mode::currentFrame);
    f.editor().setPlayhead(2.5);
    Section s(f);
    const std::size_t depth = f.editor().undoDepth();

    click(s.section.captureButton());
    EXPECT_DOUBLE_EQ(f.editor().thumbnailSettings().frameTime, 2.5);  // at once
    ASSERT_TRUE(waitUntil([&] { return f.editor().thumbnailSettings().frameImageData.has_value(); }));
    settle();
    EXPECT_NEAR(frameIndexOf(f.editor().thumbnailSettings().frameImageData), 36, 3);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_FALSE(s.section.framePreview().isNull());
    EXPECT_EQ(s.section.frameTimeReadout()->text(), "2.5s");

    // A section made later shows the stored frame again.
    {
        ThumbnailSettingsSection later(f.editor(), f.services);
        later.show();
        ASSERT_TRUE(waitUntil([&] { return !later.framePreview().isNull(); }));
    }
}

TEST(OpeningSlideSection, CapturePlayheadWithoutASourceSetsOnlyTheTime) {
    struct Case {
        const char* name;
        Slide::FrameCaptureSource source;
        bool screenVisible;
        bool withFile;
    };
    const Case cases[]{{"no camera layer", Slide::FrameCaptureSource::camera, true, true},
                       {"screen hidden", Slide::FrameCaptureSource::screen, false, true},
                       {"screen without a file", Slide::FrameCaptureSource::screen, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        VideoLayer screen = screenLayer(f.files / "screen.mp4");
        screen.isVisible = c.screenVisible;
        if (!c.withFile) screen.source.fileURL.reset();
        f.editor().setLayers({screen});
        Slide slide = f.editor().thumbnailSettings();
        slide.mode = Mode::currentFrame;
        slide.frameCaptureSource = c.source;
        slide.frameImageData = Data{1, 2, 3};
        f.editor().setThumbnailSettings(slide);
        f.editor().setPlayhead(4);
        Section s(f);
        click(s.section.captureButton());
        settle();
        EXPECT_DOUBLE_EQ(f.editor().thumbnailSettings().frameTime, 4);
        EXPECT_EQ(f.editor().thumbnailSettings().frameImageData, (Data{1, 2, 3}));
        EXPECT_FALSE(OpeningSlideMedia::of(f.editor()).isCapturing());
    }
}

TEST(OpeningSlideSection, TheSourceLayerIsTheFirstVisibleOfItsKind) {
    struct Case {
        const char* name;
        Slide::FrameCaptureSource source;
        std::vector<int> hidden;
        const char* expected;  // null: none
    };
    using K = testing::KnownDocument;
    const Case cases[]{
        {"screen", Slide::FrameCaptureSource::screen, {}, "Display 1"},
        {"screen hidden: the window", Slide::FrameCaptureSource::screen, {K::screen}, "Browser"},
        {"camera", Slide::FrameCaptureSource::camera, {}, "Camera"},
        {"camera hidden", Slide::FrameCaptureSource::camera, {K::camera}, nullptr},
        {"only hidden screens",
         Slide::FrameCaptureSource::screen,
         {K::screen, K::window, K::region, K::secondScreen},
         nullptr},
    };
    BrandFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VideoLayer> layers = testing::knownDocument(f.resources / "media").layers;
        for (int index : c.hidden) layers[std::size_t(index)].isVisible = false;
        const VideoLayer* layer = frameSourceLayer(layers, c.source);
        if (c.expected == nullptr) {
            EXPECT_EQ(layer, nullptr);
        } else {
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->name, c.expected);
        }
    }
}

TEST(OpeningSlideSection, ACaptureFinishingAfterAnotherProjectOpenedIsDropped) {
    BrandFixture f;
    const auto movie = f.files / "screen.mp4";
    testing::writeClip(movie, 64, 36, 30);
    f.editor().setLayers({screenLayer(movie)});
    setMode(f, Mode::currentFrame);
    Section s(f);
    click(s.section.captureButton());
    // Another project arrives before the worker's answer is delivered.
    ProjectDocument other = f.editor().document();
    other.thumbnailSettings.frameTime = 0;
    other.thumbnailSettings.mode = Mode::currentFrame;
    f.editor().setDocument(other);
    ASSERT_TRUE(waitUntil([&] { return !OpeningSlideMedia::of(f.editor()).isCapturing(); }));
    settle();
    EXPECT_FALSE(f.editor().thumbnailSettings().frameImageData);
    EXPECT_TRUE(s.section.framePreview().isNull());
}

TEST(OpeningSlideSection, ChosenPicturesAreCheckedAndStoredAsTheyAre) {
    struct Case {
        const char* name;
        std::optional<Data> file;  // none: the user cancels
        bool stored;
    };
    const Data png = testing::pngOf(300, 200, QColor(20, 120, 220));
    const Case cases[]{{"a PNG", png, true},
                       {"not a picture", Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, false},
                       {"cancelled", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        setMode(f, Mode::uploadedImage);
        Section s(f);
        if (c.file) {
            const auto file = f.files / "chosen.png";
            testing::writeBytes(file, *c.file);
            f.media.queueAnswer(file);
        } else {
            f.media.queueAnswer(std::nullopt);
        }
        const std::size_t depth = f.editor().undoDepth();
        click(s.section.chooseImageButton());
        ASSERT_EQ(f.media.questions().size(), 1u);
        EXPECT_EQ(f.media.questions()[0].kind, kit::MediaKind::image);
        if (c.stored) {
            ASSERT_TRUE(waitUntil([&] { return f.editor().thumbnailSettings().imageData.has_value(); }));
            EXPECT_EQ(*f.editor().thumbnailSettings().imageData, *c.file);  // byte for byte
            EXPECT_EQ(f.editor().undoDepth(), depth);
            settle();
            EXPECT_TRUE(s.section.imageLoaded()->isVisible());
            ASSERT_TRUE(waitUntil([&] { return !s.section.imagePreview().isNull(); }));
            EXPECT_LE(s.section.imagePreview().height(), kSlidePreviewPixels.height());
        } else if (c.file) {
            ASSERT_TRUE(waitUntil([&] { return !s.section.problem().isEmpty(); }));
            EXPECT_TRUE(s.section.problem().startsWith("The picture could not be used."));
            EXPECT_FALSE(f.editor().thumbnailSettings().imageData);
            EXPECT_EQ(f.editor().undoDepth(), depth);
        } else {
            settle();
            EXPECT_FALSE(f.editor().thumbnailSettings().imageData);
            EXPECT_TRUE(s.section.problem().isEmpty());
        }
    }
}

TEST(OpeningSlideSection, AChosenMovieIsStoredWithItsLength) {
    BrandFixture f;
    setMode(f, Mode::video);
    Section s(f);
    const auto movie = f.files / "intro.mp4";
    testing::writeClip(movie, 64, 36, 90);  // 3 s
    f.media.queueAnswer(movie);
    const std::size_t depth = f.editor().undoDepth();
    click(s.section.chooseVideoButton());
    ASSERT_TRUE(waitUntil([&] { return f.editor().thumbnailSettings().videoURL.has_value(); }));
    settle();
    EXPECT_EQ(*f.editor().thumbnailSettings().videoURL, movie);
    EXPECT_NEAR(f.editor().thumbnailSettings().videoDuration, 3.0, 0.05);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_EQ(s.section.videoName()->toolTip(), "intro.mp4");
    EXPECT_EQ(s.section.videoDurationLabel()->text(), "Duration: 3.0s");

    // A second movie that cannot be read changes nothing and says so.
    const auto broken = f.files / "broken.mp4";
    testing::writeText(broken, "not a movie");
    f.media.queueAnswer(broken);
    click(s.section.chooseVideoButton());
    ASSERT_TRUE(waitUntil([&] { return !s.section.problem().isEmpty(); }));
    EXPECT_TRUE(s.section.problem().startsWith("The movie could not be used."));
    EXPECT_EQ(*f.editor().thumbnailSettings().videoURL, movie);
    EXPECT_NEAR(f.editor().thumbnailSettings().videoDuration, 3.0, 0.05);
}

TEST(OpeningSlideSection, AStyleIsOneAssignmentWithoutAnUndoStep) {
    BrandFixture f;
    Slide start = f.editor().thumbnailSettings();
    start.overlayText = "Hello\nworld";
    start.textPosition = {0.2, 0.7};
    start.textAlignment = CaptionAlignment::trailing;
    start.fadeDuration = 4;
    f.editor().setThumbnailSettings(start);
    Section s(f);
    OpeningTextControls* text = s.section.textControls();
    ASSERT_EQ(text->presetTiles().size(), TextPreset::all().size());
    // A new slide's style is the last one, although its font is the record's own.
    EXPECT_TRUE(text->presetTiles().back()->isChecked());

    // In the grid's order, so "Clean" comes after "Dark" and puts the blur back to 0.
    std::vector<std::size_t> order(TextPreset::all().size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::swap(order[0], order[5]);
    for (std::size_t i : order) {
        const TextPreset& preset = TextPreset::all()[i];
        SCOPED_TRACE(std::string(preset.label));
        const Slide before = f.editor().thumbnailSettings();
        QSignalSpy slideChanges(&f.editor(), &EditorState::thumbnailSettingsChanged);
        const std::size_t depth = f.editor().undoDepth();
        click(text->presetTiles()[i]);
        const Slide& after = f.editor().thumbnailSettings();
        Slide expected = before;
        expected.textPreset = preset.name;
        expected.textFontSize = preset.fontSize;
        expected.textFontName = std::string(preset.fontName);
        expected.textFontWeight = std::string(preset.fontWeight);
        expected.textColor = preset.textColor;
        expected.backgroundBlur = preset.backgroundBlur;
        EXPECT_EQ(after, expected);
        EXPECT_EQ(slideChanges.count(), before == expected ? 0 : 1);
        EXPECT_EQ(f.editor().undoDepth(), depth);
        for (std::size_t t = 0; t < text->presetTiles().size(); ++t)
            EXPECT_EQ(text->presetTiles()[t]->isChecked(), t == i);
    }
    EXPECT_TRUE(f.analyticsClient.events.empty());

    const Slide beforeUndo = f.editor().thumbnailSettings();
    // Styles are kept out of the history: an undo leaves the slide as it is.
    f.editor().undo();
    settle();
    EXPECT_EQ(f.editor().thumbnailSettings(), beforeUndo);
}

TEST(OpeningSlideSection, PointingAtAFontShowsItWithoutWritingIt) {
    BrandFixture f;
    Section s(f);
    FontPickerWithPreview* picker = s.section.textControls()->fontPicker();
    const std::string own = f.editor().thumbnailSettings().textFontName;
    QSignalSpy slideChanges(&f.editor(), &EditorState::thumbnailSettingsChanged);
    const std::size_t depth = f.editor().undoDepth();

    picker->openList();
    settle();
    picker->hoverFamily(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.editor().openingSlideFontPreview(), std::optional<std::string>("DejaVu Serif"));
    picker->hoverFamily(QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(f.editor().openingSlideFontPreview(), std::optional<std::string>("DejaVu Sans Mono"));
    picker->hoverFamily(std::nullopt);  // the pointer leaves the list
    EXPECT_EQ(f.editor().openingSlideFontPreview(), std::nullopt);
    picker->hoverFamily(QStringLiteral("DejaVu Serif"));
    picker->list()->window()->hide();  // closed without a choice
    EXPECT_EQ(f.editor().openingSlideFontPreview(), std::nullopt);
    EXPECT_EQ(f.editor().thumbnailSettings().textFontName, own);
    EXPECT_EQ(slideChanges.count(), 0);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_TRUE(f.analyticsClient.named("Opening Slide Font Changed").empty());

    picker->openList();
    settle();
    picker->hoverFamily(QStringLiteral("DejaVu Serif"));
    picker->chooseFamily(QStringLiteral("DejaVu Serif"));
    settle();
    EXPECT_EQ(f.editor().thumbnailSettings().textFontName, "DejaVu Serif");
    EXPECT_EQ(f.editor().openingSlideFontPreview(), std::nullopt);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    const auto events = f.analyticsClient.named("Opening Slide Font Changed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties.at("font"), AnalyticsValue(std::string("DejaVu Serif")));
    EXPECT_EQ(f.editor().thumbnailSettings().textPreset, Slide{}.textPreset);  // a hand edit keeps the style
}

TEST(OpeningSlideSection, TypingTakesNoUndoStep) {
    BrandFixture f;
    Slide slide = f.editor().thumbnailSettings();
    slide.overlayText.clear();
    f.editor().setThumbnailSettings(slide);
    Section s(f);
    QTextEdit* editor = s.section.textControls()->textEditor();
    EXPECT_TRUE(s.section.textControls()->placeholder()->isVisible());
    const std::size_t depth = f.editor().undoDepth();
    QTest::keyClicks(editor, "Big");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "news");
    settle();
    EXPECT_EQ(f.editor().thumbnailSettings().overlayText, "Big\nnews");
    EXPECT_FALSE(s.section.textControls()->placeholder()->isVisible());
    loseKeyboard(editor);
    settle();
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_FALSE(f.editor().isDraggingControl());

    editor->selectAll();
    QTest::keyClicks(editor, "   ");
    settle();
    EXPECT_EQ(f.editor().thumbnailSettings().overlayText, "   ");
    EXPECT_FALSE(s.section.textControls()->placeholder()->isVisible());  // spaces are a text
    loseKeyboard(editor);
    settle();
    EXPECT_EQ(f.editor().undoDepth(), depth);
}

TEST(OpeningSlideSection, TextControlsWriteTheirOneField) {
    struct Case {
        const char* name;
        std::function<void(ThumbnailSettingsSection&)> act;
        std::function<void(Slide&)> expect;
    };
    const Case cases[]{
        {"alignment", [](ThumbnailSettingsSection& s) { click(s.textControls()->alignment()->segment(0)); },
         [](Slide& e) { e.textAlignment = CaptionAlignment::leading; }},
        {"weight",
         [](ThumbnailSettingsSection& s) {
             controls::MenuPicker* weight = s.textControls()->weight();
             weight->menu()->setCurrentIndex(4);
             emit weight->menu()->activated(4);
             settle();
         },
         [](Slide& e) { e.textFontWeight = "bold"; }},
        {"colour with opacity, stored opaque",
         [](ThumbnailSettingsSection& s) {
             s.textControls()->colorWell()->setChooser([](const QColor&, QWidget*) { return QColor(255, 0, 0, 100); });
             click(s.textControls()->colorWell());
         },
         [](Slide& e) { e.textColor = {1, 0, 0, 1}; }},
        {"size dragged to the end",
         [](ThumbnailSettingsSection& s) {
             QSlider* slider = s.textControls()->fontSize()->slider();
             slider->setSliderDown(true);
             for (int v : {300, 450, slider->maximum()}) slider->setValue(v);
             slider->setSliderDown(false);
             settle();
         },
         [](Slide& e) { e.textFontSize = 600; }},
        {"center text", [](ThumbnailSettingsSection& s) { click(s.positionControls()->centerButton()); },
         [](Slide& e) { e.textPosition = {0.5, 0.5}; }},
        {"x dragged to the right edge",
         [](ThumbnailSettingsSection& s) {
             QSlider* slider = s.positionControls()->x()->slider();
             slider->setSliderDown(true);
             for (int v : {100, 2500, slider->maximum()}) slider->setValue(v);
             slider->setSliderDown(false);
             settle();
         },
         [](Slide& e) { e.textPosition.x = 1; }},
        {"blur dragged off",
         [](ThumbnailSettingsSection& s) {
             QSlider* slider = s.backgroundBlur()->slider();
             slider->setSliderDown(true);
             for (int v : {20, 0}) slider->setValue(v);
             slider->setSliderDown(false);
             settle();
         },
         [](Slide& e) { e.backgroundBlur = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrandFixture f;
        Slide start = f.editor().thumbnailSettings();
        start.textPosition = {0.1, 0.9};
        f.editor().setThumbnailSettings(start);
        Section s(f);
        const std::size_t depth = f.editor().undoDepth();
        c.act(s.section);
        Slide expected = start;
        c.expect(expected);
        EXPECT_EQ(f.editor().thumbnailSettings(), expected);
        EXPECT_EQ(f.editor().undoDepth(), depth);
        EXPECT_TRUE(f.analyticsClient.events.empty());
    }
}

}  // namespace
}  // namespace zelvo

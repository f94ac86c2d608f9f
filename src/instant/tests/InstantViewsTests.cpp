// The Instant views offscreen: the result card's actions and player texts, the setup screen's
// controls and writes, and the live preview panel's pulling.

#include "Screenshots.h"
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include "compositor/BackgroundRenderer.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/player/PreviewPlayer.h"
#include "editor/shell/tests/ShellTestSupport.h"
#include "instant/InstantLayout.h"
#include "instant/InstantPreviewPanel.h"
#include "instant/InstantResultView.h"
#include "instant/InstantSetupPreview.h"
#include "instant/InstantSetupView.h"
#include "instant/ResultPlayer.h"
#include "platform/core/ThreadReaper.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/media/tests/FixtureMedia.h"
#include "recording/InstantMovieFinish.h"
#include "ui/Theme.h"

#include "InstantTestMovie.h"

#include <QtCore/QMimeData>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <atomic>
#include <fstream>
#include <future>
#include <limits>

namespace zelvo {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InstantTimeString, RoundsHalvesAwayFromZeroWithUnboundedMinutes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {{0, "0:00"},     {0.01, "0:00"},  {59.5, "1:00"}, {90.4, "1:30"},
                          {3725, "62:05"}, {-1, "0:00"},    {inf, "0:00"},  {-inf, "0:00"},
                          {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const Case& c : cases) EXPECT_EQ(instantTimeString(c.seconds), c.text) << c.seconds;
}

TEST(InstantVideoArea, HeightFollowsTheDisplayedAspect) {
    EXPECT_EQ(videoAreaHeight(16.0 / 9), 203);
    EXPECT_EQ(videoAreaHeight(9.0 / 16), 640);
    EXPECT_EQ(videoAreaHeight(0), 203);  // before the size is known
}

struct ResultCardTest : ::testing::Test, testing::ShellFixture {
    fs::path folder = fs::path(dir.path().toStdString());
    fs::path movie = folder / "Zelvo Instant Mode 2026-01-02 at 10.11.12.mov";
    std::optional<fs::path> chosen;
    std::vector<fs::path> copied;
    std::vector<fs::path> revealed;
    bool confirm = true;
    const Clock* clock = nullptr;

    ResultCardTest() {
        test::writeSmallMovie(movie);
        app->setInstantCompositeURL(movie);
        app->setPhase(AppPhase::instantResult());
    }

    std::unique_ptr<InstantResultView> card() {
        InstantResultServices services;
        services.analytics = &analytics;
        services.chooseSavePath = [this](const QString& name, QWidget*) -> std::optional<fs::path> {
            EXPECT_EQ(name.toStdString(), movie.filename().string());
            return chosen;
        };
        services.reveal = [this](const fs::path& file) { revealed.push_back(file); };
        services.copyToClipboard = [this](const fs::path& file) { copied.push_back(file); };
        services.confirmDiscard = [this](QWidget*) { return confirm; };
        services.clock = clock;
        return std::make_unique<InstantResultView>(*app, std::move(services));
    }
};

TEST_F(ResultCardTest, SaveReplacesAnExistingFileAndSaysSo) {
    auto view = card();
    EXPECT_EQ(view->saveStatus()->text(), "Not saved yet");
    chosen = folder / "kept.mov";
    std::ofstream(*chosen) << "an older file";
    view->save();
    EXPECT_EQ(fileText(*chosen), fileText(movie));
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_EQ(view->saveButton()->text(), "Saved");
    EXPECT_EQ(view->saveStatus()->text(), "Saved to your computer \u2014 you can still drag it above.");
    EXPECT_EQ(revealed, std::vector<fs::path>{*chosen});
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"Instant Result Saved"});
}

TEST_F(ResultCardTest, AFailedSaveKeepsTheFileUnsavedAndTellsWhy) {
    auto view = card();
    chosen = folder / "missing-folder" / "copy.mov";
    view->save();
    ASSERT_TRUE(app->toastMessage());
    EXPECT_EQ(app->toastMessage()->rfind("Save failed: ", 0), 0u) << *app->toastMessage();
    EXPECT_EQ(view->saveButton()->text(), "Save");
    EXPECT_FALSE(view->savedDestination());
    chosen.reset();  // a cancelled panel does nothing
    app->setToastMessage(std::nullopt);
    view->save();
    EXPECT_FALSE(app->toastMessage());
}

TEST_F(ResultCardTest, CopyAndDragHandOutTheMoviesLocation) {
    auto view = card();
    view->copy();
    EXPECT_EQ(copied, std::vector<fs::path>{movie});
    EXPECT_EQ(app->toastMessage(), "Copied \u2014 paste into Slack or your file manager");
    const auto data = view->dragData();
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile().toStdString(), movie.string());
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
}

TEST_F(ResultCardTest, LeavingTheCardGoesWhereEachButtonSays) {
    struct Case {
        const char* button;
        bool confirm;
        AppPhase::Kind phase;
        bool movieKept;
        bool discarded;
    };
    const Case cases[] = {
        {"editorButton", true, AppPhase::Kind::editing, true, false},
        {"againButton", true, AppPhase::Kind::setup, false, true},
        {"closeButton", true, AppPhase::Kind::setup, false, true},
        {"closeButton", false, AppPhase::Kind::instantResult, true, false},  // the user kept it
    };
    for (const Case& c : cases) {
        app->setInstantCompositeURL(movie);
        app->setPhase(AppPhase::instantResult());
        coordinator->calls.clear();
        confirm = c.confirm;
        auto view = card();
        view->findChild<QToolButton*>(c.button)->click();
        EXPECT_EQ(app->phase().kind, c.phase) << c.button;
        EXPECT_EQ(app->instantCompositeURL().has_value(), c.movieKept) << c.button;
        EXPECT_EQ(!coordinator->calls.empty() && coordinator->calls.back() == "discard", c.discarded) << c.button;
    }
}

TEST_F(ResultCardTest, TheWarningShowsOnlyWhenThereIsOne) {
    EXPECT_EQ(card()->warningRow(), nullptr);
    app->setInstantCompositeWarning(std::string("This instant file is incomplete (no audio)"));
    EXPECT_NE(card()->warningRow(), nullptr);
}

TEST_F(ResultCardTest, ThePlayerShowsTheMoviesLengthAndTheSliderScrubsExactly) {
    auto view = card();
    ResultPlayer* player = view->player();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 1.0, 0.05);
    EXPECT_EQ(view->timeLabel()->text(), "0:00 / 0:01");
    EXPECT_NEAR(view->aspect(), 16.0 / 9, 0.01);
    EXPECT_EQ(view->videoArea()->height(), 203);

    player->play();
    player->setScrubbing(true);
    EXPECT_TRUE(player->isPlaying());  // held paused, still meant to play
    player->scrubTo(0.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    EXPECT_TRUE(testing::waitUntil([&] { return std::abs(player->picture().pictureTime() - 0.5) < 1e-6; }));
    player->setScrubbing(false);
    player->togglePlay();
    EXPECT_FALSE(player->isPlaying());
    player->scrubTo(0.9);  // not scrubbing: no seek
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
}

TEST_F(ResultCardTest, ASoundLongerThanThePictureSetsTheLengthAndPlaysToItsEndBeforeTheLoop) {
    // The microphone ran on 1.5 s after the last picture; the mux keeps all of it.
    const fs::path mic = folder / "mic.wav";
    fixture::writeWav(mic, 48000, 1, 2.5);
    InstantAudioMux mux;
    mux.videoURL = movie;
    mux.micURL = mic;
    mux.outputURL = folder / "with sound.mov";
    ASSERT_EQ(muxInstantAudioNow(mux), mux.outputURL);
    app->setInstantCompositeURL(mux.outputURL);
    testing::ManualClock manual(100);
    clock = &manual;

    auto view = card();
    ResultPlayer* player = view->player();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 2.5, 0.05);
    EXPECT_EQ(view->timeLabel()->text(), "0:00 / 0:03");
    EXPECT_NEAR(view->slider()->maximum(), 2500, 50);

    player->play();
    struct Step {
        double clockSeconds;  // since play
        double movieSeconds;
        const char* label;
    };
    const Step steps[] = {
        {0.4, 0.4, "0:00 / 0:03"},
        {1.8, 1.8, "0:02 / 0:03"},  // past the last picture, the sound still plays
        {2.6, 0, "0:00 / 0:03"},    // the end of the sound: back to the start
        {3.1, 0.5, "0:01 / 0:03"},
    };
    double advanced = 0;
    for (const Step& step : steps) {
        manual.advance(std::chrono::nanoseconds(std::llround((step.clockSeconds - advanced) * 1e9)));
        advanced = step.clockSeconds;
        player->observe();
        EXPECT_NEAR(player->currentTime(), step.movieSeconds, 1e-6) << step.clockSeconds;
        EXPECT_EQ(view->timeLabel()->text(), step.label) << step.clockSeconds;
    }
}

struct SetupTest : ::testing::Test, testing::ShellFixture {
    // A preview still drawing when the test's views are gone ends before the process does.
    ~SetupTest() override { awaitEndings(); }
    bool camera = true;
    std::vector<fs::path> wallpapers;
    std::unique_ptr<InstantSetupView> setup() {
        InstantSetupServices services;
        services.analytics = &analytics;
        services.hasCamera = [this] { return camera; };
        services.wallpapers = wallpapers;
        return std::make_unique<InstantSetupView>(*app, std::move(services));
    }
};

TEST_F(SetupTest, TheCornerRadiusRowShowsForRectangularMasksOnly) {
    auto view = setup();
    view->show();
    struct Case {
        MaskShape mask;
        bool shown;
    };
    const Case cases[] = {{MaskShape(MaskShape::Kind::circle), false},
                          {MaskShape(MaskShape::Kind::rectangle), true},
                          {MaskShape::roundedRectangle(12), true},
                          {MaskShape(MaskShape::Kind::kite), false}};
    for (const Case& c : cases) {
        view->selectShape(c.mask);
        EXPECT_EQ(view->cornerRadiusRow()->isVisible(), c.shown) << c.mask.displayName();
    }
    EXPECT_EQ(preferences().loadPreferredCameraMask().kind, MaskShape::Kind::kite);
}

TEST_F(SetupTest, TheChosenBackgroundKindTheSlidersAndTheSwitchesWearTheBrandColour) {
    auto view = setup();
    view->resize(560, 900);
    view->show();
    view->chooseBackgroundType(BackgroundSettings::BackgroundType::gradient);
    auto* picker = view->findChild<controls::SegmentedPicker*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->currentIndex(), 1);
    const auto shade = [](QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); };
    const auto brandLike = [](const QColor& c) {
        const QColor brand = Theme::brandPrimary();
        return std::abs(c.red() - brand.red()) + std::abs(c.green() - brand.green()) +
                   std::abs(c.blue() - brand.blue()) <=
               60;
    };
    QWidget* chosen = picker->segment(1);
    QWidget* idle = picker->segment(0);
    const QColor chosenFill = shade(chosen, {4, chosen->height() / 2});
    EXPECT_TRUE(brandLike(chosenFill)) << chosenFill.name().toStdString();
    EXPECT_FALSE(brandLike(shade(idle, {4, idle->height() / 2})));

    auto* toggle = view->findChild<controls::ToggleSwitch*>();
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isChecked());
    const QColor track = shade(toggle, {6, toggle->height() / 2});
    EXPECT_TRUE(brandLike(track)) << track.name().toStdString();
    EXPECT_EQ(view->findChild<controls::ValueSlider*>()->slider()->palette().color(QPalette::Highlight),
              Theme::brandPrimary());
}

TEST_F(SetupTest, LeavingTheScreenStopsTheRunningPreviewWithoutWaitingForIt) {
    // A drawing that goes on until the test lets it: a view that waited for it would never go.
    std::promise<void> release;
    std::atomic<bool> started{false}, ended{false}, toldToStop{false};
    auto view = setup();
    view->show();
    (void)view->previewWorkers().run(
        [&, released = release.get_future().share()](const PreviewWorkers::Stopping& stopping) {
            started = true;
            released.wait_for(std::chrono::seconds(30));
            toldToStop = stopping();
            ended = true;
            return QImage();
        });
    ASSERT_TRUE(testing::waitUntil([&] { return started.load(); }));
    view.reset();
    EXPECT_FALSE(ended);  // still running: its thread ends on the reaper's
    release.set_value();
    awaitEndings();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(toldToStop);
}

TEST_F(SetupTest, AMissingWallpaperPreviewsAsTheMovieWillDrawIt) {
    // The bundled wallpapers are not installed everywhere: the stored default may name none.
    BackgroundSettings look;
    look.type = BackgroundSettings::BackgroundType::wallpaper;
    look.imageURL = fs::path(dir.path().toStdString()) / "D1.jpg";
    preferences().persistBackground(look);
    auto view = setup();
    view->show();
    view->setContainerShadow(false);  // nothing but the background beside the screen
    ASSERT_TRUE(testing::waitUntil([&] { return view->canvas()->isBackgroundReady(); }));
    const QImage shown = view->canvas()->grab().toImage();
    const QImage movie =
        renderBackground(look, std::nullopt, 0, {double(shown.width()), double(shown.height())}, 0)
            .toQImage();
    for (const QPoint at : {QPoint(4, shown.height() / 2), QPoint(shown.width() - 5, shown.height() / 2)}) {
        const QColor a = shown.pixelColor(at), b = movie.pixelColor(at);
        EXPECT_LE(
            std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 6)
            << a.name().toStdString() << " instead of " << b.name().toStdString();
    }
}

TEST(InstantSetupPreview, IsTheTakesFrameAtTheSmallerSize) {
    // The same layout drawn at the preview's size and at the take's, with plain stand-ins: padding,
    // corner radii, shadows and the camera's mask scale with the frame, so the two agree.
    const auto plain = [](Size size, const QColor& color) {
        QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    };
    const struct {
        const char* name;
        double padding;
        bool containerShadow, camera, cameraShadow;
        MaskShape mask;
        double corner;
    } cases[] = {
        {"no padding, no camera", 0, false, false, false, MaskShape{MaskShape::Kind::circle}, 0},
        {"padding and its shadow", 0.1, true, false, false, MaskShape{MaskShape::Kind::circle}, 0},
        {"a round camera with its shadow", 0.06, true, true, true, MaskShape{MaskShape::Kind::circle}, 0},
        {"a rounded-square camera", 0.06, false, true, false, MaskShape{MaskShape::Kind::roundedRectangle}, 0.3},
    };
    for (const auto& c : cases) {
        InstantLayout layout;
        layout.background.type = BackgroundSettings::BackgroundType::color;
        layout.background.color = {0.9, 0.5, 0.1, 1};
        layout.background.contentPadding = c.padding;
        layout.background.contentCornerRadius = 40;
        layout.containerShadow = c.containerShadow;
        layout.cameraShadow = c.cameraShadow;
        layout.cameraMask = c.mask;
        layout.cameraCornerFraction = c.corner;
        layout.cameraSize = 0.4;
        layout.cameraPos = {0.3, 0.6};
        const auto frame = [&](Size pixels) {
            InstantPreviewRequest request;
            request.layout = layout;
            request.withCamera = c.camera;
            request.pixels = pixels;
            const Rect content = instantPreviewContent(layout, pixels);
            request.screen = plain(content.size, QColor(40, 40, 46));
            request.cameraStandIn = plain({pixels.height * 0.4, pixels.height * 0.4}, QColor(20, 160, 220));
            InstantPreviewPictures pictures;
            return renderInstantPreview(request, pictures);
        };
        const QImage preview = frame({480, 270});
        const QImage take = frame({1920, 1080}).scaled(480, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(preview.size(), QSize(480, 270)) << c.name;
        double difference = 0;
        for (int y = 0; y < 270; ++y)
            for (int x = 0; x < 480; ++x) {
                const QColor a = preview.pixelColor(x, y), b = take.pixelColor(x, y);
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        EXPECT_LT(difference / (480.0 * 270 * 3), 1.0) << c.name;  // mean difference per channel, of 255
        // The camera shows where the layout puts it.
        if (c.camera) {
            const QColor centre = preview.pixelColor(int(480 * 0.3), int(270 * 0.6));
            EXPECT_GT(centre.blue(), 180) << c.name << ": " << centre.name().toStdString();
        }
    }
}

TEST_F(SetupTest, AWallpaperLookShowsAsTheGradientItIsDrawnAsWhenNoWallpaperWasFound) {
    BackgroundSettings look;
    look.type = BackgroundSettings::BackgroundType::wallpaper;
    look.imageURL = fs::path(dir.path().toStdString()) / "D1.jpg";
    preferences().persistBackground(look);
    struct Case {
        std::vector<fs::path> found;
        BackgroundSettings::BackgroundType shown;
    };
    const Case cases[] = {{{}, BackgroundSettings::BackgroundType::gradient},
                          {{*look.imageURL}, BackgroundSettings::BackgroundType::wallpaper}};
    for (const Case& c : cases) {
        wallpapers = c.found;
        auto view = setup();
        view->show();
        auto* picker = view->findChild<controls::SegmentedPicker*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->currentIndex(), static_cast<int>(c.shown)) << c.found.size();
        EXPECT_EQ(view->layout().background.type, c.shown);
        // What the preview draws is what the movie will: the stored look's missing picture is drawn
        // as the default gradient.
        EXPECT_EQ(view->layout().background.gradientColors, BackgroundSettings{}.gradientColors);
    }
}

TEST_F(SetupTest, TheInstantLookStaysOutOfTheEditorAndTheNextEditTake) {
    BackgroundSettings editorLook = editor().background();
    editorLook.type = BackgroundSettings::BackgroundType::color;
    editorLook.color = {1, 0.5, 0, 1};
    editor().setBackground(editorLook);
    auto view = setup();
    BackgroundSettings instantLook = view->layout().background;
    instantLook.type = BackgroundSettings::BackgroundType::color;
    instantLook.color = {0, 0.5, 1, 1};
    view->applyBackground(instantLook, AnalyticsEvent::instantBackgroundChanged, "color");
    view.reset();
    EXPECT_EQ(editor().background(), editorLook);
    EXPECT_EQ(preferences().loadPreferredBackground(), editorLook);
    EXPECT_EQ(preferences().loadInstantBackground().color, instantLook.color);

    // An Instant take has the Instant look; the Edit take after it the editor's again.
    RecordingSession take;
    CapturedSource screen;
    screen.type = CapturedSourceType::screen;
    screen.fileURL = fs::path(dir.path().toStdString()) / "screen.mov";
    screen.nativeSize = {1920, 1080};
    take.capturedSources = {screen};
    take.duration = 5;
    RecordingSession instantTake = take;
    instantTake.instantCompositeURL = fs::path(dir.path().toStdString()) / "instant.mov";
    editor().loadSession(instantTake);
    EXPECT_EQ(editor().background().color, instantLook.color);
    editor().loadSession(take);
    EXPECT_EQ(editor().background(), editorLook);
}

TEST_F(SetupTest, WithoutACameraThereIsNoCameraSection) {
    camera = false;
    auto view = setup();
    view->show();
    EXPECT_FALSE(view->cameraSection()->isVisible());
}

TEST_F(SetupTest, ControlsWriteTheirPreferencesAtOnce) {
    auto view = setup();
    view->setContainerShadow(false);
    EXPECT_FALSE(store->boolValue(PreferenceKey::instantContainerShadow, true));
    EXPECT_DOUBLE_EQ(preferences().loadInstantBackground().contentShadowOpacity, 0);
    view->setCameraShadow(false);
    EXPECT_FALSE(store->boolValue(PreferenceKey::instantCameraShadow, true));
    view->moveBubble({0.8, 0.2}, false);
    EXPECT_FALSE(preferences().loadInstantCameraLayout());  // nothing while dragging
    view->moveBubble({0.8, 0.2}, true);
    ASSERT_TRUE(preferences().loadInstantCameraLayout());
    EXPECT_EQ(preferences().loadInstantCameraLayout()->first, (Point{0.8, 0.2}));
    view->setClickHighlight(true);
    EXPECT_TRUE(editor().cursorSettings().clickHighlightEnabled);
}

TEST_F(SetupTest, EditingTheDefaultFromAnOpenProjectLeavesTheProjectsLookAlone) {
    app->setInstantSetupEditingDefault(true);
    app->setInstantSetupReturnPhase(AppPhase::editing());
    app->setPhase(AppPhase::instantSetup());
    const BackgroundSettings projectLook = editor().background();
    auto view = setup();
    BackgroundSettings next = view->layout().background;
    next.type = BackgroundSettings::BackgroundType::color;
    next.color = {0, 0.5, 1, 1};
    view->applyBackground(next, AnalyticsEvent::instantBackgroundChanged, "color");
    EXPECT_EQ(editor().background(), projectLook);
    EXPECT_EQ(preferences().loadInstantBackground().color, (CodableColor{0, 0.5, 1, 1}));
    view->saveDefault();
    EXPECT_EQ(app->phase(), AppPhase::editing());
    EXPECT_FALSE(app->instantSetupEditingDefault());
    EXPECT_TRUE(store->boolValue(kInstantDefaultConfiguredKey, false));
}

TEST_F(SetupTest, ItsTextsShowWholeWhenTakingATakeAndWhenEditingTheDefault) {
    for (const bool editingDefault : {false, true}) {
        SCOPED_TRACE(editingDefault);
        app->setInstantSetupEditingDefault(editingDefault);
        auto view = setup();
        view->resize(560, 900);
        view->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::noLabelCutOff(*view));
    }
}

TEST_F(SetupTest, TheWheelOverASliderScrollsTheSettingsBoxAndLeavesTheValue) {
    auto view = setup();
    view->resize(560, 520);
    view->show();
    QCoreApplication::processEvents();
    QScrollArea* box = view->settingsBox();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    const QList<QSlider*> sliders = box->widget()->findChildren<QSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    for (QSlider* slider : sliders) {
        if (!slider->isVisible()) continue;
        box->verticalScrollBar()->setValue(0);
        const int value = slider->value();
        const QPoint at = slider->rect().center();
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
        EXPECT_EQ(slider->value(), value);
        EXPECT_GT(box->verticalScrollBar()->value(), 0);
    }
}

TEST_F(SetupTest, StartAsksForTheScreenOnlyForScreenSources) {
    struct Case {
        ScreenSourceKind source;
        bool granted;
        bool asked;
        bool started;
    };
    const Case cases[] = {{ScreenSourceKind::device, false, false, true},
                          {ScreenSourceKind::fullDisplay, true, true, true},
                          {ScreenSourceKind::fullDisplay, false, true, false}};
    for (const Case& c : cases) {
        makeApp();
        coordinator->source = c.source;
        app->setPhase(AppPhase::instantSetup());
        bool asked = false;
        InstantSetupServices services;
        services.requestScreenPermission = [&](QObject*, std::function<void(bool)> done) {
            asked = true;
            done(c.granted);
        };
        InstantSetupView view(*app, std::move(services));
        view.start();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(app->phase().kind != AppPhase::Kind::instantSetup, c.started);
        if (!c.started) {
            EXPECT_EQ(app->errorMessage(), "Screen Recording permission is required.");
        }
        EXPECT_TRUE(store->boolValue(kInstantDefaultConfiguredKey, false));
    }
}

TEST_F(SetupTest, AnUploadedMaskIsStoredAsASmallPicture) {
    const fs::path big = fs::path(dir.path().toStdString()) / "mask.png";
    QImage image(1500, 1000, QImage::Format_ARGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(big.string())));
    const Data bytes = instantMaskImageBytes(big);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(bytes.data(), int(bytes.size()), "PNG"));
    EXPECT_EQ(stored.size(), QSize(512, 341));
    const fs::path junk = fs::path(dir.path().toStdString()) / "junk.png";
    std::ofstream(junk) << "not a picture";
    EXPECT_THROW(instantMaskImageBytes(junk), Error);
}

TEST(InstantWallpapers, PicturesOfTheFoldersSortedThenTheBundledOnesAtMost27) {
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString());
    for (const char* name : {"b.JPG", "a.png", "notes.txt", "c.Heic"}) std::ofstream(folder / name) << "x";
    const auto found = instantWallpapers({folder, folder / "missing"}, {"/bundled/D6.jpg"});
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].filename(), "a.png");
    EXPECT_EQ(found[1].filename(), "b.JPG");
    EXPECT_EQ(found[2].filename(), "c.Heic");
    EXPECT_EQ(found[3], "/bundled/D6.jpg");
    std::vector<fs::path> many(40, "/bundled/D1.jpg");
    EXPECT_EQ(instantWallpapers({}, many).size(), 27u);
}

TEST(InstantPreviewPanelTest, SitsTopRightAndPullsOnlyWhileShown) {
    testing::application();
    EXPECT_EQ(InstantPreviewPanel::initialGeometry({0, 0, 1440, 900}), QRect(1440 - 320 - 24, 24, 320, 180));
    EXPECT_EQ(InstantPreviewPanel::initialGeometry({100, 30, 1000, 700}), QRect(100 + 1000 - 344, 54, 320, 180));

    InstantPreviewPanel panel;
    int pulls = 0;
    auto frame = test::solidFrame(32, 18, 0xff00ff00u);
    panel.show([&]() -> std::shared_ptr<const PixelBuffer> {
        ++pulls;
        return nullptr;  // no frame yet: the panel stays black
    });
    panel.tick();
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(panel.view()->frame(), nullptr);
    EXPECT_EQ(panel.view()->grab().toImage().pixelColor(160, 90), QColor(Qt::black));
    panel.panel()->setGeometry(50, 60, 400, 225);  // moved and resized by the user
    panel.show([&]() -> std::shared_ptr<const PixelBuffer> { return frame; });
    EXPECT_TRUE(panel.isPulling());
    panel.tick();
    EXPECT_EQ(panel.view()->frame(), frame);
    panel.hide();
    EXPECT_FALSE(panel.isPulling());
    panel.show([&]() -> std::shared_ptr<const PixelBuffer> { return frame; });
    EXPECT_EQ(panel.panel()->geometry(), QRect(50, 60, 400, 225));
    EXPECT_EQ(panel.view()->grab().toImage().pixelColor(200, 112).green(), 255);
}

}  // namespace
}  // namespace zelvo

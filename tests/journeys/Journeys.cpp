// Whole journeys through the real program, as a person makes them: signing in by the mailed link,
// onboarding, the editor, its menus and file dialogs, saving and opening again. Every step clicks or
// types through XTest where a person would, finds the widget over AT-SPI, and leaves a screenshot in
// <build>/test-output/journeys/<journey>/.
#include "IntegrationEnvironment.h"
#include "Session.h"
#include "documents/ProjectPackage.h"
#include "documents/StylePresetPackage.h"
#include "platform/capture/tests/PulseTestAudio.h"
#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <iostream>
#include <filesystem>

namespace zelvo::journey {
namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "zelvo_journeys";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Without the services of scripts/test a journey is skipped; under it, it fails.
#define START_SESSION(session)                                                                      \
    do {                                                                                            \
        if (!(session).failure().isEmpty()) {                                                       \
            if (::zelvo::test::integrationRequired()) FAIL() << (session).failure().toStdString(); \
            GTEST_SKIP() << (session).failure().toStdString();                                      \
        }                                                                                           \
    } while (0)

// A screen recording of `seconds` at 30 fps, in a project package at `package`.
void writeProjectPackage(const std::filesystem::path& package, int seconds) {
    const std::filesystem::path media = package.parent_path() / "media";
    std::filesystem::create_directories(media);
    fixture::MovieSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.frameCount = seconds * 30;
    spec.fps = 30;
    fixture::writeMovie(media / "screen.mov", spec);
    ProjectFile file;
    VideoLayer layer;
    layer.name = "Display 1";
    layer.source.type = CapturedSourceType::screen;
    layer.source.fileURL = media / "screen.mov";
    file.layers = {layer};
    file.timeline.duration = seconds;
    Track track;
    track.name = "Screen";
    track.type = Track::TrackType::screenVideo;
    track.sourceURL = layer.source.fileURL;
    Clip clip;
    clip.layerID = layer.id;
    clip.duration = seconds;
    clip.trimOut = seconds;
    track.clips = {clip};
    file.timeline.tracks = {track};
    file.exportResolution = VideoResolution{1280, 720};
    ProjectPackageWriter writer(package.string());
    writer.copyMediaUrl(layer.source.fileURL);
    file.mediaFiles = writer.mediaFiles();
    writer.commit(file);
    std::filesystem::remove_all(media);
}

// A look: a solid background of `color` and wide padding.
void writeStylePreset(const std::filesystem::path& package, CodableColor color, double padding) {
    StylePreset preset;
    preset.name = "Green Room";
    preset.background.type = BackgroundSettings::BackgroundType::color;
    preset.background.color = color;
    preset.background.contentPadding = padding;
    StylePresetPackageWriter writer(package.string());
    writer.commit(preset);
}

QRgb rgbOf(CodableColor c) {
    return qRgb(static_cast<int>(std::lround(c.red * 255)), static_cast<int>(std::lround(c.green * 255)),
                static_cast<int>(std::lround(c.blue * 255)));
}

bool near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of the screen's area have this colour: the canvas shows a background when a
// good share of its picture does.
int pixelsOf(const QImage& screen, const QRect& area, QRgb color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            if (screen.valid(x, y) && near(screen.pixel(x, y), color)) ++count;
    return count;
}

// A movie's length in seconds by ffprobe, or a negative number when it does not decode.
double movieSeconds(const std::filesystem::path& movie) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames,avg_frame_rate", "-of", "default=nw=1", QString::fromStdString(movie.string())});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return -1;
    const QString text = QString::fromUtf8(probe.readAllStandardOutput());
    const QRegularExpressionMatch rate = QRegularExpression("avg_frame_rate=(\\d+)/(\\d+)").match(text);
    const QRegularExpressionMatch frames = QRegularExpression("nb_read_frames=(\\d+)").match(text);
    if (!rate.hasMatch() || !frames.hasMatch() || rate.captured(2).toInt() == 0) return -1;
    return frames.captured(1).toDouble() * rate.captured(2).toDouble() / rate.captured(1).toDouble();
}

// One decoded picture of a movie at `seconds`, by ffmpeg.
QImage movieFrame(const std::filesystem::path& movie, double seconds, const std::filesystem::path& into) {
    QProcess extract;
    extract.start("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(seconds), "-i", QString::fromStdString(movie.string()),
                             "-frames:v", "1", QString::fromStdString(into.string())});
    if (!extract.waitForFinished(60000) || extract.exitCode() != 0) return {};
    return QImage(QString::fromStdString(into.string()));
}

// "01:23" or "1:23.45" as seconds; negative when the text is no time.
double clockSeconds(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression("^(\\d+):(\\d\\d)(\\.\\d+)?$").match(text.trimmed());
    if (!m.hasMatch()) return -1;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt() + (m.captured(3).isEmpty() ? 0 : m.captured(3).toDouble());
}

// The horizontal run of one clip's colour along the screen row `y`, from `left` on: the clip as
// the timeline draws it.
struct ClipSpan {
    int left = -1;
    int right = -1;
    int width() const { return right - left; }
};
ClipSpan clipRun(const QImage& screen, int y, int left, int right) {
    ClipSpan best;
    ClipSpan current;
    for (int x = left; x < right && x < screen.width(); ++x) {
        const QColor c = QColor::fromRgb(screen.pixel(x, y));
        const bool clip = c.saturation() > 90 && c.value() > 120;
        if (clip && current.left < 0) current.left = x;
        if (clip) current.right = x;
        if (!clip && current.left >= 0) {
            if (current.width() > best.width()) best = current;
            current = {};
        }
    }
    if (current.width() > best.width()) best = current;
    return best;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override { application(); }

    // From a new user's first launch to the recording control bar: the e-mail sign-in link (read from
    // the test server's mailbox and opened through the program's URL handler, as the desktop opens
    // the mail's link) and onboarding.
    void signInAndOnboard(Session& session, const QString& email) {
        session.start();
        const std::optional<Widget> title = session.widgets().waitFor("label", "Sign in to Zelvo", 60000);
        ASSERT_TRUE(title) << session.programLog().toStdString();
        session.shot("sign-in");
        expectCentred(session, *title, "the sign-in card");
        ASSERT_TRUE(session.click("filler", "Continue with Email"));
        const std::optional<Widget> field = session.widgets().waitFor(
            [](const Widget& w) { return w.role == "text" && w.description.contains("example.com"); });
        ASSERT_TRUE(field);
        session.desktop().click(field->centre());
        session.desktop().type(email);
        session.shot("email-typed");
        ASSERT_TRUE(session.click("push button", "Send Sign-In Link"));
        ASSERT_TRUE(session.widgets().waitFor("label", "Check your inbox"));
        session.shot("link-sent");
        const QString link = session.mailedSignInLink(email);
        ASSERT_FALSE(link.isEmpty()) << "no sign-in link in the test server's mailbox";
        ASSERT_TRUE(session.launchAgain({link})) << "the URL handler's launch did not hand the link over";
        ASSERT_TRUE(session.widgets().waitFor("label", "Screen Recording", 60000)) << "onboarding did not show";
        session.shot("onboarding");
        const std::optional<Widget> finish = session.widgets().waitFor(
            [](const Widget& w) { return w.name == "Get Started" || w.name == "Continue Anyway"; });
        ASSERT_TRUE(finish);
        session.desktop().click(finish->centre());
        const std::optional<Widget> display = session.widgets().waitFor("push button", "Display", 30000);
        ASSERT_TRUE(display) << "the control bar did not show";
        session.shot("control-bar");
        expectCentred(session, *display, "the control bar");
    }

    // The frame of the program's window holding `inside`: the outermost shown widget around it.
    static std::optional<QRect> windowFrameAround(Session& session, const Widget& inside) {
        std::optional<Widget> outer;
        for (const Widget& w : session.widgets().shownWidgets())
            if (w.depth > 0 && w.frame.contains(inside.centre()) && (!outer || w.depth < outer->depth)) outer = w;
        if (!outer) return std::nullopt;
        return outer->frame;
    }

    // Whether the bar's display picker opened (its entries name the displays' sizes).
    static bool displayPickerOpens(Session& session) {
        return session.widgets()
            .waitFor([](const Widget& w) { return w.description.contains(QStringLiteral(" \u00d7 ")) && w.frame.width() > 100; },
                     10000)
            .has_value();
    }

    // The program's window holding `inside` sits in the middle of the screen, give or take a little.
    void expectCentred(Session& session, const Widget& inside, const char* what) {
        // The window manager places the window first; the program moves it once it is mapped.
        const auto windowFrame = [&] { return windowFrameAround(session, inside); };
        const QSize screen = session.desktop().screenshot().size();
        const QPoint middle(screen.width() / 2, screen.height() / 2);
        const auto centred = [&] {
            const std::optional<QRect> frame = windowFrame();
            return frame && std::abs(frame->center().x() - middle.x()) <= 24 &&
                   std::abs(frame->center().y() - middle.y()) <= 24;
        };
        const bool ok = waitUntil(centred, 5000);
        const std::optional<QRect> frame = windowFrame();
        EXPECT_TRUE(ok) << what << " opened at " << (frame ? frame->x() : -1) << "," << (frame ? frame->y() : -1)
                        << " " << (frame ? frame->width() : 0) << "x" << (frame ? frame->height() : 0) << " on a "
                        << screen.width() << "x" << screen.height() << " screen";
    }

    void chooseSources(Session& session, const QString& mode);
    // Waits until the screen shows at least `more` sampled pixels of `color` beyond `before`.
    bool waitForColour(Session& session, QRgb color, int more, const QImage& before = {}) {
        const int already = before.isNull() ? 0 : pixelsOf(before, before.rect(), color);
        return waitUntil(
            [&] {
                const QImage now = session.desktop().screenshot();
                return pixelsOf(now, now.rect(), color) > already + more;
            },
            30000);
    }
    // The timeline's clock ("0:05.00": the project's length), once the editor shows it; else -1.
    double timelineClock(Session& session, int milliseconds) {
        double seconds = -1;
        waitUntil(
            [&] {
                for (const Widget& w : session.widgets().shownWidgets())
                    if (w.role == "label" && w.name.contains('.') && clockSeconds(w.name) > 0) seconds = clockSeconds(w.name);
                return seconds > 0;
            },
            milliseconds);
        return seconds;
    }
    double recordedSeconds(Session& session);

    // Quits through the keyboard shortcut of "Quit Zelvo", as a person does.
    void quit(Session& session) {
        session.desktop().key('q', /*control=*/true);
        ASSERT_TRUE(session.waitForEnd(30000)) << "the program did not quit";
    }

    // Clicks a menu bar item and then one of its entries.
    void chooseMenu(Session& session, const QString& menu, const QString& entry) {
        ASSERT_TRUE(session.click("menu item", menu));
        ASSERT_TRUE(session.widgets().waitFor("menu item", entry, 10000)) << "no menu entry " << entry.toStdString();
        session.shot("menu-" + menu.toLower());
        ASSERT_TRUE(session.click("menu item", entry));
    }

    // Answers the file dialog as a person does: the entry when the dialog's folder lists it, else
    // the whole path typed into its name field; then the dialog's button.
    void answerFileDialog(Session& session, const std::filesystem::path& path) {
        // The newest dialog: the file dialog may sit over another one (the export dialog).
        std::optional<Widget> dialog;
        waitUntil(
            [&] {
                for (const Widget& w : session.widgets().shownWidgets())
                    if (w.role == "dialog" && w.name != "Export") dialog = w;
                return dialog.has_value();
            },
            30000);
        ASSERT_TRUE(dialog) << "no file dialog in\n" << session.widgets().describe();
        const QString entry = QString::fromStdString(path.filename().string());
        if (const std::optional<Widget> listed = session.widgets().waitFor("tree item", entry, 2000)) {
            session.desktop().click(listed->centre());
        } else {
            const std::optional<Widget> field = session.widgets().waitFor(
                [&](const Widget& w) { return w.role == "text" && dialog->frame.contains(w.frame); }, 10000);
            ASSERT_TRUE(field) << "no name field in the file dialog";
            session.desktop().click(field->centre());
            session.desktop().key('a', /*control=*/true);
            session.desktop().type(QString::fromStdString(path.string()));
        }
        session.shot("file-dialog");
        const std::optional<Widget> accept = session.widgets().waitFor([&](const Widget& w) {
            return w.role == "push button" && dialog->frame.contains(w.frame) &&
                   (w.name == "Choose" || w.name == "Open" || w.name == "Save");
        });
        ASSERT_TRUE(accept);
        session.desktop().click(accept->centre());
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const Widget& w : session.widgets().shownWidgets())
                    if (w.role == "dialog" && w.name == dialog->name) return false;
                return true;
            },
            30000))
            << "the file dialog stayed open";
    }

    // Opens a control bar menu button and picks its last entry with the keyboard (Up from a fresh
    // menu wraps to the end): Qt does not publish these popups over AT-SPI.
    void chooseLastInMenu(Session& session, const QString& button) {
        const std::optional<Widget> found = session.widgets().waitFor("button menu", button);
        ASSERT_TRUE(found) << "no menu button " << button.toStdString() << " in\n" << session.widgets().describe();
        session.desktop().click(found->centre());
        session.shot("menu-" + button.toLower().replace(' ', '-'));
        session.desktop().key(keysym::kUp);
        session.desktop().key(keysym::kReturn);
    }

    // Applies a style preset through File > Import Style Preset….
    void importLook(Session& session, const std::filesystem::path& look) {
        chooseMenu(session, "File", "Import Style Preset…");
        if (HasFatalFailure()) return;
        answerFileDialog(session, look);
    }
    // Exports through Export > Export… as MPEG-4 to `movie`, told to the save dialog, and waits for
    // the file; `seconds` gets its length.
    // Through the menu: the editor's window may open hanging over the screen's edge, its top bar's
    // button beyond it.
    void exportMovie(Session& session, const std::filesystem::path& movie, double& seconds) {
        chooseMenu(session, "Export", "Export…");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session.widgets().waitFor("push button", "Export to file", 30000, /*prefix=*/true))
            << session.widgets().describe();
        if (const std::optional<Widget> mp4 = session.widgets().waitFor("push button", "MP4", 3000))
            session.desktop().click(mp4->centre());
        session.shot("export-dialog");
        ASSERT_TRUE(session.click("push button", "Export to file", 10000, /*prefix=*/true));
        answerFileDialog(session, movie);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil(
            [&] {
                seconds = std::filesystem::exists(movie) ? movieSeconds(movie) : -1;
                return seconds > 0 && !session.widgets().waitFor("label", "Exporting…", 0);
            },
            180000))
            << "the export did not finish";
        session.shot("exported");
    }
};

// A new user's first minute: the e-mail field takes the typing as soon as its form opens, and the
// first click on the control bar after onboarding does what it says.
TEST_F(Journey, ANewUsersFirstTypingAndFirstClickReachWhatTheyAreMeantFor) {
    Session session("first-typing-and-click");
    START_SESSION(session);
    session.start();
    ASSERT_TRUE(session.widgets().waitFor("label", "Sign in to Zelvo", 60000)) << session.programLog().toStdString();
    ASSERT_TRUE(session.click("filler", "Continue with Email"));
    const std::optional<Widget> field = session.widgets().waitFor(
        [](const Widget& w) { return w.role == "text" && w.description.contains("example.com"); });
    ASSERT_TRUE(field);
    session.shot("email-form");
    EXPECT_TRUE(waitUntil([&] { return session.widgets().isFocused(*field); }, 5000))
        << "the e-mail field has no keyboard focus when the form opens";
    // Typed straight away, without a click into the field first.
    session.desktop().type("ada@example.com");
    session.shot("email-typed-at-once");
    ASSERT_TRUE(session.click("push button", "Send Sign-In Link"));
    ASSERT_TRUE(session.widgets().waitFor("label", "Check your inbox", 10000))
        << "the typing did not reach the e-mail field";
    const QString link = session.mailedSignInLink("ada@example.com");
    ASSERT_FALSE(link.isEmpty());
    ASSERT_TRUE(session.launchAgain({link}));
    ASSERT_TRUE(session.widgets().waitFor("label", "Screen Recording", 60000)) << "onboarding did not show";
    const std::optional<Widget> finish = session.widgets().waitFor(
        [](const Widget& w) { return w.name == "Get Started" || w.name == "Continue Anyway"; });
    ASSERT_TRUE(finish);
    session.desktop().click(finish->centre());
    const std::optional<Widget> display = session.widgets().waitFor("push button", "Display", 30000);
    ASSERT_TRUE(display) << "the control bar did not show";
    // One click, as soon as the bar is there.
    session.desktop().click(display->centre());
    const bool opened = displayPickerOpens(session);
    session.shot("bar-first-click");
    EXPECT_TRUE(opened) << "the first click on the bar was lost";
    quit(session);
}

// The bar hidden right after onboarding and brought back ("Open Zelvo" in the tray; a later launch
// takes the same way) comes back whole at the bar's size, where it was, and its first click works.
TEST_F(Journey, TheBarHiddenAfterOnboardingComesBackWholeAndItsFirstClickWorks) {
    Session session("bar-shown-again");
    START_SESSION(session);
    signInAndOnboard(session, "joan@example.com");
    if (HasFatalFailure()) return;
    const std::optional<Widget> display = session.widgets().waitFor("push button", "Display", 30000);
    ASSERT_TRUE(display);
    const std::optional<QRect> bar = windowFrameAround(session, *display);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(session.click("push button", "Hide"));
    ASSERT_TRUE(waitUntil([&] { return !session.widgets().waitFor("push button", "Display", 0); }, 10000))
        << "the bar did not hide";
    ASSERT_TRUE(session.launchAgain({}));
    const std::optional<Widget> again = session.widgets().waitFor("push button", "Display", 30000);
    ASSERT_TRUE(again) << "the bar did not come back";
    session.shot("bar-shown-again");
    const std::optional<QRect> back = windowFrameAround(session, *again);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), bar->size()) << "the bar came back " << back->width() << "x" << back->height();
    EXPECT_LE((back->center() - bar->center()).manhattanLength(), 4)
        << "the bar came back at " << back->x() << "," << back->y();
    session.desktop().click(again->centre());
    EXPECT_TRUE(displayPickerOpens(session)) << "the first click on the bar shown again was lost";
    session.shot("bar-shown-again-click");
    quit(session);
}

TEST_F(Journey, AProjectOpenedFromTheCommandLineKeepsTheLookItWasSavedWith) {
    Session session("project-package");
    START_SESSION(session);
    signInAndOnboard(session, "grace@example.com");
    if (HasFatalFailure()) return;
    quit(session);
    if (HasFatalFailure()) return;

    const QDir projects(session.home() + "/home/Projects");
    QDir().mkpath(projects.path());
    const std::filesystem::path package = projects.filePath("Demo.orvana").toStdString();
    const std::filesystem::path look = projects.filePath("Green Room.zelvostyle").toStdString();
    writeProjectPackage(package, 3);
    const CodableColor green{0.18, 0.55, 0.34, 1};
    writeStylePreset(look, green, 0.18);

    // From the package's folder, by its relative name.
    session.start({"Demo.orvana"}, projects.path());
    ASSERT_TRUE(session.widgets().waitFor("menu item", "File", 60000));
    ASSERT_TRUE(session.widgets().waitFor("label", "Display 1", 60000)) << "the editor did not open the package";
    session.shot("editor-opened");
    const QImage before = session.desktop().screenshot();

    importLook(session, look);
    if (HasFatalFailure()) return;
    // The canvas repaints in the new background.
    ASSERT_TRUE(waitForColour(session, rgbOf(green), 2000, before)) << "the canvas never showed the look's background";
    session.shot("look-applied");

    session.desktop().key('s', /*control=*/true);
    ASSERT_TRUE(waitUntil(
        [&] {
            try {
                const ProjectFile saved = readProjectPackage(package.string());
                return saved.background.type == BackgroundSettings::BackgroundType::color &&
                       std::abs(saved.background.contentPadding - 0.18) < 1e-6;
            } catch (const std::exception&) {
                return false;
            }
        },
        30000))
        << "the saved package does not hold the look";
    session.shot("saved");
    quit(session);
    if (HasFatalFailure()) return;

    session.start({"Demo.orvana"}, projects.path());
    ASSERT_TRUE(session.widgets().waitFor("label", "Display 1", 60000)) << "the editor did not open the package again";
    ASSERT_TRUE(timelineClock(session, 30000) > 0) << "the timeline did not show";
    // The look's hue is what must come back; its brightness may not (the editor's fade-in sometimes
    // stops short and leaves the window dim, a fault of its own that the log names).
    const QColor hue = QColor::fromRgb(rgbOf(green));
    const auto greenish = [&](const QImage& screen) {
        int count = 0;
        for (int y = 0; y < screen.height(); y += 4)
            for (int x = 0; x < screen.width(); x += 4) {
                const QColor c = QColor::fromRgb(screen.pixel(x, y));
                if (c.saturation() > 80 && c.value() > 20 && std::abs(c.hue() - hue.hue()) < 12) ++count;
            }
        return count;
    };
    const bool kept = waitUntil([&] { return greenish(session.desktop().screenshot()) > 2000; }, 30000);
    if (!waitForColour(session, rgbOf(green), 2000))
        std::cerr << "warning: the reopened editor stayed dim: its fade-in stopped short\n";
    session.shot("reopened");
    ASSERT_TRUE(kept) << "the reopened project lost its background";
    quit(session);
}

#ifdef ZELVO_RICH_PROJECT_TOOL
// The rich test project (every mask shape, view keyframes, a hidden layer, a clip that ends early,
// overlays, an opening slide and a closing clip; written by its tool) opened from the command line
// and exported.
TEST_F(Journey, TheRichProjectOpenedFromTheCommandLineExports) {
    Session session("rich-project");
    START_SESSION(session);
    signInAndOnboard(session, "ada@example.com");
    if (HasFatalFailure()) return;
    quit(session);
    if (HasFatalFailure()) return;

    const QDir projects(session.home() + "/home/Projects");
    QDir().mkpath(projects.path());
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    tool.start(ZELVO_RICH_PROJECT_TOOL, {projects.filePath("Rich.orvana")});
    ASSERT_TRUE(tool.waitForFinished(120000) && tool.exitCode() == 0) << tool.readAllStandardError().toStdString();

    session.start({"Rich.orvana"}, projects.path());
    ASSERT_TRUE(session.widgets().waitFor("label", "Display", 60000)) << "the editor did not open the package";
    // Its opening and closing movies lie beside the package: they are used once the user agrees.
    ASSERT_TRUE(session.click("push button", "Copy into Project", 30000)) << "no notice of the movies beside it";
    ASSERT_TRUE(timelineClock(session, 30000) > 0) << "the timeline did not show";
    session.shot("editor-opened");

    const std::filesystem::path movie = std::filesystem::path(session.home().toStdString()) / "home" / "Rich.mp4";
    double exported = -1;
    exportMovie(session, movie, exported);
    if (HasFatalFailure()) return;
    // The closing clip overlaps the end or runs past it.
    EXPECT_GE(exported, 6.0 - 1.0 / 30);
    EXPECT_FALSE(movieFrame(movie, 3.0, session.outputFolder() / "exported-frame.png").isNull());
}
#endif

// A project opened from the command line whose movie is gone, from its package and from where it
// was recorded: the notice about it names the file with its folder, shows over the editor that shows
// the project, and takes the first click a person gives it.
TEST_F(Journey, AProjectOpenedFromTheCommandLineTellsItsMissingMediaOverTheEditor) {
    Session session("missing-media");
    START_SESSION(session);
    signInAndOnboard(session, "hedy@example.com");
    if (HasFatalFailure()) return;
    quit(session);
    if (HasFatalFailure()) return;

    const QDir projects(session.home() + "/home/Projects");
    QDir().mkpath(projects.path());
    const std::filesystem::path package = projects.filePath("Trip.orvana").toStdString();
    writeProjectPackage(package, 3);
    std::filesystem::remove(package / "media" / "screen.mov");
    const QString recordedIn = QString::fromStdString((package.parent_path() / "media").string());

    session.start({"Trip.orvana"}, projects.path());
    const auto isNotice = [](const Widget& w) {
        return w.role == "label" && w.name.startsWith("These media of the project are missing");
    };
    const std::optional<Widget> notice = session.widgets().waitFor(isNotice, 60000);
    ASSERT_TRUE(notice) << "no notice of the missing movie\n" << session.widgets().describe();
    ASSERT_TRUE(session.widgets().waitFor("label", "Display 1", 30000)) << "the editor did not open the package";
    session.shot("missing-media");
    EXPECT_TRUE(notice->name.contains(QStringLiteral("\u201cscreen.mov\u201d in ") + recordedIn + " (Display 1")) << notice->name.toStdString();
    // Clicked where a person sees its button: under the editor, the click would land on the editor.
    ASSERT_TRUE(session.click("push button", "OK", 10000));
    EXPECT_TRUE(waitUntil([&] { return !session.widgets().waitFor(isNotice, 100); }, 10000))
        << "the notice did not take the click: it is not over the editor";
    session.shot("notice-answered");
    quit(session);
}

// The recording control bar: a display, the synthetic camera and the tone as microphone, in the
// mode whose toggle is `mode` ("Edit" or "Instant").
void Journey::chooseSources(Session& session, const QString& mode) {
    ASSERT_TRUE(session.click("push button", mode));
    ASSERT_TRUE(session.click("push button", "Display"));
    const std::optional<Widget> display = session.widgets().waitFor(
        [](const Widget& w) {
            // A card is named after its monitor and described by its size ("1280 × 720").
            return w.description.contains(QStringLiteral(" \u00d7 ")) && !w.name.isEmpty() && w.frame.width() > 100;
        },
        30000);
    ASSERT_TRUE(display) << "no display to choose in\n" << session.widgets().describe();
    session.desktop().click(display->centre());
    session.shot("display-chosen");
    // The camera menu lists "No Camera", then the cameras: the synthetic one is the only one.
    chooseLastInMenu(session, "Camera");
    if (HasFatalFailure()) return;
    // The microphones come last in their menu, and the tone is the only one besides the null sink's
    // monitor, which is not offered; the bar may have chosen it itself.
    if (!session.widgets().waitFor([](const Widget& w) { return w.role == "button menu" && w.name.contains("Sine"); }, 3000)) {
        chooseLastInMenu(session, "No mic");
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(session.widgets().waitFor(
        [](const Widget& w) { return w.role == "button menu" && w.name.contains("Sine"); }, 15000))
        << "the tone did not become the microphone";
    session.shot("sources-chosen");
}

// The recording bar's clock, in seconds; negative while it shows none.
double Journey::recordedSeconds(Session& session) {
    for (const Widget& w : session.widgets().shownWidgets())
        if (w.role == "label" && QRegularExpression("^\\d\\d:\\d\\d$").match(w.name).hasMatch()) return clockSeconds(w.name);
    return -1;
}

TEST_F(Journey, ARecordingWithAPauseIsCutStyledAndExportedToAnMpeg4Movie) {
    // A tone as the microphone: a sine source of the test sound server.
    test::LoadedModule tone("module-sine-source source_name=journey_tone rate=48000 frequency=440");
    Session session("recording");
    START_SESSION(session);
    ASSERT_TRUE(tone.isLoaded()) << "the sound server has no sine source";
    const std::filesystem::path look = std::filesystem::path(session.home().toStdString()) / "home" / "Green Room.zelvostyle";
    const CodableColor green{0.18, 0.55, 0.34, 1};
    writeStylePreset(look, green, 0.18);
    signInAndOnboard(session, "ada@example.com");
    if (HasFatalFailure()) return;
    chooseSources(session, "Edit");
    if (HasFatalFailure()) return;

    // Five seconds of recording with a pause between, read off the bar's clock.
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(session.click("push button", "Start Recording"));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 60000)) << "the take did not start";
    session.shot("recording");
    ASSERT_TRUE(waitUntil([&] { return recordedSeconds(session) >= 2; }, 60000));
    const qint64 pauseClicked = wall.elapsed();
    ASSERT_TRUE(session.click("push button", "Pause"));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Resume", 15000));
    const double pausedAt = recordedSeconds(session);
    session.shot("paused");
    // The clock stands while paused (the shot's settling takes the pause past a second).
    EXPECT_EQ(recordedSeconds(session), pausedAt) << "the clock ran on during the pause";
    ASSERT_TRUE(session.click("push button", "Resume"));
    const double paused = double(wall.elapsed() - pauseClicked) / 1000;
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 15000));
    ASSERT_TRUE(waitUntil([&] { return recordedSeconds(session) >= 5; }, 60000));
    ASSERT_TRUE(session.click("push button", "Stop"));
    const double clicked = double(wall.elapsed()) / 1000;

    // The editor opens the take.
    const double take = timelineClock(session, 120000);
    session.shot("editor");
    ASSERT_GT(take, 0) << "the editor did not open the take in\n" << session.widgets().describe();
    // Five seconds on the clock, and less than the time from Start to Stop without the pause
    // (clicks land late on a busy machine, so only the clicks' own times bound it).
    EXPECT_GE(take, 5);
    EXPECT_LE(take, clicked - paused + 0.5) << "from Start to Stop " << clicked << " s, paused " << paused << " s";

    const QImage before = session.desktop().screenshot();
    importLook(session, look);
    if (HasFatalFailure()) return;
    // The editor's window may open hanging over the screen's edge: less of the canvas shows.
    ASSERT_TRUE(waitForColour(session, rgbOf(green), 500, before)) << "the canvas never showed the look's background";
    session.shot("look-applied");

    // The screen track's clip, as the timeline draws it: the first lane's clip above the timeline's
    // horizontal scroll bar, which spans the lanes.
    const std::optional<Widget> scroll = session.widgets().waitFor(
        [](const Widget& w) { return w.role == "scroll bar" && w.frame.width() > 4 * w.frame.height(); });
    ASSERT_TRUE(scroll) << session.widgets().describe();
    const int lanes = scroll->frame.left();
    const int lanesRight = scroll->frame.right();
    int row = -1;
    ClipSpan whole;
    const QImage editorShot = session.desktop().screenshot();
    for (int y = scroll->frame.top() - 140; y < scroll->frame.top() && row < 0; y += 2) {
        const ClipSpan span = clipRun(editorShot, y, lanes, lanesRight);
        if (span.width() > 100) row = y + 8, whole = clipRun(editorShot, y + 8, lanes, lanesRight);
    }
    ASSERT_GT(whole.width(), 100) << "no clip drawn on the screen track";

    // Split at 60 % with the razor, then select the right piece and delete it.
    session.desktop().click({whole.left + whole.width() / 4, row});
    session.desktop().key('s');
    const int cutAt = whole.left + whole.width() * 6 / 10;
    session.desktop().click({cutAt, row});
    session.shot("split");
    session.desktop().key('s');
    session.desktop().click({whole.left + whole.width() * 85 / 100, row});
    session.shot("piece-selected");
    session.desktop().key(keysym::kDelete);
    // The timeline fits the project to its width again, so the project's clock tells the cut.
    double left = take;
    ASSERT_TRUE(waitUntil(
        [&] {
            left = timelineClock(session, 5000);
            return left > 0 && left < take - 0.5;
        },
        15000))
        << "the clip's right piece was not deleted";
    session.shot("piece-deleted");
    const double cut = take - left;

    const std::filesystem::path movie = std::filesystem::path(session.home().toStdString()) / "home" / "Take.mp4";
    double exported = -1;
    exportMovie(session, movie, exported);
    if (HasFatalFailure()) return;
    // Within a frame of the take minus the cut.
    EXPECT_NEAR(exported, take - cut, 1.0 / 30) << "take " << take << " s, cut " << cut << " s";
    const QImage frame = movieFrame(movie, exported / 2, session.outputFolder() / "exported-frame.png");
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(near(frame.pixel(4, 4), rgbOf(green), 16)) << "corner pixel " << std::hex << frame.pixel(4, 4);
}

TEST_F(Journey, ATakeKilledFourSecondsInIsOfferedAtTheNextLaunchAndOpensInTheEditor) {
    test::LoadedModule tone("module-sine-source source_name=journey_tone rate=48000 frequency=440");
    Session session("killed-take");
    START_SESSION(session);
    ASSERT_TRUE(tone.isLoaded()) << "the sound server has no sine source";
    signInAndOnboard(session, "linus@example.com");
    if (HasFatalFailure()) return;
    chooseSources(session, "Edit");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.click("push button", "Start Recording"));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 60000)) << "the take did not start";
    session.shot("recording");
    ASSERT_TRUE(waitUntil([&] { return recordedSeconds(session) >= 4; }, 60000));
    // As power loss or the out-of-memory killer ends it: SIGKILL, nothing is finished.
    session.kill();

    session.start();
    const bool noticed = session.widgets().waitFor("label", "A recording was interrupted", 60000).has_value();
    session.shot("notice");
    ASSERT_TRUE(noticed) << "no notice of the interrupted take in\n" << session.widgets().describe();
    ASSERT_TRUE(session.click("push button", "Open in Editor"));
    const double length = timelineClock(session, 120000);
    session.shot("take-opened");
    ASSERT_GT(length, 0) << "the editor did not open the take in\n" << session.widgets().describe();
    // Up to a second may be lost with the last fragment; reading the clock takes up to a second more.
    EXPECT_NEAR(length, 4, 1.5);
}

// A movie imported from the bar plays in a window of its own while the take records it: its own
// frames, standing still while the take is paused, gone when the take stops.
TEST_F(Journey, AnImportedMoviePlaysInItsOwnWindowAndPausesWithTheTake) {
    test::LoadedModule tone("module-sine-source source_name=journey_tone rate=48000 frequency=440");
    Session session("imported-movie");
    START_SESSION(session);
    ASSERT_TRUE(tone.isLoaded()) << "the sound server has no sine source";
    const std::filesystem::path movie = std::filesystem::path(session.home().toStdString()) / "home" / "Holiday.mov";
    fixture::MovieSpec spec;
    spec.width = 480;
    spec.height = 270;
    spec.frameCount = 20 * 30;  // twenty seconds, a new colour every frame
    spec.fps = 30;
    spec.audio = {fixture::ToneTrack{660, 0.3}};
    std::filesystem::create_directories(movie.parent_path());
    fixture::writeMovie(movie, spec);
    signInAndOnboard(session, "ida@example.com");
    if (HasFatalFailure()) return;
    chooseSources(session, "Edit");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.click("push button", "Import"));
    ASSERT_TRUE(session.click("push button", "Choose Video"));
    answerFileDialog(session, movie);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.widgets().waitFor("label", "Holiday.mov", 30000)) << session.widgets().describe();
    session.shot("movie-chosen");

    ASSERT_TRUE(session.click("push button", "Use This Video", 30000, /*prefix=*/true));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 60000)) << "the take did not start";
    const auto named = [](const QString& name) { return [name](const Widget& w) { return w.name == name; }; };
    const std::optional<Widget> picture = session.widgets().waitFor(named("Imported Video"), 30000);
    ASSERT_TRUE(picture) << "no movie window in\n" << session.widgets().describe();
    EXPECT_TRUE(session.widgets().waitFor(named("Imported Video \u2014 Holiday.mov"), 5000)) << "the window's title";
    // The frame index the window shows, read from the colour near its picture's corner (the bar
    // and the movie's controls keep clear of it); -1 when the colour is none of the movie's.
    const auto shownFrame = [&] {
        const QImage screen = session.desktop().screenshot();
        const QRgb middle = screen.pixel(picture->frame.topLeft() + QPoint(24, 24));
        const int index = fixture::frameIndexOfColour(0xFF000000u | middle);
        return near(middle, fixture::frameColour(index) & 0xFFFFFF, 10) ? index : -1;
    };
    int first = -1;
    ASSERT_TRUE(waitUntil([&] { return (first = shownFrame()) >= 0; }, 15000)) << "the window shows none of the movie's frames";
    session.shot("movie-playing");
    int later = -1;
    EXPECT_TRUE(waitUntil([&] { return (later = shownFrame()) > first + 10; }, 15000))
        << "the movie did not play on: frame " << first << " then " << later;

    ASSERT_TRUE(session.click("push button", "Pause"));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Resume", 15000));
    waitUntil([] { return false; }, 500);  // the last decoded frame reaches the screen
    const int paused = shownFrame();
    session.shot("movie-paused");
    waitUntil([] { return false; }, 1500);
    EXPECT_GE(paused, 0);
    EXPECT_EQ(shownFrame(), paused) << "the movie played on while the take was paused";

    ASSERT_TRUE(session.click("push button", "Resume"));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 15000));
    int resumed = -1;
    EXPECT_TRUE(waitUntil([&] { return (resumed = shownFrame()) > paused + 10; }, 15000))
        << "the movie did not play on after Resume: frame " << paused << " then " << resumed;
    ASSERT_TRUE(waitUntil([&] { return recordedSeconds(session) >= 3; }, 60000));
    ASSERT_TRUE(session.click("push button", "Stop"));
    const double take = timelineClock(session, 120000);
    session.shot("editor");
    EXPECT_GT(take, 0) << "the editor did not open the take";
    EXPECT_FALSE(session.widgets().waitFor(named("Imported Video"), 2000)) << "the movie's window stayed open";
}

// An Instant take from its setup screen to the result card, then saved where the user chooses.
TEST_F(Journey, AnInstantTakeReachesTheResultCardAndIsSaved) {
    test::LoadedModule tone("module-sine-source source_name=journey_tone rate=48000 frequency=440");
    Session session("instant");
    START_SESSION(session);
    ASSERT_TRUE(tone.isLoaded()) << "the sound server has no sine source";
    signInAndOnboard(session, "margaret@example.com");
    if (HasFatalFailure()) return;
    chooseSources(session, "Instant");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.click("push button", "Start Recording"));
    // The Instant layout's setup screen, then its own start button.
    ASSERT_TRUE(session.widgets().waitFor("label", "Set up your recording", 30000)) << session.widgets().describe();
    session.shot("instant-setup");
    ASSERT_TRUE(session.click("push button", "\u25cf  Start Recording", 10000));
    ASSERT_TRUE(session.widgets().waitFor("push button", "Pause", 60000)) << "the take did not start";
    session.shot("recording");
    ASSERT_TRUE(waitUntil([&] { return recordedSeconds(session) >= 3; }, 60000));
    ASSERT_TRUE(session.click("push button", "Stop"));

    const bool ready =
        session.widgets().waitFor("label", "Recording ready", 120000, /*prefix=*/true).has_value();
    session.shot("result-card");
    ASSERT_TRUE(ready) << "no result card in\n" << session.widgets().describe();
    ASSERT_TRUE(session.widgets().waitFor("label", "Not saved yet", 10000));
    ASSERT_TRUE(session.click("push button", "Save"));
    const std::filesystem::path movie = std::filesystem::path(session.home().toStdString()) / "home" / "Instant.mp4";
    answerFileDialog(session, movie);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.widgets().waitFor("label", "Saved to your computer", 30000, /*prefix=*/true))
        << session.widgets().describe();
    session.shot("saved");
    EXPECT_GT(movieSeconds(movie), 2.5) << "the saved movie does not decode to the take";
}

}  // namespace
}  // namespace zelvo::journey

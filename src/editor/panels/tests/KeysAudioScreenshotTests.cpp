// The Keys and Audio panels as the right-hand panel shows them, 296 px wide, painted under Xvfb
// when a display is there and written into the test's working folder for people to look at.

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdlib>

#include "editor/panels/AudioPanel.h"
#include "editor/panels/KeyboardOverlayPanel.h"
#include "state/testing/AppFixture.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

// Before the shared main picks the offscreen platform: the real X server when there is one.
[[maybe_unused]] const bool kOnX = [] {
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 0);
    return true;
}();

QImage paint(QWidget& panel, const char* file) {
    panel.setPalette(Theme::palette());
    panel.setAutoFillBackground(true);
    panel.resize(296, 900);
    panel.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    panel.resize(296, panel.sizeHint().height());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const QImage picture = panel.grab().toImage();
    EXPECT_TRUE(picture.save(file));
    return picture;
}

TEST(KeysAudioScreenshot, TheKeysPanelWithTheOverlayOn) {
    testing::AppFixture f;
    KeyboardOverlaySettings s = f.editor().keyboardOverlaySettings();
    s.isEnabled = true;
    s.style = KeyboardOverlaySettings::OverlayStyle::floating;
    s.opacity = 0.85;
    f.editor().setKeyboardOverlaySettings(s);
    KeyboardOverlayPanel panel(f.editor());
    const QImage picture = paint(panel, "keys-panel.png");
    EXPECT_EQ(picture.width() / picture.devicePixelRatio(), 296);
}

TEST(KeysAudioScreenshot, TheAudioPanelWithTrimmedMusic) {
    testing::AppFixture f;
    RecordingSession session = f.screenSession(120);
    session.systemAudioURL = f.fileURL("system.m4a");
    f.players.fileDuration = 150;
    f.editor().loadSession(session);
    f.editor().setBackgroundMusicURL(f.fileURL("Morning Light.mp3"));
    f.editor().playback().buildBgMusicPlayer();
    std::vector<float> waveform;
    for (int i = 0; i < 200; ++i)
        waveform.push_back(static_cast<float>(0.25 + 0.6 * std::abs(std::sin(i * 0.21)) * (0.6 + 0.4 * std::sin(i * 0.037))));
    f.editor().playback().setBackgroundMusicWaveform(waveform);
    f.editor().setBackgroundMusicTrimStart(22);
    f.editor().setBackgroundMusicTrimEnd(104);
    AudioPanel panel(f.editor(), nullptr);
    const QImage picture = paint(panel, "audio-panel.png");
    EXPECT_EQ(picture.width() / picture.devicePixelRatio(), 296);
}

}  // namespace
}  // namespace zelvo

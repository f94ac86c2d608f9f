// Captions of a recorded take through the whole program, under Xvfb when a display is there: the
// take's microphone file holds read speech (the LibriVox clips of pocketsphinx-testdata), the
// editor transcribes it in the background into hidden captions, the Transcript rail item shows
// the words and the Captions rail item their style; a picture of each panel in the editor window.
#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "Screenshots.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "app/RootView.h"
#include "app/ZelvoApplication.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/RightPanel.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/media/tests/FixtureMedia.h"
#include "platform/speech/SpeechEngines.h"
#include "platform/speech/testing/SpeechCorpus.h"
#include "state/AppState.h"
#include "state/testing/FakeRecordingCoordinator.h"
#include "transcription/views/CaptionStylePanel.h"
#include "transcription/views/CaptionsPanel.h"
#include "transcription/views/TranscriptTextEditor.h"
#include "transcription/views/TranscriptionPanel.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <cstdlib>

namespace zelvo {
namespace {

using test::waitUntil;

class TranscriptionFlow : public ::testing::Test, protected testing::ShellParts {
protected:
    testing::FakeRecordingCoordinator* coordinator = nullptr;
    std::unique_ptr<ZelvoApplication> shell;

    void SetUp() override {
        auto recording = std::make_unique<testing::FakeRecordingCoordinator>();
        coordinator = recording.get();
        // Debian's US English model alone, whatever else this machine has installed.
        SpeechEngineSetup speech;
        speech.voskLibrary = {};
        ApplicationSetup setup = test::flowSetup(app, probes, folders, std::move(recording));
        setup.speechModels = std::make_shared<SpeechEngines>(speech);
        shell = std::make_unique<ZelvoApplication>(std::move(setup));
        AppState& state = shell->appState();
        state.setIsSessionRestored(true);
        state.setIsAuthenticated(true);
        state.setHasCompletedOnboarding(true);
    }

    // A take of one display whose microphone file is the clip.
    void recordTake(const testing::SpeechClip& clip) {
        const std::filesystem::path take = root / "take";
        std::filesystem::create_directories(take);
        fixture::MovieSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.fps = 30;
        spec.frameCount = static_cast<int>(clip.seconds() * 30);
        fixture::writeMovie(take / "screen.mov", spec);
        fixture::writeWav(take / "mic.wav", kSpeechSampleRate, 1, clip.samples);
        RecordingSession& session = coordinator->session;
        CapturedSource display;
        display.type = CapturedSourceType::screen;
        display.displayName = "Display 1";
        display.nativeSize = {320, 180};
        display.fileURL = take / "screen.mov";
        session.capturedSources = {display};
        session.duration = clip.seconds();
        session.microphoneAudioURL = take / "mic.wav";

        shell->mainWindow().resize(1280, 800);
        shell->mainWindow().show();
        AppState& state = shell->appState();
        state.startRecording();
        ASSERT_TRUE(waitUntil([&] { return !coordinator->calls.empty(); }));
        state.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return state.phase() == AppPhase::editing(); }));
    }

    EditorView* editorView() { return qobject_cast<EditorView*>(shell->rootView().currentWidget()); }

    template <class Panel>
    Panel* openPanel(const QString& railItem) {
        EditorView* editor = editorView();
        if (!editor) return nullptr;
        RailButton* button = editor->rail()->button(railItem);
        if (!button) return nullptr;
        button->click();
        // The host shows its panel inside a scroll area.
        const auto shown = [editor]() -> Panel* {
            auto* scroll = qobject_cast<QScrollArea*>(editor->rightPanel()->panel());
            return scroll ? qobject_cast<Panel*>(scroll->widget()) : nullptr;
        };
        waitUntil([&] { return shown() != nullptr; });
        return shown();
    }
};

TEST_F(TranscriptionFlow, ATakesSpeechBecomesHiddenCaptionsThatThePanelsShow) {
    std::vector<testing::SpeechClip> clips = testing::loadLibriVoxClips();
    ASSERT_FALSE(clips.empty());
    const auto shortest = std::min_element(clips.begin(), clips.end(),
                                           [](const auto& a, const auto& b) { return a.seconds() < b.seconds(); });
    recordTake(*shortest);
    EditorState& editor = shell->appState().editorState();
    ASSERT_TRUE(waitUntil([&] { return editor.backgroundTranscriptionService() == nullptr; }));
    ASSERT_FALSE(editor.transcriptionSegments().empty());
    EXPECT_FALSE(editor.showCaptions());

    std::vector<SpeechWord> heard;
    for (const auto& segment : editor.transcriptionSegments())
        for (const auto& word : segment.words) {
            heard.push_back({word.word, word.startTime, word.duration});
            EXPECT_GE(word.startTime, 0);
            EXPECT_LE(word.startTime + word.duration, shortest->seconds() + 0.05);
        }
    const std::vector<std::string> words = testing::normalizedWords(heard);
    // Read speech of a few seconds: most of it is heard right.
    EXPECT_LE(testing::wordErrors(shortest->reference, words), static_cast<int>(shortest->reference.size()) / 2)
        << "heard: " << editor.transcriptionSegments().front().text;

    auto* transcript = openPanel<TranscriptionPanel>("Transcript");
    ASSERT_NE(transcript, nullptr);
    EXPECT_FALSE(transcript->actionGrid()->isHidden());
    // The words are laid out on a later turn of the loop.
    ASSERT_TRUE(waitUntil([&] { return !transcript->textEditor()->toPlainText().isEmpty(); }));
    const QString shown = transcript->textEditor()->toPlainText();
    for (const auto& segment : editor.transcriptionSegments())
        EXPECT_TRUE(shown.contains(QString::fromStdString(segment.text))) << segment.text;
    ASSERT_TRUE(test::saveScreenshot(shell->mainWindow().grab().toImage(), "editor-transcript-panel.png"));

    auto* captions = openPanel<CaptionsPanel>("Captions");
    ASSERT_NE(captions, nullptr);
    EXPECT_TRUE(captions->stylePanel()->isVisibleTo(captions));
    EXPECT_FALSE(captions->showCaptionsSwitch()->isChecked());
    ASSERT_TRUE(test::saveScreenshot(shell->mainWindow().grab().toImage(), "editor-captions-panel.png"));
}

}  // namespace
}  // namespace zelvo

#pragma once
// The Audio panel: the microphone's improvement and widening switches and level, the system
// audio's level, and the background music (choose, trim, level, remove) with its ducking under
// speech. Switches and levels of the project write through bindings (one undo step a click or a
// drag); the music's file, trims and level are not part of the history and are set directly;
// the ducking switch belongs to the export settings. The panel holds no copy. Main thread.

#include <QtWidgets/QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace zelvo {

class BackgroundMusicTrimView;
class EditorState;
class PanelBindings;
class ProgressSpinner;

namespace controls {
class PanelToggleRow;
class ValueSlider;
}
namespace kit {
class MediaChooser;
}

class AudioPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kUnplayableMusic = "Can't be played";

    // Without a media chooser "Add background audio" is disabled.
    AudioPanel(EditorState& editor, kit::MediaChooser* media, QWidget* parent = nullptr);

    QWidget* microphoneGroup() const { return microphone_; }
    controls::PanelToggleRow* improveRow() const { return improve_; }
    controls::PanelToggleRow* stereoRow() const { return stereo_; }
    ProgressSpinner* processingSpinner() const { return processing_; }
    controls::ValueSlider* microphoneLevel() const { return micLevel_; }
    QWidget* systemAudioGroup() const { return system_; }
    controls::ValueSlider* systemAudioLevel() const { return systemLevel_; }
    QPushButton* addMusicButton() const { return addMusic_; }
    QWidget* musicGroup() const { return music_; }
    QLabel* musicFileName() const { return musicName_; }
    // Shown under the file's name while the music cannot be played.
    QLabel* musicProblem() const { return musicProblem_; }
    QAbstractButton* removeMusicButton() const { return removeMusic_; }
    BackgroundMusicTrimView* trimView() const { return trim_; }
    controls::ValueSlider* musicLevel() const { return musicLevel_; }
    controls::PanelToggleRow* duckingRow() const { return ducking_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    void chooseMusic();
    void removeMusic();
    void refreshSoon();

    EditorState& editor_;
    kit::MediaChooser* media_;
    PanelBindings* bindings_;
    QWidget* microphone_;
    controls::PanelToggleRow* improve_;
    controls::PanelToggleRow* stereo_;
    ProgressSpinner* processing_;
    QWidget* micLevelBox_;
    controls::ValueSlider* micLevel_;
    QWidget* system_;
    controls::ValueSlider* systemLevel_;
    QPushButton* addMusic_;
    QWidget* music_;
    QLabel* musicName_;
    QLabel* musicProblem_;
    QAbstractButton* removeMusic_;
    BackgroundMusicTrimView* trim_;
    controls::ValueSlider* musicLevel_;
    controls::PanelToggleRow* ducking_;
    bool refreshQueued_ = false;
};

}  // namespace zelvo

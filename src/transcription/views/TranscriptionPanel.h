#pragma once
// The transcript side panel: transcribing the recording, the transcript with the word under the
// playhead highlighted, and the commands that edit the video through it: removing filler words
// and silences, deleting and correcting words, re-transcribing in another language and copying
// the text. The work belongs to the transcription service, the filler detector, the ripple cuts
// and the silence removal; the panel owns no project data. Thread: main thread.

#include <memory>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace zelvo {

class EditorState;
class TranscriptActionButton;
class TranscriptTextEditor;
class TranscriptionService;

class TranscriptionPanel final : public QWidget {
    Q_OBJECT
public:
    TranscriptionPanel(EditorState& editor, QWidget* parent = nullptr);
    ~TranscriptionPanel() override;

    QCoro::Task<void> runTranscription(std::string locale);
    QCoro::Task<void> removeSilence();
    void removeFillerWords();
    void copyText();
    void toggleCorrectionMode();

    TranscriptionService* service() const { return service_.get(); }
    bool isRemovingSilence() const { return removingSilence_; }
    double fillerAggressiveness() const { return aggressiveness_; }
    void setFillerAggressiveness(double value);
    QString language() const { return language_; }

    QPushButton* transcribeButton() const { return transcribe_; }
    QWidget* actionGrid() const { return grid_; }
    TranscriptActionButton* fillersButton() const { return actions_[0]; }
    TranscriptActionButton* retranscribeButton() const { return actions_[1]; }
    TranscriptActionButton* silenceButton() const { return actions_[2]; }
    TranscriptActionButton* copyButton() const { return actions_[3]; }
    TranscriptActionButton* correctionButton() const { return actions_[4]; }
    QProgressBar* progressBar() const { return progress_; }
    QWidget* emptyState() const { return empty_; }
    TranscriptTextEditor* textEditor() const { return editor_view_; }
    QFrame* fillerPopover() const { return fillerPopover_; }
    QFrame* retranscribePopover() const { return retranscribePopover_; }
    QLabel* aggressivenessLabel() const { return level_; }
    QSlider* aggressivenessSlider() const { return slider_; }
    QComboBox* languageMenu() const { return languages_; }
    QPushButton* removeFillersButton() const { return removeFillers_; }
    QPushButton* retranscribeConfirmButton() const { return retranscribeConfirm_; }

private:
    void refresh();
    void refreshText();
    void toast(const std::string& text);
    void showPopover(QFrame* popover, QWidget* anchor);
    QFrame* makeFillerPopover();
    QFrame* makeRetranscribePopover();

    EditorState& editor_;
    std::shared_ptr<TranscriptionService> service_;
    bool removingSilence_ = false;
    double aggressiveness_ = 0.5;
    QString language_ = QStringLiteral("en-US");
    bool textQueued_ = false;

    QWidget* header_;
    QPushButton* transcribe_;
    QWidget* grid_;
    TranscriptActionButton* actions_[5] = {};
    QStackedWidget* content_;
    QWidget* progressPage_;
    QProgressBar* progress_;
    QWidget* empty_;
    TranscriptTextEditor* editor_view_;
    QFrame* fillerPopover_;
    QFrame* retranscribePopover_;
    QLabel* level_ = nullptr;
    QSlider* slider_ = nullptr;
    QComboBox* languages_ = nullptr;
    QPushButton* removeFillers_ = nullptr;
    QPushButton* retranscribeConfirm_ = nullptr;
};

}  // namespace zelvo

#pragma once
// The right-hand panel for captions: the show-captions switch, the language, generating the
// transcript with the panel's own transcription service (and the progress of the editor's
// background run), and once captions exist the sample caption and the style editor, whose edits
// apply to every caption segment. Thread: main thread.

#include <memory>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "transcription/views/CaptionStylePanel.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zelvo {

namespace controls {
class ToggleSwitch;
}

class CaptionPreviewBadge;
class EditorState;
class TranscriptionService;

class CaptionsPanel final : public QWidget {
    Q_OBJECT
public:
    CaptionsPanel(EditorState& editor, QWidget* parent = nullptr);
    ~CaptionsPanel() override;

    // The style of the first segment (the default style without segments); writing it gives it to
    // every segment.
    Binding<TranscriptionStyle> styleBinding();
    QCoro::Task<void> runTranscription();

    TranscriptionService* service() const { return service_.get(); }
    QString language() const { return language_; }
    controls::ToggleSwitch* showCaptionsSwitch() const { return showCaptions_; }
    QComboBox* languageMenu() const { return languages_; }
    QPushButton* generateButton() const { return generate_; }
    QWidget* backgroundProgress() const { return backgroundRow_; }
    QProgressBar* backgroundProgressBar() const { return backgroundBar_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* note() const { return note_; }
    QLabel* appearanceTitle() const { return appearanceTitle_; }
    CaptionPreviewBadge* preview() const { return preview_; }
    CaptionStylePanel* stylePanel() const { return stylePanel_; }

private:
    void refresh();
    void toast(const std::string& text);
    void watchBackgroundService();

    EditorState& editor_;
    std::shared_ptr<TranscriptionService> service_;
    QString language_ = QStringLiteral("en-US");
    QPointer<QObject> watchedBackground_;
    controls::ToggleSwitch* showCaptions_;
    QComboBox* languages_;
    QWidget* backgroundRow_;
    QProgressBar* backgroundBar_;
    QPushButton* generate_;
    QLabel* note_;
    QProgressBar* progress_;
    QWidget* styleSection_;
    CaptionPreviewBadge* preview_;
    QLabel* appearanceTitle_;
    CaptionStylePanel* stylePanel_;
};

}  // namespace zelvo

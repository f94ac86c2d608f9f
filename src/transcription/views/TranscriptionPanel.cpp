#include "transcription/views/TranscriptionPanel.h"

#include <iostream>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/AnalyticsService.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelWheel.h"
#include "editor/kit/Usage.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "state/TranscriptActions.h"
#include "transcription/TranscriptionService.h"
#include "transcription/FillerWordRemover.h"
#include "transcription/TranscriptionLanguages.h"
#include "transcription/TranscriptionSource.h"
#include "transcription/views/TranscriptActionButton.h"
#include "transcription/views/TranscriptTextEditor.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

std::set<std::string> fillerKeys() {
    std::set<std::string> keys;
    for (const auto& entry : FillerWordRemover::fillerWords()) keys.insert(std::string(entry.text));
    return keys;
}

QPushButton* prominentButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border-radius: 6px; padding: 6px; }")
                              .arg(Theme::brandPrimary().name()));
    return button;
}

QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

}  // namespace

TranscriptionPanel::TranscriptionPanel(EditorState& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    if (editor_.services().transcription) service_ = editor_.services().transcription->makeTranscriptionService();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: "Transcribe" alone, or the five commands.
    header_ = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(12, 8, 12, 8);
    transcribe_ = new QPushButton(controls::symbolGlyph("mic.badge.plus") + "  Transcribe", header_);
    transcribe_->setCursor(Qt::PointingHandCursor);
    QFont small = transcribe_->font();
    small.setPixelSize(11);
    transcribe_->setFont(small);
    connect(transcribe_, &QPushButton::clicked, this,
            [this] { runTranscription(QLocale::system().name().toStdString()); });
    headerColumn->addWidget(transcribe_, 0, Qt::AlignLeft);
    grid_ = new QWidget(header_);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const char* icons[5] = {"wand.and.stars", "arrow.triangle.2.circlepath", "waveform.path.ecg", "doc.on.doc", "pencil"};
    const char* labels[5] = {"Remove fillers", "Re-transcribe", "Remove silence", "Copy text", "Fix subtitles"};
    for (int i = 0; i < 5; ++i) {
        actions_[i] = new TranscriptActionButton(icons[i], labels[i], grid_);
        grid->addWidget(actions_[i], i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    headerColumn->addWidget(grid_);
    column->addWidget(header_);

    fillerPopover_ = makeFillerPopover();
    retranscribePopover_ = makeRetranscribePopover();
    connect(actions_[0], &QAbstractButton::clicked, this, [this] { showPopover(fillerPopover_, actions_[0]); });
    connect(actions_[1], &QAbstractButton::clicked, this, [this] { showPopover(retranscribePopover_, actions_[1]); });
    connect(actions_[2], &QAbstractButton::clicked, this, [this] {
        trackUsage(editor_, AnalyticsEvent::silenceRemoved);
        removeSilence();
    });
    connect(actions_[3], &QAbstractButton::clicked, this, &TranscriptionPanel::copyText);
    connect(actions_[4], &QAbstractButton::clicked, this, &TranscriptionPanel::toggleCorrectionMode);

    // Content: progress, the transcript, or the empty state.
    content_ = new QStackedWidget(this);
    progressPage_ = new QWidget(content_);
    auto* progressColumn = new QVBoxLayout(progressPage_);
    progressColumn->setContentsMargins(16, 16, 16, 16);
    progressColumn->addWidget(controls::captionLabel(QStringLiteral("Transcribing\u2026"), progressPage_));
    progress_ = new QProgressBar(progressPage_);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progressColumn->addWidget(progress_);
    progressColumn->addStretch(1);
    content_->addWidget(progressPage_);

    editor_view_ = new TranscriptTextEditor(
        {
            .seek = [this](double t) { editor_.playback().seek(t); },
            .deleteWords =
                [this](const std::set<Uuid>& ids) {
                    if (!editor_.transcriptCorrectionMode()) deleteWordsByID(editor_, ids);
                },
            .editWord =
                [this](const Uuid& id, const std::string& text) {
                    if (editWordText(editor_, id, text))
                        trackUsage(editor_, AnalyticsEvent::transcriptWordEdited);
                },
            .selectionChanged = [this](std::optional<TimeSpan> range) { editor_.setSelectedTimeRange(range); },
        },
        fillerKeys(), content_);
    content_->addWidget(editor_view_);

    empty_ = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(24, 0, 24, 0);
    emptyColumn->addStretch(1);
    auto* bubble = new QLabel(controls::symbolGlyph("captions.bubble"), empty_);
    QFont bubbleFont = bubble->font();
    bubbleFont.setPixelSize(36);
    bubble->setFont(bubbleFont);
    bubble->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(bubble);
    auto* noCaptions = new QLabel(QStringLiteral("No captions yet"), empty_);
    noCaptions->setAlignment(Qt::AlignCenter);
    QPalette secondary = noCaptions->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    noCaptions->setPalette(secondary);
    emptyColumn->addWidget(noCaptions);
    auto* hint = controls::captionLabel(QStringLiteral("Click Transcribe to auto-generate captions from audio."), empty_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    QPalette tertiary = hint->palette();
    tertiary.setColor(QPalette::WindowText, Theme::textTertiary());
    hint->setPalette(tertiary);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    content_->addWidget(empty_);
    column->addWidget(content_, 1);

    connect(&editor_, &EditorState::transcriptionSegmentsChanged, this, &TranscriptionPanel::refresh);
    connect(&editor_, &EditorState::transcriptCorrectionModeChanged, this, &TranscriptionPanel::refresh);
    connect(&editor_, &EditorState::playheadChanged, this, &TranscriptionPanel::refreshText);
    if (service_)
        connect(service_.get(), &TranscriptionService::changed, this, &TranscriptionPanel::refresh, Qt::QueuedConnection);
    refresh();
}

TranscriptionPanel::~TranscriptionPanel() = default;

QFrame* TranscriptionPanel::makeFillerPopover() {
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setFixedWidth(260);
    popover->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(titleLabel(QStringLiteral("Remove Filler Words"), popover));
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(controls::captionLabel(QStringLiteral("Aggressiveness"), popover));
    row->addStretch(1);
    level_ = controls::captionLabel({}, popover);
    row->addWidget(level_);
    block->addLayout(row);
    slider_ = new QSlider(Qt::Horizontal, popover);
    controls::passWheelUnlessFocused(slider_);
    slider_->setRange(0, 1000);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { setFillerAggressiveness(v / 1000.0); });
    block->addWidget(slider_);
    auto* hint = controls::captionLabel(QStringLiteral("Low: only um/uh. High: also removes like, basically, so, just, etc."), popover);
    hint->setWordWrap(true);
    QFont hintFont = hint->font();
    hintFont.setPixelSize(10);
    hint->setFont(hintFont);
    block->addWidget(hint);
    column->addLayout(block);
    removeFillers_ = prominentButton(controls::symbolGlyph("wand.and.stars") + "  Remove Fillers", popover);
    connect(removeFillers_, &QPushButton::clicked, this, [this] {
        trackUsage(editor_, AnalyticsEvent::fillerWordsRemoved, {{"aggressiveness", aggressiveness_}});
        removeFillerWords();
        fillerPopover_->hide();
    });
    column->addWidget(removeFillers_);
    setFillerAggressiveness(aggressiveness_);
    return popover;
}

QFrame* TranscriptionPanel::makeRetranscribePopover() {
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setFixedWidth(280);
    popover->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(titleLabel(QStringLiteral("Re-transcribe"), popover));
    auto* note = new QLabel(QStringLiteral("Runs a full-quality pass for higher accuracy, or transcribe in a different "
                                           "language. Replaces the current transcript."),
                            popover);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    QFont noteFont = note->font();
    noteFont.setPixelSize(11);
    note->setFont(noteFont);
    column->addWidget(note);
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(controls::captionLabel(QStringLiteral("Language"), popover));
    languages_ = new QComboBox(popover);
    controls::passWheelUnlessFocused(languages_);
    for (const auto& language : supportedLanguages())
        languages_->addItem(QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size())),
                            QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size())));
    connect(languages_, &QComboBox::currentIndexChanged, this,
            [this](int index) { language_ = languages_->itemData(index).toString(); });
    block->addWidget(languages_);
    column->addLayout(block);
    retranscribeConfirm_ = prominentButton(controls::symbolGlyph("arrow.triangle.2.circlepath") + "  Re-transcribe", popover);
    connect(retranscribeConfirm_, &QPushButton::clicked, this, [this] {
        retranscribePopover_->hide();
        runTranscription(language_.toStdString());
    });
    column->addWidget(retranscribeConfirm_);
    return popover;
}

void TranscriptionPanel::showPopover(QFrame* popover, QWidget* anchor) {
    popover->adjustSize();
    popover->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    popover->show();
}

void TranscriptionPanel::setFillerAggressiveness(double value) {
    aggressiveness_ = std::clamp(value, 0.0, 1.0);
    if (level_) level_->setText(QString::fromUtf8(FillerWordRemover::levelName(aggressiveness_).data()));
    if (slider_ && slider_->value() != static_cast<int>(std::lround(aggressiveness_ * 1000))) {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(static_cast<int>(std::lround(aggressiveness_ * 1000)));
    }
}

void TranscriptionPanel::refresh() {
    const bool hasSegments = !editor_.transcriptionSegments().empty();
    const bool transcribing = service_ && service_->isTranscribing();
    const bool correcting = editor_.transcriptCorrectionMode();
    transcribe_->setVisible(!hasSegments);
    transcribe_->setEnabled(service_ && !transcribing);
    grid_->setVisible(hasSegments);
    actions_[1]->setLoading(transcribing);
    actions_[2]->setLoading(removingSilence_);
    actions_[4]->setActive(correcting);
    actions_[4]->setIcon(correcting ? "pencil.circle.fill" : "pencil");
    actions_[4]->setText(correcting ? "Editing subs" : "Fix subtitles");
    if (transcribing) {
        progress_->setValue(static_cast<int>(service_->progress() * 1000));
        content_->setCurrentWidget(progressPage_);
    } else if (hasSegments) {
        content_->setCurrentWidget(editor_view_);
    } else {
        content_->setCurrentWidget(empty_);
    }
    // The text editor is updated from a later turn of the loop: a correction reported from inside
    // the document's own change notice must not have the document rebuilt under it.
    if (!textQueued_) {
        textQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            textQueued_ = false;
            refreshText();
        });
    }
}

void TranscriptionPanel::refreshText() {
    editor_view_->update(editor_.transcriptionSegments(), editor_.playhead(), editor_.transcriptCorrectionMode());
}

void TranscriptionPanel::toast(const std::string& text) {
    if (AppState* app = editor_.appState()) app->setToastMessage(text);
}

void TranscriptionPanel::removeFillerWords() {
    if (zelvo::removeFillerWords(editor_, aggressiveness_) == 0) toast("No filler words found");
}

void TranscriptionPanel::copyText() {
    std::string text;
    for (const auto& segment : editor_.transcriptionSegments()) {
        if (!text.empty()) text += '\n';
        text += segment.text;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
    toast("Transcript copied");
    trackUsage(editor_, AnalyticsEvent::transcriptCopied);
}

void TranscriptionPanel::toggleCorrectionMode() {
    const bool on = !editor_.transcriptCorrectionMode();
    editor_.setTranscriptCorrectionMode(on);
    trackUsage(editor_, AnalyticsEvent::transcriptCorrectionMode, {{"enabled", on}});
}

QCoro::Task<void> TranscriptionPanel::removeSilence() {
    if (removingSilence_) co_return;
    bool hasVoiceFile = false;
    for (const auto& track : editor_.timeline().tracks())
        if (track.type == Track::TrackType::voiceAudio) {
            hasVoiceFile = track.sourceURL.has_value();
            break;
        }
    if (!hasVoiceFile) co_return;
    QPointer<TranscriptionPanel> self(this);
    removingSilence_ = true;
    refresh();
    const SilenceRemoval result = co_await zelvo::removeSilence(editor_);
    if (!self) co_return;
    removingSilence_ = false;
    refresh();
    if (result.outcome == SilenceRemoval::Outcome::noSilence) toast("No silence found");
    if (result.outcome == SilenceRemoval::Outcome::removed)
        toast("Removed " + std::to_string(result.gaps) + " silence gaps");
}

QCoro::Task<void> TranscriptionPanel::runTranscription(std::string locale) {
    if (!service_ || service_->isTranscribing()) co_return;
    QPointer<TranscriptionPanel> self(this);
    const auto service = service_;
    AnalyticsService* analytics = editor_.services().analytics;
    co_await service->requestPermission();
    if (!self) co_return;
    const auto source = transcriptionSource(editor_.timeline().tracks(), editor_.layers());
    if (!source) {
        std::cout << "[Transcription] No audio source found" << std::endl;
        co_return;
    }
    if (analytics) analytics->track(AnalyticsEvent::transcriptionStarted, {{"language", locale}});
    std::optional<std::string> failure;
    try {
        co_await service->transcribe(*source, locale);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    if (failure) {
        std::cout << "[Transcription] Error: " << *failure << std::endl;
        toast("Transcription failed");
        co_return;
    }
    // Hand-corrected captions are replaced: one undo step brings them back.
    if (!editor_.transcriptionSegments().empty()) editor_.pushUndo();
    editor_.setTranscriptionSegments(service->segments());
    toast("Transcription ready");
    if (analytics) analytics->track(AnalyticsEvent::transcriptionCompleted, {{"language", locale}});
}

}  // namespace zelvo

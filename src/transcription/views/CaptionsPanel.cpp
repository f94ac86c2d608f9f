#include "transcription/views/CaptionsPanel.h"

#include <filesystem>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelLayout.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/PanelWheel.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "platform/core/Log.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "transcription/TranscriptionService.h"
#include "transcription/TranscriptionLanguages.h"
#include "transcription/TranscriptionSource.h"
#include "transcription/views/CaptionPreviews.h"
#include "transcription/views/PanelParts.h"
#include "ui/Theme.h"

namespace zelvo {
CaptionsPanel::CaptionsPanel(EditorState& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    if (editor_.services().transcription) service_ = editor_.services().transcription->makeTranscriptionService();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);

    // Show captions.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 14);
    headerRow->addWidget(primaryLabel(QStringLiteral("Show Captions"), controls::systemFont(13, QFont::Medium), header));
    headerRow->addStretch(1);
    showCaptions_ = new controls::ToggleSwitch(header);
    useBrandAccent(showCaptions_);
    headerRow->addWidget(showCaptions_);
    column->addWidget(header);
    auto* bindings = new PanelBindings(editor_, this);
    bindings->bind(showCaptions_, bind::property(editor_, &EditorState::showCaptions, &EditorState::setShowCaptions,
                                                 &EditorState::showCaptionsChanged));

    // Language.
    column->addWidget(panelDivider(this, 0, 6, kPanelInset));
    column->addSpacing(10);
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Language"), this));
    languages_ = new QComboBox(this);
    controls::passWheelUnlessFocused(languages_);
    for (const auto& language : supportedLanguages())
        languages_->addItem(QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size())),
                            QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size())));
    connect(languages_, &QComboBox::currentIndexChanged, this,
            [this](int index) { language_ = languages_->itemData(index).toString(); });
    column->addWidget(panelInset(languages_, this, 14));

    // The background run's progress.
    backgroundRow_ = new QWidget(this);
    auto* backgroundColumn = new QVBoxLayout(backgroundRow_);
    backgroundColumn->setContentsMargins(16, 0, 16, 8);
    backgroundColumn->setSpacing(6);
    backgroundBar_ = new QProgressBar(backgroundRow_);
    backgroundBar_->setRange(0, 1000);
    backgroundBar_->setTextVisible(false);
    backgroundBar_->setFixedHeight(6);
    useBrandAccent(backgroundBar_);
    backgroundColumn->addWidget(backgroundBar_);
    auto* auto_ = controls::captionLabel(QStringLiteral("Auto-transcribing\u2026"), backgroundRow_);
    backgroundColumn->addWidget(auto_, 0, Qt::AlignHCenter);
    column->addWidget(backgroundRow_);

    // Generate.
    generate_ = new QPushButton(this);
    generate_->setCursor(Qt::PointingHandCursor);
    QFont buttonFont = generate_->font();
    buttonFont.setPixelSize(12);
    buttonFont.setWeight(QFont::DemiBold);
    generate_->setFont(buttonFont);
    generate_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border-radius: 6px; padding: 6px; }"
                                            "QPushButton:disabled { background: %2; color: #555; }")
                                 .arg(Theme::brandPrimary().name(), Theme::surfaceTertiary().name()));
    connect(generate_, &QPushButton::clicked, this, [this] { runTranscription(); });
    column->addWidget(panelInset(generate_, this));

    // The note and the panel's own progress.
    note_ = controls::captionLabel(QStringLiteral("Re-generating runs a full-quality pass for higher accuracy."), this);
    note_->setWordWrap(true);
    column->addWidget(panelInset(note_, this, 10, 4));
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    useBrandAccent(progress_);
    column->addWidget(panelInset(progress_, this, 12, 8));

    // Appearance.
    styleSection_ = new QWidget(this);
    auto* styleColumn = new QVBoxLayout(styleSection_);
    styleColumn->setContentsMargins(0, 0, 0, 0);
    styleColumn->setSpacing(0);
    styleColumn->addWidget(panelDivider(styleSection_, 10, 10, kPanelInset));
    preview_ = new CaptionPreviewBadge(styleBinding().valueOr({}), styleSection_);
    styleColumn->addWidget(panelInset(preview_, styleSection_, 10));
    // Its margins are a layout's: a style sheet of the host may not reset them.
    appearanceTitle_ = new controls::PanelSectionHeader({}, styleSection_);
    appearanceTitle_->setContentsMargins(0, 0, 0, 0);
    styleColumn->addWidget(panelInset(appearanceTitle_, styleSection_, 6, 10));
    stylePanel_ = new CaptionStylePanel(styleBinding(), editor_.services().analytics, {}, styleSection_);
    styleColumn->addWidget(stylePanel_);
    column->addWidget(styleSection_);
    column->addStretch(1);

    connect(&editor_, &EditorState::transcriptionSegmentsChanged, this, &CaptionsPanel::refresh);
    connect(&editor_, &EditorState::showCaptionsChanged, this, &CaptionsPanel::refresh);
    connect(&editor_, &EditorState::backgroundTranscriptionServiceChanged, this, &CaptionsPanel::watchBackgroundService);
    if (service_) connect(service_.get(), &TranscriptionService::changed, this, &CaptionsPanel::refresh, Qt::QueuedConnection);
    watchBackgroundService();
}

CaptionsPanel::~CaptionsPanel() = default;

void CaptionsPanel::watchBackgroundService() {
    if (watchedBackground_) disconnect(watchedBackground_, nullptr, this, nullptr);
    watchedBackground_ = editor_.backgroundTranscriptionService();
    if (watchedBackground_)
        connect(editor_.backgroundTranscriptionService(), &TranscriptionService::changed, this, &CaptionsPanel::refresh,
                Qt::QueuedConnection);
    refresh();
}

Binding<TranscriptionStyle> CaptionsPanel::styleBinding() {
    return Binding<TranscriptionStyle>(
        editor_,
        [](const EditorState& editor) -> std::optional<TranscriptionStyle> {
            const auto& segments = editor.transcriptionSegments();
            return segments.empty() ? TranscriptionStyle{} : segments.front().style;
        },
        [](EditorState& editor, const TranscriptionStyle& style) {
            // Every segment gets the style; the list is published once.
            auto segments = editor.transcriptionSegments();
            for (auto& segment : segments) segment.style = style;
            editor.setTranscriptionSegments(std::move(segments));
        },
        {&EditorState::transcriptionSegmentsChanged});
}

void CaptionsPanel::refresh() {
    const bool hasSegments = !editor_.transcriptionSegments().empty();
    const bool transcribing = service_ && service_->isTranscribing();
    TranscriptionService* background = editor_.backgroundTranscriptionService();
    const bool backgroundRunning = background && background->isTranscribing();

    backgroundRow_->setVisible(backgroundRunning);
    if (backgroundRunning) backgroundBar_->setValue(static_cast<int>(background->progress() * 1000));
    generate_->setText(transcribing ? QStringLiteral("Transcribing\u2026")
                       : hasSegments ? controls::symbolGlyph("mic.badge.plus") + "  Re-generate transcript"
                                     : controls::symbolGlyph("mic.badge.plus") + "  Generate transcript");
    generate_->setEnabled(service_ && !transcribing && !backgroundRunning);
    note_->parentWidget()->setVisible(hasSegments && !transcribing);
    progress_->parentWidget()->setVisible(transcribing);
    if (transcribing) progress_->setValue(static_cast<int>(service_->progress() * 1000));
    styleSection_->setVisible(hasSegments);
    if (hasSegments) {
        preview_->setStyle(styleBinding().valueOr({}));
        const std::size_t count = editor_.transcriptionSegments().size();
        appearanceTitle_->setText(QString::number(count) + (count == 1 ? " segment" : " segments") +
                                  " \u00B7 Subtitle Appearance");
        stylePanel_->refresh();
    }
}

void CaptionsPanel::toast(const std::string& text) {
    if (AppState* app = editor_.appState()) app->setToastMessage(text);
}

QCoro::Task<void> CaptionsPanel::runTranscription() {
    if (!service_ || service_->isTranscribing()) co_return;
    QPointer<CaptionsPanel> self(this);
    const auto service = service_;  // kept while the run goes on, whatever happens to the panel
    AnalyticsService* analytics = editor_.services().analytics;
    if (analytics) analytics->track(AnalyticsEvent::transcriptionStarted);
    co_await service->requestPermission();
    if (!self) co_return;
    const auto source = transcriptionSource(editor_.timeline().tracks(), editor_.layers());
    if (!source) {
        toast("No audio found to transcribe");
        co_return;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(*source, error);
    if (error || size == 0) {
        toast("Audio file is empty \u2014 check microphone permissions");
        co_return;
    }
    const std::string locale = language_.toStdString();
    std::optional<std::string> failure;
    try {
        co_await service->transcribe(*source, locale);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    if (failure) {
        log("[Transcription] Error: ", *failure);
        toast("Transcription failed: " + *failure);
        // The error's text may name files; the event carries only its kind.
        if (analytics) analytics->track(AnalyticsEvent::appError, {{"error_type", std::string("transcription")}});
        co_return;
    }
    // Hand-corrected captions are replaced: one undo step brings them back.
    if (!editor_.transcriptionSegments().empty()) editor_.pushUndo();
    editor_.setTranscriptionSegments(service->segments());
    if (analytics) analytics->track(AnalyticsEvent::transcriptionCompleted, {{"language", locale}});
    if (service->segments().empty()) toast("No speech detected in recording");
}

}  // namespace zelvo

#include "editor/panels/AudioPanel.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/controls/ValueSlider.h"
#include "editor/panels/AudioLevelRow.h"
#include "editor/panels/BackgroundMusicTrimView.h"
#include "editor/panels/PanelRows.h"
#include "editor/panels/ProgressSpinner.h"
#include "editor/kit/Usage.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/ui/UiSymbols.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <utility>

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using TrackType = Track::TrackType;

constexpr auto kLevelEventDelay = 500ms;

const Track* firstTrack(const EditorState& editor, TrackType type) {
    for (const Track& track : editor.timeline().tracks())
        if (track.type == type) return &track;
    return nullptr;
}

// The volume of the first track of `type`; none without such a track, and a write then does nothing.
Binding<double> trackVolume(EditorState& editor, TrackType type) {
    return Binding<double>(
        editor,
        [type](const EditorState& e) -> std::optional<double> {
            const Track* track = firstTrack(e, type);
            if (!track) return std::nullopt;
            return track->volume;
        },
        [type](EditorState& e, const double& volume) {
            std::vector<Track> tracks = e.timeline().tracks();
            for (Track& track : tracks) {
                if (track.type != type) continue;
                track.volume = volume;
                e.timeline().setTracks(std::move(tracks));
                return;
            }
        },
        {});
}

QWidget* levelBox(controls::ValueSlider* row, int top, QWidget* parent) { return panelInset(row, parent, 0, top); }

}  // namespace

AudioPanel::AudioPanel(EditorState& editor, kit::MediaChooser* media, QWidget* parent)
    : QWidget(parent), editor_(editor), media_(media), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);

    // Microphone.
    microphone_ = new QWidget(this);
    auto* microphone = new QVBoxLayout(microphone_);
    microphone->setContentsMargins(0, 0, 0, 0);
    microphone->setSpacing(0);
    const Binding<AudioPanelSettings> audio = bind::record(editor, records::audio);
    const Binding<bool> improve = bind::field(editor, records::audio, &AudioPanelSettings::improveAudio);
    const Binding<bool> stereo = bind::field(editor, records::audio, &AudioPanelSettings::stereoMode);
    improve_ = new controls::PanelToggleRow(QStringLiteral("Improve audio"), improve.valueOr(false), microphone_);
    stereo_ = new controls::PanelToggleRow(QStringLiteral("Stereo mode"), stereo.valueOr(false), microphone_);
    for (auto [row, binding] : {std::pair{improve_, improve}, std::pair{stereo_, stereo}}) {
        bindings_->bind(row->toggle(), binding);
        // After the binding's write: the track is brought in line with the switches just set.
        connect(row->toggle(), &QAbstractButton::clicked, this, [this] { editor_.playback().processAudioIfNeeded(); });
        microphone->addWidget(row);
    }
    processing_ = new ProgressSpinner(14, improve_);
    if (auto* row = qobject_cast<QHBoxLayout*>(improve_->layout())) row->insertWidget(row->count() - 1, processing_);
    const Binding<double> micVolume = trackVolume(editor, TrackType::voiceAudio);
    micLevel_ = audioLevelRow(QStringLiteral("mic"), 0, 2, QString(), microphone_);
    micLevelBox_ = levelBox(micLevel_, 4, microphone_);
    microphone->addWidget(micLevelBox_);
    column->addWidget(microphone_);

    // System audio.
    system_ = new QWidget(this);
    auto* system = new QVBoxLayout(system_);
    system->setContentsMargins(0, 0, 0, 0);
    system->setSpacing(0);
    system->addWidget(panelDivider(system_, 8, 8, kPanelInset));
    system->addWidget(new controls::PanelSectionHeader(QStringLiteral("System Audio"), system_));
    const Binding<double> systemVolume = trackVolume(editor, TrackType::systemAudio);
    systemLevel_ = audioLevelRow(QStringLiteral("speaker.wave.2"), 0, 2, QString(), system_);
    system->addWidget(levelBox(systemLevel_, 4, system_));
    column->addWidget(system_);

    const auto wireLevel = [this](controls::ValueSlider* row, const Binding<double>& binding, AnalyticsEvent event) {
        bindings_->bind(row, binding);
        connect(row, &controls::ValueSlider::valueEdited, this, [this, binding, event](double volume) {
            if (!binding.available()) return;  // the track is gone: nothing changed, nothing to report
            editor_.playback().syncAudioPlayerStates();
            trackUsage(editor_, event, {{"volume", volume}}, kLevelEventDelay);
        });
    };
    wireLevel(micLevel_, micVolume, AnalyticsEvent::micVolumeChanged);
    wireLevel(systemLevel_, systemVolume, AnalyticsEvent::systemAudioVolumeChanged);

    // Background music.
    column->addWidget(panelDivider(this, 12, 12, 0));
    addMusic_ = symbolButton(QStringLiteral("Add background audio"), QStringLiteral("plus"), 12, Theme::textPrimary(), this);
    addMusic_->setFont(controls::systemFont(11, QFont::Medium));
    addMusic_->setEnabled(media_ != nullptr);
    connect(addMusic_, &QPushButton::clicked, this, &AudioPanel::chooseMusic);
    column->addWidget(panelInset(addMusic_, this, 16));

    music_ = new QWidget(this);
    auto* music = new QVBoxLayout(music_);
    music->setContentsMargins(0, 0, 0, 0);
    music->setSpacing(0);
    music->addWidget(panelDivider(music_, 8, 8, 0));
    auto* fileRow = new QWidget(music_);
    auto* file = new QHBoxLayout(fileRow);
    file->setContentsMargins(kPanelInset, 0, kPanelInset, 6);
    file->setSpacing(6);
    auto* note = new QLabel(fileRow);
    note->setPixmap(uiSymbolPixmap(QStringLiteral("music.note"), 12, palette().color(QPalette::Highlight),
                                   note->devicePixelRatioF()));
    file->addWidget(note);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    musicName_ = rowLabel(QString(), false, fileRow);
    musicName_->setFont(controls::captionFont());
    QPalette primary = musicName_->palette();
    primary.setColor(QPalette::WindowText, Theme::textPrimary());
    musicName_->setPalette(primary);
    names->addWidget(musicName_);
    musicProblem_ = rowLabel(QString::fromUtf8(kUnplayableMusic), false, fileRow);
    musicProblem_->setFont(controls::caption2Font());
    names->addWidget(musicProblem_);
    file->addLayout(names, 1);
    auto* remove = new QToolButton(fileRow);
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("xmark.circle.fill"), 14, Theme::textTertiary(),
                                         remove->devicePixelRatioF())));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    removeMusic_ = remove;
    connect(remove, &QToolButton::clicked, this, &AudioPanel::removeMusic);
    file->addWidget(remove);
    music->addWidget(fileRow);
    music->addWidget(new controls::PanelSectionHeader(QStringLiteral("Trim range"), music_));
    trim_ = new BackgroundMusicTrimView(editor, music_);
    music->addWidget(panelInset(trim_, music_, 8));
    musicLevel_ = audioLevelRow(QStringLiteral("speaker"), 0, 1, QStringLiteral("speaker.wave.3"), music_);
    music->addWidget(levelBox(musicLevel_, 8, music_));
    // The music's level is no part of the history: set directly, the player follows at once.
    connect(musicLevel_, &controls::ValueSlider::valueEdited, this, [this](double volume) {
        editor_.setBackgroundMusicVolume(volume);
        if (AudioPlayer* player = editor_.playback().bgMusicPlayer()) player->setVolume(static_cast<float>(volume));
        trackUsage(editor_, AnalyticsEvent::musicVolumeChanged, {{"volume", volume}}, kLevelEventDelay);
    });
    ducking_ = new controls::PanelToggleRow(QStringLiteral("Auto-duck when speaking"), false, music_);
    if (AppState* app = editor.appState()) {
        const QPointer<AppState> guard(app);
        connect(ducking_->toggle(), &QAbstractButton::clicked, this, [guard](bool on) {
            if (!guard) return;
            ExportSettings settings = guard->exportSettings();
            settings.ducking.isEnabled = on;
            guard->setExportSettings(settings);
        });
        connect(app, &AppState::exportSettingsChanged, this, &AudioPanel::refreshSoon);
    } else {
        ducking_->setVisible(false);  // a free-standing editor has no export settings
    }
    music->addWidget(ducking_);
    column->addWidget(music_);
    column->addStretch(1);

    // What shows follows the state alone.
    bindings_->watch(audio);
    for (EditorNotice notice : {&EditorState::backgroundMusicURLChanged, &EditorState::backgroundMusicVolumeChanged})
        bindings_->watch(notice);
    connect(&editor.playback(), &Playback::bgMusicPlayerChanged, this, &AudioPanel::refreshSoon);
    connect(&editor, &EditorState::timelinePropertyChanged, this, [this](Timeline::Property property) {
        if (property == Timeline::Property::tracks) refreshSoon();
    });
    connect(&editor, &EditorState::timelineChanged, this, &AudioPanel::refreshSoon);
    bindings_->onRefresh([this, audio] {
        const AudioPanelSettings settings = audio.valueOr({});
        microphone_->setVisible(!settings.muteMicrophone);
        processing_->setVisible(settings.isProcessing);
        micLevelBox_->setVisible(firstTrack(editor_, TrackType::voiceAudio) != nullptr);
        system_->setVisible(firstTrack(editor_, TrackType::systemAudio) != nullptr);
        const std::optional<std::filesystem::path>& url = editor_.backgroundMusicURL();
        music_->setVisible(url.has_value());
        if (url) musicName_->setText(QString::fromStdString(url->filename().string()));
        musicProblem_->setVisible(editor_.playback().backgroundMusicUnplayable());
        if (!musicLevel_->isEditing()) musicLevel_->setValue(editor_.backgroundMusicVolume());
        if (AppState* app = editor_.appState()) ducking_->toggle()->setChecked(app->exportSettings().ducking.isEnabled);
    });
    bindings_->refresh();
}

// Notices the bindings do not hear (the track list, the export settings) refresh once a turn too.
void AudioPanel::refreshSoon() {
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        bindings_->refresh();
    });
}

void AudioPanel::chooseMusic() {
    if (!media_) return;
    media_->choose(kit::MediaKind::sound, this, [self = QPointer<AudioPanel>(this)](std::optional<std::filesystem::path> file) {
        if (!self || !file) return;
        EditorState& editor = self->editor_;
        editor.setBackgroundMusicURL(*file);
        editor.playback().buildBgMusicPlayer();
        trackUsage(editor, AnalyticsEvent::backgroundMusicAdded);
        if (editor.playback().backgroundMusicUnplayable())
            if (AppState* app = editor.appState())
                app->setToastMessage(file->filename().string() + ": " + BackgroundMusicTrimView::kUnplayableText);
    });
}

void AudioPanel::removeMusic() {
    editor_.setBackgroundMusicURL(std::nullopt);
    editor_.playback().buildBgMusicPlayer();
    trackUsage(editor_, AnalyticsEvent::backgroundMusicRemoved);
}

}  // namespace zelvo

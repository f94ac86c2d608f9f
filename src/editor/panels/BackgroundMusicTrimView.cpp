#include "editor/panels/BackgroundMusicTrimView.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/panels/ProgressSpinner.h"
#include "editor/timeline/TimelineMath.h"
#include "platform/audio/AudioPlayer.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <optional>

namespace zelvo {
namespace {

enum class Handle { start, end };

QLabel* timeLabel(const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::monospacedFont(9));  // caption-2 size; digits of one width, so the times do not jitter
    controls::setTextColor(label, color);
    return label;
}

QString timeText(double seconds) { return QString::fromStdString(BackgroundMusicTrim::formatTime(seconds)); }

// The waveform with the chosen part in the accent and the two handles; drags go to the view.
class WaveformArea final : public QWidget {
public:
    WaveformArea(EditorState& editor, BackgroundMusicTrimView& view, QWidget* parent)
        : QWidget(parent), editor_(editor), view_(view) {
        setFixedHeight(BackgroundMusicTrimView::kWaveformHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        QPainterPath clip;
        clip.addRoundedRect(area, 6, 6);
        painter.setClipPath(clip);

        const std::vector<float>& samples = editor_.playback().backgroundMusicWaveform();
        QPainterPath bars;
        if (!samples.empty()) {
            const float peak = editor::waveformPeak(samples);
            for (std::size_t i = 0; i < samples.size(); ++i) bars.addRect(editor::waveformBar(samples, peak, i, area));
        }
        QColor full = Theme::textTertiary();
        full.setAlphaF(0.3f);
        painter.fillPath(bars, full);

        const double startX = view_.startHandleX(), endX = view_.endHandleX();
        QColor accent = palette().color(QPalette::Highlight);
        QColor chosen = accent;
        chosen.setAlphaF(0.7f);
        painter.save();
        painter.setClipRect(QRectF(startX, 0, std::max(0.0, endX - startX), area.height()), Qt::IntersectClip);
        painter.fillPath(bars, chosen);
        painter.restore();

        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        const double w = BackgroundMusicTrimView::kHandleWidth;
        for (double x : {startX, endX}) painter.drawRoundedRect(QRectF(x - w / 2, 0, w, area.height()), 2, 2);
    }

    void mousePressEvent(QMouseEvent* event) override {
        const double x = event->position().x();
        const double half = BackgroundMusicTrimView::kHandleHitWidth / 2.0;
        const double toStart = std::abs(x - view_.startHandleX()), toEnd = std::abs(x - view_.endHandleX());
        dragged_.reset();
        pressX_ = x;
        // Where the hit areas overlap the nearer handle wins; at one place, the end when pressed to
        // its right, so handles pushed together can still be pulled apart.
        if (toStart <= half || toEnd <= half) {
            if (toStart < toEnd || (toStart == toEnd && x < view_.endHandleX())) dragged_ = Handle::start;
            else dragged_ = Handle::end;
        }
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const double x = event->position().x();
        if (!dragged_) {
            const double half = BackgroundMusicTrimView::kHandleHitWidth / 2.0;
            const bool over = std::abs(x - view_.startHandleX()) <= half || std::abs(x - view_.endHandleX()) <= half;
            setCursor(over ? Qt::SizeHorCursor : Qt::ArrowCursor);
            return;
        }
        if (!moved_ && std::abs(x - pressX_) < 1) return;
        moved_ = true;
        if (*dragged_ == Handle::start) view_.dragStartHandle(x);
        else view_.dragEndHandle(x);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        dragged_.reset();
        moved_ = false;
    }

private:
    EditorState& editor_;
    BackgroundMusicTrimView& view_;
    std::optional<Handle> dragged_;
    double pressX_ = 0;
    bool moved_ = false;
};

}  // namespace

BackgroundMusicTrimView::BackgroundMusicTrimView(EditorState& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), stack_(new QStackedLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack_);

    loaded_ = new QWidget(this);
    auto* loaded = new QVBoxLayout(loaded_);
    loaded->setContentsMargins(0, 0, 0, 0);
    loaded->setSpacing(4);
    waveform_ = new WaveformArea(editor, *this, loaded_);
    loaded->addWidget(waveform_);
    auto* labels = new QHBoxLayout;
    start_ = timeLabel(Theme::textSecondary(), loaded_);
    selected_ = timeLabel(Theme::textSecondary(), loaded_);
    end_ = timeLabel(Theme::textSecondary(), loaded_);
    labels->addWidget(start_);
    labels->addStretch(1);
    labels->addWidget(selected_);
    labels->addStretch(1);
    labels->addWidget(end_);
    loaded->addLayout(labels);
    stack_->addWidget(loaded_);

    spinner_ = new ProgressSpinner(16, this);
    spinner_->setFixedHeight(kWaveformHeight);
    stack_->addWidget(spinner_);

    unplayable_ = timeLabel(Theme::textSecondary(), this);
    unplayable_->setText(QString::fromUtf8(kUnplayableText));
    unplayable_->setAlignment(Qt::AlignCenter);
    unplayable_->setFont(controls::captionFont());
    unplayable_->setFixedHeight(kWaveformHeight);
    stack_->addWidget(unplayable_);

    for (auto notice : {&EditorState::backgroundMusicURLChanged, &EditorState::backgroundMusicTrimStartChanged,
                        &EditorState::backgroundMusicTrimEndChanged})
        connect(&editor_, notice, this, &BackgroundMusicTrimView::refresh);
    for (auto notice : {&Playback::backgroundMusicWaveformChanged, &Playback::bgMusicPlayerChanged})
        connect(&editor_.playback(), notice, this, &BackgroundMusicTrimView::refresh);
    refresh();
}

BackgroundMusicTrim BackgroundMusicTrimView::trim() const {
    const AudioPlayer* player = editor_.playback().bgMusicPlayer();
    const double duration = player ? player->duration() : 0;
    return {editor_.backgroundMusicTrimStart(), editor_.backgroundMusicTrimEnd(),
            std::isfinite(duration) && duration > 0 ? duration : 0};
}

double BackgroundMusicTrimView::startHandleX() const { return waveform_->width() * trim().startFraction(); }
double BackgroundMusicTrimView::endHandleX() const { return waveform_->width() * trim().endFraction(); }

void BackgroundMusicTrimView::dragStartHandle(double x) {
    const BackgroundMusicTrim t = trim();
    if (const std::optional<double> start = BackgroundMusicTrim::draggedStart(x, waveform_->width(), t.endFraction(), t.duration))
        editor_.setBackgroundMusicTrimStart(*start);
}

void BackgroundMusicTrimView::dragEndHandle(double x) {
    const BackgroundMusicTrim t = trim();
    if (const std::optional<double> end = BackgroundMusicTrim::draggedEnd(x, waveform_->width(), t.startFraction(), t.duration))
        editor_.setBackgroundMusicTrimEnd(*end);
}

void BackgroundMusicTrimView::refresh() {
    // Music that cannot be played says so rather than waiting for a waveform that never comes.
    if (editor_.playback().backgroundMusicUnplayable()) stack_->setCurrentWidget(unplayable_);
    else if (editor_.playback().backgroundMusicWaveform().empty()) stack_->setCurrentWidget(spinner_);
    else stack_->setCurrentWidget(loaded_);
    const BackgroundMusicTrim t = trim();
    const double end = t.effectiveEnd();
    start_->setText(timeText(t.trimStart));
    selected_->setText(timeText(end - t.trimStart) + QStringLiteral(" selected"));
    end_->setText(timeText(end));
    waveform_->update();
}

}  // namespace zelvo

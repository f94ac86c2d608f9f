#include "recording_ui/RecordingModeToggle.h"

#include "capture/AudioService.h"
#include "editor/controls/ControlFonts.h"
#include "platform/ui/UiSymbols.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace zelvo {
namespace {

// Springs of the platform's animation model, read as an overshooting ease.
QEasingCurve springCurve(double damping) {
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(static_cast<qreal>(2.5 * (1.0 - damping)));
    return curve;
}

}  // namespace

ModeSegment::ModeSegment(RecordingMode mode, QString label, QString symbol, QWidget* parent)
    : QAbstractButton(parent), mode_(mode), symbol_(std::move(symbol)) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize ModeSegment::sizeHint() const {
    const QFontMetrics metrics(controls::systemFont(12, QFont::Medium));
    return {11 + 14 + 5 + metrics.horizontalAdvance(text()) + 11, 5 + 16 + 5};
}

void ModeSegment::setSelectedLook(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ModeSegment::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ModeSegment::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ModeSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hoverLook = hovered_ && !selected_;
    if (hoverLook) {
        QColor fill = Theme::brandPrimary();
        fill.setAlphaF(0.55f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    const QColor ink = selected_ || hoverLook ? QColor(Qt::black) : bar::white(0.55);
    const QRectF icon(11, (height() - 14) / 2.0, 14, 14);
    p.save();
    p.translate(icon.center());
    p.scale(iconScale, iconScale);
    p.rotate(iconAngle);
    p.translate(-icon.center());
    if (glow > 0) {
        QColor halo = bar::yellow();
        halo.setAlphaF(static_cast<float>(0.45 * glow));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(icon.center(), 7 * glow + 3, 7 * glow + 3);
    }
    bar::drawSymbol(p, icon, symbol_, 11, ink);
    p.restore();
    p.setFont(controls::systemFont(12, QFont::Medium));
    p.setPen(ink);
    p.drawText(QRectF(icon.right() + 5, 0, width() - icon.right() - 5, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
    if (hasFocus()) {
        p.setPen(QPen(bar::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
    }
}

QString RecordingModeToggle::clapSymbol(const std::function<bool(const QString&)>& hasSymbol) {
    for (const char* name : {"movieclapper.fill", "clapperboard.fill"})
        if (hasSymbol(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QStringLiteral("film.fill");
}

RecordingModeToggle::RecordingModeToggle(DesktopRecordingCoordinator& coordinator, BarEvents events, QWidget* parent)
    : QWidget(parent),
      coordinator_(coordinator),
      events_(std::move(events)),
      edit_(new ModeSegment(RecordingMode::editLater, QStringLiteral("Edit"),
                            clapSymbol([](const QString& name) { return hasUiSymbol(name); }), this)),
      instant_(new ModeSegment(RecordingMode::instant, QStringLiteral("Instant"), QStringLiteral("bolt.fill"), this)),
      shown_(coordinator.recordingMode()),
      slide_(new QVariantAnimation(this)),
      pop_(new QVariantAnimation(this)),
      glowFade_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    row->addWidget(edit_);
    row->addWidget(instant_);
    setFixedSize(sizeHint());
    slidePosition_ = shown_ == RecordingMode::instant ? 1 : 0;
    edit_->setSelectedLook(shown_ == RecordingMode::editLater);
    instant_->setSelectedLook(shown_ == RecordingMode::instant);
    for (ModeSegment* segment : {edit_, instant_})
        connect(segment, &QAbstractButton::clicked, this, [this, segment] { choose(segment->mode()); });

    slide_->setDuration(340);
    slide_->setEasingCurve(springCurve(0.55));
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        slidePosition_ = v.toDouble();
        update();
    });
    pop_->setStartValue(0.0);
    pop_->setEndValue(1.0);
    connect(pop_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (popInstant_) {
            instant_->iconScale = 1.8 + (1.0 - 1.8) * t;
            instant_->update();
        } else {
            edit_->iconAngle = -32 * (1 - t);
            edit_->iconScale = 1.35 + (1.0 - 1.35) * t;
            edit_->update();
        }
    });
    glowFade_->setDuration(600);
    glowFade_->setStartValue(1.0);
    glowFade_->setEndValue(0.0);
    glowFade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(glowFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        instant_->glow = v.toDouble();
        instant_->update();
    });
    connect(&coordinator_, &RecordingCoordinator::changed, this, &RecordingModeToggle::follow);
}

ModeSegment* RecordingModeToggle::segment(RecordingMode mode) const {
    return mode == RecordingMode::instant ? instant_ : edit_;
}

void RecordingModeToggle::choose(RecordingMode mode) {
    if (mode == coordinator_.recordingMode()) return;
    coordinator_.setRecordingMode(mode);
    follow();
    if (events_)
        events_(AnalyticsEvent::recordingModeChanged, {{"mode", std::string(rawValue(mode))}});
    animate(mode == RecordingMode::instant);
}

void RecordingModeToggle::follow() {
    const RecordingMode mode = coordinator_.recordingMode();
    if (mode == shown_) return;
    shown_ = mode;
    edit_->setSelectedLook(mode == RecordingMode::editLater);
    instant_->setSelectedLook(mode == RecordingMode::instant);
    slide_->stop();
    slide_->setStartValue(slidePosition_);
    slide_->setEndValue(mode == RecordingMode::instant ? 1.0 : 0.0);
    slide_->start();
}

void RecordingModeToggle::animate(bool instant) {
    pop_->stop();
    popInstant_ = instant;
    pop_->setDuration(instant ? 420 : 360);
    pop_->setEasingCurve(springCurve(instant ? 0.3 : 0.4));
    if (instant) {
        instant_->iconScale = 1.8;
        instant_->glow = 1;
        glowFade_->stop();
        glowFade_->start();
    } else {
        edit_->iconAngle = -32;
        edit_->iconScale = 1.35;
    }
    pop_->start();
}

QRectF RecordingModeToggle::highlightRect() const {
    const QRectF a = edit_->geometry();
    const QRectF b = instant_->geometry();
    const double t = slidePosition_;
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y(), a.width() + (b.width() - a.width()) * t, a.height());
}

void RecordingModeToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(bar::white(0.08), 0.5));
    p.setBrush(bar::white(0.07));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QRectF highlight = highlightRect();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::brandPrimary());
    p.drawRoundedRect(highlight, highlight.height() / 2, highlight.height() / 2);
}

MicChip::MicChip(AudioService& audio, StatusChip& chip) : QObject(&chip), audio_(audio), chip_(chip) {
    connect(&audio_, &AudioService::selectedInputChanged, this, &MicChip::refresh);
    // A level change touches only the icon's fill.
    connect(&audio_, &AudioService::audioLevelChanged, this, [this] {
        if (audio_.selectedInput()) chip_.setMicLevel(audio_.audioLevel());
    });
    refresh();
}

void MicChip::refresh() {
    const bool on = audio_.selectedInput().has_value();
    chip_.setSymbol(on ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill"));
    chip_.setLabel(QString::fromStdString(microphoneLabel(audio_.selectedInput())));
    chip_.setActive(on);
    chip_.setMicLevel(on ? std::optional<float>(audio_.audioLevel()) : std::nullopt);
}

}  // namespace zelvo

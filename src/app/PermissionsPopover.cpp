#include "app/PermissionsPopover.h"

#include "accounts/AnalyticsService.h"
#include "accounts/views/SignInTheme.h"
#include "app/PermissionRow.h"
#include "app/PrivacySettings.h"
#include "ui/Theme.h"
#include "platform/core/TimerSource.h"
#include "platform/image/SymbolGlyphs.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr std::chrono::milliseconds kPollInterval{1500};
constexpr std::chrono::milliseconds kSettingsDelay{500};

}  // namespace

PermissionsPopover::PermissionsPopover(PermissionServices services,
                                       std::function<ScreenPermissionFlags()> flags, QWidget* parent)
    : QWidget(parent, Qt::Popup), services_(services), flags_(std::move(flags)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* shield = new QLabel(this);
    shield->setPixmap(symbolPixmap("lock.shield.fill", 14, Theme::brandPrimary(), devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("Permissions"), this);
    title->setFont(signin::systemFont(14, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    header->addWidget(shield);
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(4);
    auto* explanation = new QLabel(
        QStringLiteral("Zelvo") + QStringLiteral(" needs Screen Recording to capture your display, a window, "
                                                 "or a selected area. Without it, recordings come up blank."),
        this);
    explanation->setWordWrap(true);
    explanation->setFont(signin::systemFont(11));
    explanation->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.55);"));
    column->addWidget(explanation);
    column->addSpacing(12);
    auto* list = new QVBoxLayout;
    list->setSpacing(2);
    rows_ = {
        new PermissionRow(
            "rectangle.inset.filled.and.person.filled", "Screen Recording",
            "Capture your screen and system audio", [this] { requestScreenRecording(); }, this),
        new PermissionRow(
            "camera.fill", "Camera", "Record your face via webcam", [this] { requestCamera(); }, this),
        new PermissionRow(
            "mic.fill", "Microphone", "Record your voice and narration", [this] { requestMicrophone(); },
            this),
    };
    for (PermissionRow* row : rows_) list->addWidget(row);
    column->addLayout(list);
    column->addSpacing(10);
    warning_ = new QLabel(this);
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    warning_->setFont(signin::captionFont());
    column->addWidget(warning_);
    render();
}

PermissionsPopover::~PermissionsPopover() = default;

void PermissionsPopover::popUp(QWidget* anchor) {
    adjustSize();
    if (anchor != nullptr) {
        const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        QPoint origin(bounds.center().x() - width() / 2, bounds.top() - height());
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
            if (origin.y() < area.top()) origin.setY(bounds.bottom());
        }
        move(origin);
    }
    show();
}

void PermissionsPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPermissions();
    pollTimer_ =
        services_.timers.start(kPollInterval, TimerRepeat::repeating, [this] { refreshPermissions(); });
}

void PermissionsPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pollTimer_.reset();
    // Closing resets the request, and with it the quit-and-reopen hint.
    screenRecordingRequested_ = false;
}

void PermissionsPopover::refreshPermissions() {
    screenRecordingGranted_ = flags_ ? flags_().hasScreenRecordingPermission : false;
    services_.probes.probeDevices(this, [this](CapturePermission camera, CapturePermission microphone) {
        cameraGranted_ = camera == CapturePermission::Authorized;
        microphoneGranted_ = microphone == CapturePermission::Authorized;
        render();
    });
    render();
}

void PermissionsPopover::requestScreenRecording() {
    services_.analytics.track(AnalyticsEvent::permissionRequested,
                              {{"permission", std::string("screen_recording")}});
    screenRecordingRequested_ = true;
    render();
    services_.probes.screenPreflight(this, [this](bool granted) {
        if (granted) {
            services_.settings.open(PrivacyPage::screenCapture);
            return;
        }
        settingsDelay_ = services_.timers.start(kSettingsDelay, TimerRepeat::once,
                                                [this] { services_.settings.open(PrivacyPage::screenCapture); });
    });
}

void PermissionsPopover::requestCamera() { requestDevice(true); }
void PermissionsPopover::requestMicrophone() { requestDevice(false); }

void PermissionsPopover::requestDevice(bool camera) {
    services_.analytics.track(AnalyticsEvent::permissionRequested,
                              {{"permission", std::string(camera ? "camera" : "microphone")}});
    services_.probes.probeDevices(this, [this, camera](CapturePermission cameraStatus,
                                                       CapturePermission microphoneStatus) {
        const CapturePermission status = camera ? cameraStatus : microphoneStatus;
        if (status == CapturePermission::NotDetermined) {
            refreshPermissions();
        } else if (status != CapturePermission::Authorized) {
            services_.settings.open(camera ? PrivacyPage::camera : PrivacyPage::microphone);
        }
    });
}

void PermissionsPopover::render() {
    rows_[0]->setGranted(screenRecordingGranted_);
    rows_[1]->setGranted(cameraGranted_);
    rows_[2]->setGranted(microphoneGranted_);
    const bool stale = flags_ ? flags_().screenPermissionStale : false;
    if (stale) {
        warning_->setText(popoverStaleWarning());
        warning_->setStyleSheet(QStringLiteral("color: rgb(255, 149, 0); margin-top: 10px;"));
        warning_->setVisible(true);
    } else if (screenRecordingRequested_ && !screenRecordingGranted_) {
        warning_->setText(
            QStringLiteral("Screen Recording may require you to quit and reopen ") + QStringLiteral("Zelvo") +
            QStringLiteral(" after the display becomes available; X11 asks for no permission."));
        QColor hint = Theme::brandPrimary();
        hint.setAlphaF(0.85);
        warning_->setStyleSheet(
            QStringLiteral("color: %1; margin-top: 10px;").arg(hint.name(QColor::HexArgb)));
        warning_->setVisible(true);
    } else {
        warning_->clear();
        warning_->setVisible(false);
    }
}

void PermissionsPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor panel = Theme::surfacePrimary();
    panel.setAlphaF(0.97);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.setBrush(panel);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace zelvo

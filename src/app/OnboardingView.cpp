#include "app/OnboardingView.h"

#include "accounts/AnalyticsService.h"
#include "accounts/views/SignInTheme.h"
#include "app/CardFrame.h"
#include "app/PermissionProbes.h"
#include "app/PermissionRow.h"
#include "app/PrivacySettings.h"
#include "ui/Theme.h"
#include "platform/core/Log.h"
#include "platform/core/TimerSource.h"
#include "platform/core/UserDefaults.h"

#include <QtGui/QIcon>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr std::chrono::milliseconds kPollInterval{1500};
constexpr std::chrono::milliseconds kSettingsDelay{500};

void trackPermission(AnalyticsService& analytics, AnalyticsEvent event, const char* permission) {
    analytics.track(event, {{"permission", std::string(permission)}});
}

}  // namespace

QString onboardingStaleWarning() {
    return QStringLiteral(
               "Screen Recording worked before, but the display no longer lists its screens. X11 asks "
               "for no permission; check that the display is still connected, restart ") +
           QStringLiteral("Zelvo") +
           QStringLiteral(" if the session was restarted, then tap the toggle above.");
}

QString popoverStaleWarning() {
    return QStringLiteral(
               "Screen Recording worked before, but the display no longer lists its screens. X11 asks "
               "for no permission; check that the display is still connected, restart ") +
           QStringLiteral("Zelvo") + QStringLiteral(" if the session was restarted, then toggle it back on.");
}

OnboardingView::OnboardingView(PermissionServices services, UserDefaults& defaults, AppVersion version,
                               std::function<void()> complete, QWidget* parent)
    : QWidget(parent), services_(services), defaults_(defaults), complete_(std::move(complete)) {
    setFixedSize(kWindowSize);
    auto* card = new CardFrame(kCardSize, this);
    card->move(0, 0);
    auto* column = new QVBoxLayout(card->content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(36);
    const QIcon appIcon = QIcon::fromTheme(QStringLiteral("zelvo"));
    if (!appIcon.isNull()) {
        auto* icon = new QLabel(card->content());
        icon->setPixmap(appIcon.pixmap(64, 64));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    column->addSpacing(14);
    auto* name = new QLabel(QStringLiteral("Zelvo"), card->content());
    name->setFont(signin::systemFont(22, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto* lead =
        new QLabel(QStringLiteral("You'll need to turn on a few permissions to make sure it all works."),
                   card->content());
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignHCenter);
    // A wrapped label placed by alignment gets the height of its one-line hint unless its width is
    // known, and its second line is cut off.
    lead->setFixedWidth(400);
    lead->setFont(signin::subheadlineFont());
    lead->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.55);"));
    column->addWidget(lead, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(32, 0, 32, 0);
    list->setSpacing(2);
    rows_ = {
        new PermissionRow(
            "rectangle.inset.filled.and.person.filled", "Screen Recording",
            "Capture your screen and system audio", [this] { requestScreenRecording(); }, card->content()),
        new PermissionRow(
            "rectangle.dashed.and.arrow.up.forward", "Direct Access", "Record specific windows and areas",
            [this] { requestScreenBypass(); }, card->content()),
        new PermissionRow(
            "camera.fill", "Camera", "Record your face via webcam", [this] { requestCamera(); },
            card->content()),
        new PermissionRow(
            "mic.fill", "Microphone", "Record your voice and narration", [this] { requestMicrophone(); },
            card->content()),
    };
    for (PermissionRow* row : rows_) list->addWidget(row);
    column->addLayout(list);
    column->addSpacing(36);

    auto* finishRow = new QHBoxLayout;
    finishRow->setContentsMargins(32, 0, 32, 0);
    finish_ = new CardButton(QString(), card->content());
    finishRow->addWidget(finish_);
    column->addLayout(finishRow);
    connect(finish_, &CardButton::clicked, this, &OnboardingView::completeOnboarding);

    warning_ = new QLabel(card->content());
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    warning_->setAlignment(Qt::AlignHCenter);
    warning_->setMaximumWidth(360);
    warning_->setFont(signin::captionFont());
    column->addSpacing(6);
    column->addWidget(warning_, 0, Qt::AlignHCenter);
    missingHint_ =
        new QLabel(QStringLiteral("You can enable missing permissions later from the Permissions panel."),
                   card->content());
    missingHint_->setFont(signin::captionFont());
    missingHint_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.55);"));
    column->addSpacing(8);
    column->addWidget(missingHint_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* versionLine = new QLabel(version.line(), card->content());
    versionLine->setTextFormat(Qt::PlainText);
    versionLine->setFont(signin::systemFont(11));
    versionLine->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.27);"));
    column->addWidget(versionLine, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    render();
}

OnboardingView::~OnboardingView() = default;

bool OnboardingView::allGranted() const {
    return screenRecordingGranted_ && screenBypassGranted_ && cameraGranted_ && microphoneGranted_;
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pollTimer_) return;
    services_.analytics.track(AnalyticsEvent::onboardingStarted);
    refreshPermissions();
    pollTimer_ =
        services_.timers.start(kPollInterval, TimerRepeat::repeating, [this] { refreshPermissions(); });
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pollTimer_.reset();
}

void OnboardingView::refreshPermissions() {
    const bool hadCamera = cameraGranted_;
    const bool hadMicrophone = microphoneGranted_;
    const bool hadScreen = screenRecordingGranted_;
    services_.probes.probeScreen(this, [this](ScreenProbe probe) {
        if (probe.displays && *probe.displays > 0) {
            if (!screenRecordingGranted_) {
                screenRecordingGranted_ = true;
                screenPermissionStale_ = false;
                trackPermission(services_.analytics, AnalyticsEvent::permissionGranted, "screen_recording");
            }
        } else if (probe.preflightGranted) {
            if (!screenPermissionStale_) services_.analytics.track(AnalyticsEvent::permissionStaleDetected);
            screenPermissionStale_ = true;
            screenRecordingGranted_ = false;
        }
        render();
    });
    // The screen row's value before this probe answers.
    if (hadScreen) screenBypassGranted_ = true;
    services_.probes.probeDevices(this, [this, hadCamera, hadMicrophone](CapturePermission camera,
                                                                         CapturePermission microphone) {
        cameraGranted_ = camera == CapturePermission::Authorized;
        microphoneGranted_ = microphone == CapturePermission::Authorized;
        if (!hadCamera && cameraGranted_)
            trackPermission(services_.analytics, AnalyticsEvent::permissionGranted, "camera");
        if (!hadMicrophone && microphoneGranted_)
            trackPermission(services_.analytics, AnalyticsEvent::permissionGranted, "microphone");
        render();
    });
    render();
}

void OnboardingView::requestScreenRecording() {
    trackPermission(services_.analytics, AnalyticsEvent::permissionRequested, "screen_recording");
    screenRecordingRequested_ = true;
    render();
    services_.probes.screenPreflight(this, [this](bool granted) {
        if (granted) return;
        // Nothing on X11 asks the user; the desktop's page opens where it has one.
        settingsDelay_ = services_.timers.start(kSettingsDelay, TimerRepeat::once,
                                                [this] { services_.settings.open(PrivacyPage::screenCapture); });
    });
}

void OnboardingView::requestScreenBypass() {
    trackPermission(services_.analytics, AnalyticsEvent::permissionRequested, "screen_bypass");
    services_.probes.probeDirectAccess(this, [this](PermissionProbes::DirectAccess outcome, QString error) {
        switch (outcome) {
            case PermissionProbes::DirectAccess::granted:
                screenBypassGranted_ = true;
                trackPermission(services_.analytics, AnalyticsEvent::permissionGranted, "screen_bypass");
                render();
                break;
            case PermissionProbes::DirectAccess::noDisplay:
                break;
            case PermissionProbes::DirectAccess::failed:
                log("[Onboarding] Screen bypass permission error: ", error.toStdString());
                refreshPermissions();
                break;
        }
    });
}

void OnboardingView::requestCamera() { requestDevice(true); }
void OnboardingView::requestMicrophone() { requestDevice(false); }

void OnboardingView::requestDevice(bool camera) {
    trackPermission(services_.analytics, AnalyticsEvent::permissionRequested,
                    camera ? "camera" : "microphone");
    services_.probes.probeDevices(this, [this, camera](CapturePermission cameraStatus,
                                                       CapturePermission microphoneStatus) {
        switch (camera ? cameraStatus : microphoneStatus) {
            case CapturePermission::NotDetermined:
                // Linux asks nobody: trying the device again is the whole request.
                refreshPermissions();
                break;
            case CapturePermission::Restricted:
            case CapturePermission::Denied:
                services_.settings.open(camera ? PrivacyPage::camera : PrivacyPage::microphone);
                break;
            case CapturePermission::Authorized:
                break;
        }
    });
}

void OnboardingView::completeOnboarding() {
    services_.analytics.track(
        allGranted() ? AnalyticsEvent::onboardingCompleted : AnalyticsEvent::onboardingSkipped,
        {{"screen_recording", screenRecordingGranted_},
         {"camera", cameraGranted_},
         {"microphone", microphoneGranted_},
         {"accessibility", false}});
    defaults_.setBool(kCompletedKey, true);
    if (complete_) complete_();
}

void OnboardingView::render() {
    rows_[0]->setGranted(screenRecordingGranted_);
    rows_[1]->setGranted(screenBypassGranted_);
    rows_[2]->setGranted(cameraGranted_);
    rows_[3]->setGranted(microphoneGranted_);
    const bool all = allGranted();
    finish_->setText(all ? QStringLiteral("Get Started") : QStringLiteral("Continue Anyway"));
    finish_->setStyle(all ? CardButton::Style::filled : CardButton::Style::outlined);
    if (screenPermissionStale_) {
        warning_->setText(onboardingStaleWarning());
        warning_->setStyleSheet(QStringLiteral("color: rgb(255, 149, 0);"));
        warning_->setVisible(true);
    } else if (screenRecordingRequested_ && !screenRecordingGranted_) {
        warning_->setText(
            QStringLiteral("Screen Recording may require you to quit and reopen the app after "
                           "the display becomes available; X11 asks for no permission."));
        QColor hint = Theme::brandPrimary();
        hint.setAlphaF(0.8);
        warning_->setStyleSheet(QStringLiteral("color: %1;").arg(hint.name(QColor::HexArgb)));
        warning_->setVisible(true);
    } else {
        warning_->clear();
        warning_->setVisible(false);
    }
    missingHint_->setVisible(!all);
}

}  // namespace zelvo

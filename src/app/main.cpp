#include "app/AccountServices.h"
#include "app/AppVersion.h"
#include "app/DesktopRecording.h"
#include "app/LaunchWarning.h"
#include "app/OpenRequest.h"
#include "app/PermissionProbes.h"
#include "app/ProgramSpeech.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/ZelvoApplication.h"
#include "editor/canvas/CanvasView.h"
#include "editor/timeline/TimelineView.h"
#include "overlays/RecordingOverlaySet.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/DesktopSession.h"
#include "platform/capture/VideoCaptureV4L2.h"
#include "platform/cloud/SecretStoreLibsecret.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/TimerSource.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "ui/ApplicationLook.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QSysInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <optional>

namespace {

// Shown while a busy running copy keeps a launch waiting. Closing it ends the launch; a request
// already sent is still taken up once the running copy is free.
class BusyNotice final : public QLabel {
public:
    std::function<void()> closed;

    BusyNotice() : QLabel(QObject::tr("Zelvo is busy. It opens what you asked for as soon as it is free.")) {
        setWindowTitle(QStringLiteral("Zelvo"));
        setMargin(24);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        QLabel::closeEvent(event);
        if (closed) closed();
    }
};

// Hands the launch to a running copy, or makes it the running one. False: this launch ends here.
bool launchGoesOn(zelvo::SingleInstance& instance, const QList<QUrl>& urls) {
    using zelvo::SingleInstance;
    std::optional<SingleInstance::Claim> outcome;
    QEventLoop loop;
    BusyNotice notice;
    QObject::connect(&instance, &SingleInstance::claimed, &loop, [&](SingleInstance::Claim claim) {
        outcome = claim;
        loop.quit();
    });
    QObject::connect(&instance, &SingleInstance::busy, &notice, &QWidget::show);
    notice.closed = [&] {
        if (outcome) return;
        outcome = SingleInstance::Claim::handedOver;
        loop.quit();
    };
    instance.claim(urls);
    if (!outcome) loop.exec();
    notice.closed = nullptr;
    if (*outcome == SingleInstance::Claim::unguarded)
        zelvo::log("[App] Running without the single-instance socket");
    if (*outcome == SingleInstance::Claim::tooLarge) {
        zelvo::launchWarning(QObject::tr("Zelvo is already running and cannot take this many files at once. "
                                         "Open them in smaller groups."))
            ->exec();
        return false;
    }
    return *outcome != SingleInstance::Claim::handedOver;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zelvo;
    tuneProcessMemory();
    // In a Wayland session our windows stay on XWayland, where the pointer, key and window code
    // works; only the screen's pixels come from the desktop portal.
    if (detectDesktopSession() == DesktopSession::Wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // The icons are compiled into the shell's static library.
    Q_INIT_RESOURCE(zelvo);
    QApplication::setApplicationName(QStringLiteral("Zelvo"));
    QApplication::setOrganizationName(QStringLiteral("Zelvo"));
    QApplication::setApplicationVersion(AppVersion::current().shortVersion);
    QApplication::setDesktopFileName(QStringLiteral("zelvo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelvo/AppIcon.svg")));
    applyApplicationLook();

    const QList<QUrl> urls = urlsFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<QString> socket = SingleInstance::standardSocketPath()) {
        instance = std::make_unique<SingleInstance>(*socket, QtTimerSource::shared());
        if (!launchGoesOn(*instance, urls)) return 0;
    }

    UserDefaults& defaults = UserDefaults::standard();
    const PrivateFolders& folders = PrivateFolders::standard();
    SecretStoreLibsecret secrets;
    AccountServices accounts(AccountServicesSetup{CloudSettings::fromEnvironment(),
                                                  defaults,
                                                  secrets,
                                                  HostClock::shared(),
                                                  QtTimerSource::shared(),
                                                  AppVersion::current().shortVersion.toStdString(),
                                                  QSysInfo::prettyProductName().toStdString(),
                                                  {},
                                                  nullptr});
    // The on-screen panels of a recording: the coordinator and the application state point at them,
    // so they are made first and go last.
    overlays::RecordingOverlayOptions overlayOptions;
    overlayOptions.drawing.onStrokeCompleted = [&accounts] {
        accounts.analytics.track(AnalyticsEvent::drawingStrokeCompleted);
    };
    overlays::RecordingOverlaySet recordingOverlays(defaults, std::move(overlayOptions));
    PermissionProbes probes(makeDesktopScreenCapture(defaults, nullptr), makeVideoCaptureV4L2(), makeAudioCapturePulse());
    // One set of speech engines hears the recordings live and the editor's transcriptions.
    const std::shared_ptr<const SpeechModels> speechModels = installedSpeechModels();
    std::unique_ptr<DesktopRecordingCoordinator> recording =
        makeDesktopRecordingCoordinator(defaults, folders, makeProgramLiveTranscriber(speechModels), &recordingOverlays);
    DesktopRecordingCoordinator& coordinator = *recording;
    ApplicationSetup setup{defaults,
                           accounts,
                           probes,
                           PrivacySettings::fromEnvironment(),
                           QtTimerSource::shared(),
                           std::move(recording),
                           {},
                           {},
                           std::nullopt};
    setup.speechModels = speechModels;
    setup.folders = &folders;
    attachDesktopRecording(setup, coordinator, &recordingOverlays);
    SystemSounds* clickSounds = nullptr;  // the application's, once it exists
    setup.editorParts.canvas = [&clickSounds](EditorState& editor, QWidget* parent) -> QWidget* {
        return new editor::CanvasView(editor, editor::CanvasDeps{clickSounds}, parent);
    };
    setup.editorParts.timeline = [](EditorState& editor, QWidget* parent) -> QWidget* {
        return new editor::TimelineView(editor, parent);
    };
    ZelvoApplication zelvo(std::move(setup));
    clickSounds = &zelvo.sounds();
    // Termination signals and the end of the desktop session quit as the system asks: a running
    // take is stopped and kept before the program ends.
    std::unique_ptr<QuitSignals> quitSignals;
    try {
        quitSignals = std::make_unique<QuitSignals>(std::vector<int>{SIGTERM, SIGINT});
        QObject::connect(quitSignals.get(), &QuitSignals::received, &zelvo,
                         [&zelvo](int) { zelvo.requestQuit(QuitOrigin::system); });
    } catch (const std::exception& error) {
        log("[App] Termination signals end the program at once: ", error.what());
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &zelvo, [&zelvo](QSessionManager& manager) {
        // A take still being finished calls the logout off; the program quits by itself once the
        // take is safe, and the next logout goes through.
        if (zelvo.endSession() && manager.allowsInteraction()) manager.cancel();
    });
    if (instance) {
        QObject::connect(instance.get(), &SingleInstance::urlsReceived, &zelvo,
                         [&zelvo](const QList<QUrl>& more) {
                             zelvo.showMainWindow();
                             zelvo.openUrls(more);
                         });
    }
    zelvo.start();
    zelvo.openUrls(urls);
    const int status = QApplication::exec();
    recordingOverlays.hideAll();
    // Settings reach the file on the store's thread: all of them, before the program ends.
    defaults.flush();
    return status;
}

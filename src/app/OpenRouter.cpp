#include "app/OpenRouter.h"

#include "app/AccountServices.h"
#include "app/OpenRequest.h"
#include "app/QuitFlow.h"
#include "app/RootRouting.h"
#include "app/UnsavedChanges.h"
#include "platform/core/Error.h"
#include "state/AppState.h"
#include "state/ProjectService.h"

#include <QtCore/QPointer>

#include <utility>

namespace zelvo {

OpenRouter::OpenRouter(AppState& state, AccountServices& accounts, QuitFlow& quit, UnsavedChanges& unsaved,
                       const PrivateFolders& folders, QObject* parent)
    : QObject(parent), state_(state), accounts_(accounts), quit_(quit), unsaved_(unsaved), folders_(folders) {}

void OpenRouter::openUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) handleOpenUrl(url);
}

void OpenRouter::handleOpenUrl(const QUrl& url) {
    const OpenRequest request =
        routeOpenUrl(url, [this](const QUrl& candidate) { return accounts_.account.signInLink(candidate); });
    switch (request.route) {
        case OpenRoute::appleCallback:
            accounts_.auth.handleAppleSignInCallback(url);
            break;
        case OpenRoute::emailSignInLink:
            completeEmailLink(request.link);
            break;
        case OpenRoute::project:
        case OpenRoute::stylePreset:
            openProjectFile(url);
            break;
        case OpenRoute::ignored:
            break;
    }
}

QCoro::Task<void> OpenRouter::completeEmailLink(std::string link) {
    const QPointer<OpenRouter> self(this);
    const std::optional<QString> failure =
        co_await accounts_.account.completeEmailLinkSignIn(std::move(link), state_);
    if (self && failure) state_.setErrorMessage(failure->toStdString());
}

void OpenRouter::openProjectFile(const QUrl& url) {
    const OpenRoute route = documentRoute(url);
    if (route == OpenRoute::ignored || !url.isLocalFile()) return;
    // A document never replaces the editor under a running take: it waits until the take is over.
    if (isCapturing(state_.phase())) {
        pendingDocuments_.push_back(url);
        return;
    }
    const std::string path = url.toLocalFile().toStdString();
    if (route == OpenRoute::stylePreset) {
        state_.importStylePreset(std::filesystem::path(path));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, path] { loadProject(path); }, Qt::QueuedConnection);
}

void OpenRouter::openPendingDocuments() {
    if (pendingDocuments_.isEmpty() || isCapturing(state_.phase())) return;
    const QList<QUrl> documents = std::exchange(pendingDocuments_, {});
    for (const QUrl& url : documents) openProjectFile(url);
}

void OpenRouter::loadProject(const std::string& path) {
    if (isCapturing(state_.phase())) {
        pendingDocuments_.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        return;
    }
    quit_.askBeforeReplacingProject([this, path] { replaceWithProject(path); });
}

QCoro::Task<void> OpenRouter::replaceWithProject(std::string path) {
    const QPointer<OpenRouter> self(this);
    LoadedProject loaded;
    std::optional<std::string> failure;
    try {
        QCoro::Task<LoadedProject> loading =
            ProjectService::loadInBackground(path, state_.editorPreferences(), state_.editorServices(), &folders_);
        loaded = co_await std::move(loading);
    } catch (const std::exception& error) {
        failure = "Failed to open project: " + userFacingText(error, error.what());
    }
    if (!self) co_return;
    if (failure) {
        state_.setErrorMessage(*failure);
        co_return;
    }
    EditorState& editor = *loaded.editorState;
    state_.setEditorState(std::move(loaded.editorState));
    editor.playback().buildAudioPlayers();
    state_.setCurrentProjectURL(path);
    state_.setMediaNotices(std::move(loaded.media));
    const std::optional<VideoResolution> size =
        loaded.exportResolution ? loaded.exportResolution : editor.originalRecordingResolution();
    if (size) {
        ExportSettings settings = state_.exportSettings();
        settings.resolution = *size;
        settings.preset = ExportPreset::custom;
        state_.setExportSettings(settings);
    }
    unsaved_.markSaved();
    state_.setPhase(AppPhase::editing());
}

}  // namespace zelvo

#pragma once
// Where URLs and documents from the command line, a later launch or the desktop go: the sign-in
// callbacks to the accounts, projects and style presets to the editor. A document that arrives
// during a countdown or a take waits until it is over. Thread: main thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <string>

namespace zelvo {

class AccountServices;
class AppState;
class PrivateFolders;
class QuitFlow;
class UnsavedChanges;

class OpenRouter final : public QObject {
    Q_OBJECT
public:
    OpenRouter(AppState& state, AccountServices& accounts, QuitFlow& quit, UnsavedChanges& unsaved,
               const PrivateFolders& folders, QObject* parent = nullptr);

    void openUrls(const QList<QUrl>& urls);
    void handleOpenUrl(const QUrl& url);
    void openProjectFile(const QUrl& url);
    // Opens what waited for a take to end; called at each phase change.
    void openPendingDocuments();

private:
    QCoro::Task<void> completeEmailLink(std::string link);
    // Opens the package at `path` in the editor once the open project may be replaced.
    void loadProject(const std::string& path);
    // Read off the main thread; the editor state is made back on it.
    QCoro::Task<void> replaceWithProject(std::string path);

    AppState& state_;
    AccountServices& accounts_;
    QuitFlow& quit_;
    UnsavedChanges& unsaved_;
    const PrivateFolders& folders_;
    QList<QUrl> pendingDocuments_;
};

}  // namespace zelvo

#pragma once
// The one path by which the program ends, and the unsaved-changes question it shares with opening
// another project. Thread: main thread.

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace zelvo {

class AppState;
class FilePanels;
class UnsavedChanges;

enum class QuitQuestion { exportInProgress, recordingInProgress, unsavedChanges };
// `saveAndQuit` answers only the unsaved-changes question: the project is saved, then the program ends.
// The same question is asked before another project takes the open one's place: `quit` then goes on
// without saving, `saveAndQuit` saves first and `keepRunning` leaves the open project as it is.
enum class QuitAnswer { keepRunning, quit, saveAndQuit };
// Who asks the program to end: the user (menu, tray, forced-update screen) is asked about a running
// export or take; the system (a termination signal, the end of the session) is not, since nobody may
// be there to answer: the take is stopped and kept, an export is cancelled.
enum class QuitOrigin { user, system };

class QuitFlow final : public QObject {
    Q_OBJECT
public:
    // `finish` takes away what the program shows and ends the event loop.
    QuitFlow(AppState& state, UnsavedChanges& unsaved, FilePanels& panels,
             std::function<QuitAnswer(QuitQuestion)> ask, std::function<void()> finish,
             QObject* parent = nullptr);

    // Every way of quitting ends here. A running take is stopped and kept first and the program
    // ends once the stop is over; the user is asked before that and before cancelling an export.
    void requestQuit(QuitOrigin origin = QuitOrigin::user);
    // Quits as the system asks; true while a take is still being finished, so that it should wait.
    bool endSession();
    // Ends the program once the take that a quit stopped is over; called at each phase change.
    void phaseChanged();

    bool hasUnsavedChanges() const;
    // Runs `replace` at once, or after asking about unsaved changes (and saving, when asked to).
    void askBeforeReplacingProject(std::function<void()> replace);

private:
    // Saves the project, with the save panel when it has no location yet, then runs `next` if
    // nothing is left unsaved; a failed or cancelled save runs nothing.
    QCoro::Task<void> saveThen(std::function<void()> next);
    void finishQuit();

    AppState& state_;
    UnsavedChanges& unsaved_;
    FilePanels& panels_;
    std::function<QuitAnswer(QuitQuestion)> ask_;
    std::function<void()> finish_;
    bool quitAfterStop_ = false;
    bool quitting_ = false;
    bool systemQuitRequested_ = false;
};

}  // namespace zelvo

#pragma once
// The editor's top row: "New Recording", undo and redo, "Delete Project", two areas that move the
// window around the first layer's name, and the export control (the export button, or the progress
// bar while a background export runs, and the notice of the export that finished). Both project buttons ask "Close Project" first. Main thread.

#include "editor/shell/EditorShellServices.h"

#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

namespace zelvo {

class AppState;
class ExportButton;
class ExportProgressBar;

// Undo and redo of the editor as the bar and the Edit menu run them: nothing (and no event) when
// there is nothing to undo or redo.
bool undoInEditor(AppState& app);
bool redoInEditor(AppState& app);

class TopBar final : public QWidget {
    Q_OBJECT
public:
    // The room between redo and "Delete Project".
    static constexpr int kDeleteGap = 24;

    TopBar(AppState& app, const EditorShellServices& services, QWidget* parent = nullptr);
    ~TopBar() override;

    QToolButton* newRecordingButton() const { return newRecording_; }
    QToolButton* undoButton() const { return undo_; }
    QToolButton* redoButton() const { return redo_; }
    QToolButton* deleteProjectButton() const { return delete_; }
    QLabel* layerName() const { return name_; }
    ExportButton* exportButton() const { return exportButton_; }
    ExportProgressBar* progressBar() const { return progress_; }
    // "Export Complete" with the file's name and "Show in Folder", after an export finished.
    QWidget* finishedNotice() const { return finished_; }
    QLabel* finishedText() const { return finishedText_; }
    QToolButton* showInFolderButton() const { return showInFolder_; }

    // Rebinds to the application state's current editor state.
    void bindEditor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void askToCloseProject();
    void updateUndo();
    void updateName();
    void updateExportControl();
    void updateFinishedNotice();

    AppState& app_;
    EditorShellServices services_;
    QToolButton* newRecording_;
    QToolButton* undo_;
    QToolButton* redo_;
    QToolButton* delete_;
    QLabel* name_;
    ExportButton* exportButton_;
    ExportProgressBar* progress_;
    QWidget* finished_;
    QLabel* finishedText_;
    QToolButton* showInFolder_;
    std::vector<QMetaObject::Connection> editorConnections_;
};

}  // namespace zelvo

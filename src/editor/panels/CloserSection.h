#pragma once
// The closing clip's editor under the brand panel's "Closer" switch: the clip's first frame, its
// file name and "Choose Video...". A chosen movie is copied into the program's data folder and
// checked on a worker before the closer takes its path in one assignment (one undo step); a movie
// that cannot be used is reported in the program's words and changes nothing. Main thread.

#include "editor/kit/PanelRegistry.h"

#include <QtWidgets/QWidget>

#include <filesystem>
#include <optional>

class QLabel;
class QPushButton;

namespace zelvo {

class EditorState;
class PanelBindings;

class CloserSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kThumbnailSize{48, 36};

    CloserSection(EditorState& editor, const PanelServices& services, QWidget* parent = nullptr);

    QPushButton* chooseButton() const { return choose_; }
    QString fileName() const;
    // The name as the line shows it, shortened to fit.
    QString shownFileName() const;
    bool hasThumbnail() const;
    // Why the last chosen movie was refused; empty when it was not.
    QString problem() const;

private:
    void refresh();
    void loadThumbnail(const std::filesystem::path& movie);

    EditorState& editor_;
    PanelServices services_;
    PanelBindings* bindings_;
    QWidget* thumbnail_;
    QLabel* name_;
    QPushButton* choose_;
    QLabel* problem_;
    std::optional<std::filesystem::path> shown_;
};

}  // namespace zelvo

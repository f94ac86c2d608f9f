#pragma once
// Whether the open project holds work that is not in its package: a recording never saved, or an
// edit of the document since the project was opened or last saved (each gives it its location).
// Selection, playback and panel choices are not edits. Main thread.

#include <QtCore/QObject>

#include <vector>

namespace zelvo {

class AppState;

class UnsavedChanges final : public QObject {
    Q_OBJECT
public:
    explicit UnsavedChanges(AppState& app, QObject* parent = nullptr);

    bool hasUnsavedChanges() const;
    // The project now matches its package (it was just opened or saved).
    void markSaved();

signals:
    // `hasUnsavedChanges` may have changed.
    void changed();

private:
    void bindEditor();
    void setEdited(bool edited);

    AppState& app_;
    bool edited_ = false;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace zelvo

#pragma once
// The Touch panel's list of gestures: a list view over a model of rows (the kind's symbol, the
// gesture's label and timing line, a trash button), earliest start first, the selected row tinted.
// Only the rows in sight are painted, so thousands of gestures cost no more widgets than ten; the
// list is as tall as its rows and the panel around it scrolls, never the list. A press on a row
// asks to select its gesture, a press on its trash to delete it. Main thread.

#include "model/TouchGesture.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>

#include <optional>
#include <vector>

namespace zelvo::touch {

class TouchGestureListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole + 1, timingRole, selectedRole };

    struct Row {
        Uuid id;
        TouchGestureKind kind;
        QString label;
        QString timing;
        // What the texts are made from, so that an unchanged gesture's row keeps them.
        TouchDirection direction;
        int fingerCount;
        double startTime;
        double duration;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    // The rows of `gestures` by start time; rows that kept their place change in place.
    void show(const std::vector<TouchGesture>& gestures, const std::optional<Uuid>& selected);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Row& row(int index) const { return rows_[std::size_t(index)]; }
    std::optional<int> rowOf(const Uuid& id) const;
    std::optional<int> selectedRow() const;

private:
    std::vector<Row> rows_;
    std::optional<Uuid> selected_;
};

class TouchGestureListView final : public QListView {
    Q_OBJECT
public:
    static constexpr int kTrashWidth = 24;  // the trash's hit area at the row's trailing edge

    explicit TouchGestureListView(QWidget* parent = nullptr);
    TouchGestureListModel* gestures() const { return model_; }
    // Shows the rows, fits the height to them and has the panel keep a newly selected row in sight.
    void show(const std::vector<TouchGesture>& gestures, const std::optional<Uuid>& selected);
    int rowHeight() const;
    // Where a row's trash button lies, in the viewport.
    QRect trashRect(int row) const;
    std::optional<int> hoveredTrash() const { return hoveredTrash_; }

signals:
    void selectRequested(const zelvo::Uuid& id);
    void deleteRequested(const zelvo::Uuid& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHoveredTrash(std::optional<int> row);

    TouchGestureListModel* model_;
    std::optional<int> hoveredTrash_;
};

}  // namespace zelvo::touch

#pragma once
// The Layouts panel's "Canvas Size": a menu face showing the export size, whose menu offers the
// canvas presets and "Custom…", and the row for typing a size. The size lives in the application's
// export settings; nothing here takes an undo step. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLineEdit;
class QMenu;
class QPushButton;

namespace zelvo {

class AppState;
class EditorState;

// The menu's face: the size symbol, "W × H" in monospaced digits, the up-down chevron.
class CanvasSizeFace final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CanvasSizeFace(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CanvasSizeSection final : public QWidget {
    Q_OBJECT
public:
    CanvasSizeSection(EditorState& editor, QWidget* parent = nullptr);

    CanvasSizeFace* face() const { return face_; }
    // The menu while it is open (built afresh at each opening).
    QMenu* menu() const;
    QWidget* customRow() const { return customRow_; }
    QLineEdit* widthField() const { return width_; }
    QLineEdit* heightField() const { return height_; }
    QPushButton* applyButton() const { return apply_; }

private:
    void openMenu();
    void openCustomRow();
    void applyCustom();
    void refresh();

    EditorState& editor_;
    CanvasSizeFace* face_;
    QPointer<QMenu> menu_;
    QWidget* customRow_;
    QLineEdit* width_;
    QLineEdit* height_;
    QPushButton* apply_;
};

}  // namespace zelvo

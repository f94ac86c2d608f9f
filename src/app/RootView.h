#pragma once
// The main window's content: the forced-update screen, black while the stored sign-in is restored,
// the sign-in screen, onboarding, or the view of the current phase, chosen afresh on every change
// of the application state; the toast capsule and the modal "Error" alert for the rest of the
// program; the notice of an opened project's missing media, with its "Locate" button; and the
// window style each screen asks for. Thread: main thread.

#include "app/RootRouting.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zelvo {
namespace kit {
class MediaChooser;
}

class AppState;
class TimerHandle;
class TimerSource;

// Makes the widget of a screen (the editor's export sheet comes separately).
struct RootScreenFactory {
    std::function<QWidget*(RootScreen screen, QWidget* parent)> screen;
    std::function<QDialog*(QWidget* parent)> exportSheet;
    // Asks for the file of a missing layer movie.
    kit::MediaChooser* mediaChooser = nullptr;
};

class RootView final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kToastDuration{3000};
    static constexpr std::chrono::milliseconds kCrossFade{250};
    static constexpr QSize kEditorMinimumSize{1100, 700};

    RootView(AppState& state, RootScreenFactory factory, TimerSource& timers, QWidget* parent = nullptr);
    ~RootView() override;

    RootInputs inputs() const;
    RootScreen currentScreen() const { return screen_; }
    QWidget* currentWidget() const { return current_; }
    QDialog* exportSheet() const { return sheet_; }
    const WindowStyle& style() const { return style_; }
    QLabel* toast() const { return toast_; }
    QMessageBox* errorAlert() const { return alert_; }

    // Chooses the screen again; the application state's notices call it.
    void rebuild();

signals:
    void windowStyleChanged(const zelvo::WindowStyle& style);
    void screenChanged(zelvo::RootScreen screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showScreen(RootScreen screen, bool animate);
    void openSheet();
    void updateToast();
    void updateAlert();
    void showMediaNotice();
    // The media notice belongs to the editor's window: shown once that is on the screen, and
    // mapped again over it when the window is made anew (a change of its kind recreates it).
    void keepNoticeOverEditor();
    void placeToast();

    AppState& state_;
    RootScreenFactory factory_;
    TimerSource& timers_;
    RootScreen screen_ = RootScreen::black;
    bool hasScreen_ = false;
    int animationKey_[4] = {-1, -1, -1, -1};
    WindowStyle style_;
    bool hasStyle_ = false;
    QPointer<QWidget> current_;
    QPointer<QDialog> sheet_;
    QLabel* toast_ = nullptr;
    std::unique_ptr<TimerHandle> toastTimer_;
    QPointer<QMessageBox> alert_;
    bool noticeShown_ = false;  // `alert_` is the media notice
    QPointer<QWidget> watchedWindow_;
};

// The plain stand-in of a view whose subsystem is not built yet: it names its phase.
class PhasePlaceholder final : public QWidget {
    Q_OBJECT
public:
    PhasePlaceholder(const QString& name, QSize size, QWidget* parent = nullptr);
    QString name() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

}  // namespace zelvo

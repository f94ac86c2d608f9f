#include "editor/shell/TopBar.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "editor/shell/BackgroundExport.h"
#include "editor/shell/ExportControls.h"
#include "platform/core/TimerSource.h"
#include "platform/ui/UiSymbols.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace zelvo {
namespace {

void track(AppState& app, AnalyticsEvent event) {
    if (AnalyticsService* analytics = app.editorServices().analytics) analytics->track(event);
}

// An empty stretch of the bar that moves the window when dragged.
class WindowDragArea final : public QWidget {
public:
    explicit WindowDragArea(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
            window()->windowHandle()->startSystemMove();
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
};

QToolButton* symbolButton(const QString& symbol, double size, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(int(size * 1.3), int(size * 1.3)));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    button->setProperty("symbol", symbol);
    button->setProperty("symbolSize", size);
    return button;
}

void paintSymbol(QToolButton* button, const QColor& color) {
    button->setIcon(QIcon(uiSymbolPixmap(button->property("symbol").toString(),
                                       button->property("symbolSize").toDouble(), color,
                                       button->devicePixelRatioF())));
}

void showCloseProjectAlert(QWidget* over, std::function<void()> confirmed) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Close Project"),
                                  QStringLiteral("Are you sure you want to close this project? Unsaved changes will be lost."),
                                  QMessageBox::NoButton, over);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* close = alert->addButton(QStringLiteral("Close Project"), QMessageBox::DestructiveRole);
    alert->setDefaultButton(cancel);
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [close, confirmed](QAbstractButton* clicked) {
        if (clicked == close) confirmed();
    });
    alert->open();
}

}  // namespace

bool undoInEditor(AppState& app) {
    if (!app.editorState().canUndo()) return false;
    track(app, AnalyticsEvent::undoPerformed);
    app.editorState().undo();
    return true;
}

bool redoInEditor(AppState& app) {
    if (!app.editorState().canRedo()) return false;
    track(app, AnalyticsEvent::redoPerformed);
    app.editorState().redo();
    return true;
}

TopBar::TopBar(AppState& app, const EditorShellServices& services, QWidget* parent)
    : QWidget(parent), app_(app), services_(services) {
    TimerSource& timers = services_.timers ? *services_.timers : QtTimerSource::shared();
    if (!services_.closeProjectAlert) services_.closeProjectAlert = showCloseProjectAlert;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);

    newRecording_ = symbolButton(QStringLiteral("plus.circle"), 15, QStringLiteral("New Recording"), this);
    paintSymbol(newRecording_, Theme::textSecondary());
    row->addWidget(newRecording_);

    auto* history = new QHBoxLayout();
    history->setSpacing(0);
    undo_ = symbolButton(QStringLiteral("arrow.uturn.backward"), 13, QString(), this);
    redo_ = symbolButton(QStringLiteral("arrow.uturn.forward"), 13, QString(), this);
    history->addWidget(undo_);
    history->addWidget(redo_);
    row->addLayout(history);

    delete_ = symbolButton(QStringLiteral("trash"), 13, QStringLiteral("Delete Project"), this);
    paintSymbol(delete_, Theme::textSecondary());
    // Set apart from undo and redo, so a quick second click on redo does not land on it.
    row->addSpacing(kDeleteGap - row->spacing());
    row->addWidget(delete_);

    row->addWidget(new WindowDragArea(this), 1);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(controls::subheadlineFont());
    QPalette namePalette = name_->palette();
    namePalette.setColor(QPalette::WindowText, Theme::textSecondary());
    name_->setPalette(namePalette);
    row->addWidget(name_);
    row->addWidget(new WindowDragArea(this), 1);

    finished_ = new QWidget(this);
    auto* notice = new QHBoxLayout(finished_);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(6);
    auto* check = new QLabel(finished_);
    check->setPixmap(uiSymbolPixmap(QStringLiteral("checkmark.circle.fill"), 12, Theme::brandPrimary(), devicePixelRatioF()));
    notice->addWidget(check);
    finishedText_ = new QLabel(finished_);
    finishedText_->setTextFormat(Qt::PlainText);
    finishedText_->setFont(controls::captionFont());
    QPalette noticePalette = finishedText_->palette();
    noticePalette.setColor(QPalette::WindowText, Theme::textSecondary());
    finishedText_->setPalette(noticePalette);
    notice->addWidget(finishedText_);
    showInFolder_ = new QToolButton(finished_);
    showInFolder_->setText(QStringLiteral("Show in Folder"));
    showInFolder_->setCursor(Qt::PointingHandCursor);
    showInFolder_->setFont(controls::captionFont());
    showInFolder_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; "
                                                "border-radius: 6px; padding: 3px 8px; }")
                                     .arg(Theme::textPrimary().name(), Theme::surfaceTertiary().name()));
    notice->addWidget(showInFolder_);
    auto* dismiss = symbolButton(QStringLiteral("xmark"), 10, QStringLiteral("Dismiss"), finished_);
    paintSymbol(dismiss, Theme::textTertiary());
    notice->addWidget(dismiss);
    row->addWidget(finished_);

    exportButton_ = new ExportButton(timers, this);
    progress_ = new ExportProgressBar(timers, this);
    row->addWidget(exportButton_);
    row->addWidget(progress_);

    connect(newRecording_, &QToolButton::clicked, this, &TopBar::askToCloseProject);
    connect(delete_, &QToolButton::clicked, this, &TopBar::askToCloseProject);
    connect(undo_, &QToolButton::clicked, this, [this] { undoInEditor(app_); });
    connect(redo_, &QToolButton::clicked, this, [this] { redoInEditor(app_); });
    connect(exportButton_, &ExportButton::clicked, this, [this] { app_.setPhase(AppPhase::exporting()); });
    connect(progress_, &ExportProgressBar::cancelRequested, this, [this] {
        if (services_.exports) {
            services_.exports->cancel();
            return;
        }
        app_.setIsBackgroundExporting(false);
        app_.setBackgroundExportProgress(0);
    });
    if (BackgroundExport* exports = services_.exports) {
        connect(exports, &BackgroundExport::finishedFileChanged, this, &TopBar::updateFinishedNotice);
        connect(showInFolder_, &QToolButton::clicked, this, [exports] {
            if (exports->finishedFile() && exports->effects().reveal) exports->effects().reveal(*exports->finishedFile());
        });
        connect(dismiss, &QToolButton::clicked, exports, &BackgroundExport::dismissFinished);
    }
    connect(&app_, &AppState::isBackgroundExportingChanged, this, &TopBar::updateExportControl);
    connect(&app_, &AppState::backgroundExportProgressChanged, this,
            [this] { progress_->setProgress(app_.backgroundExportProgress()); });
    connect(&app_, &AppState::editorStateChanged, this, &TopBar::bindEditor);
    connect(&app_, &AppState::saveProgressChanged, this, &TopBar::updateName);
    progress_->setProgress(app_.backgroundExportProgress());
    bindEditor();
    updateExportControl();
    updateFinishedNotice();
}

TopBar::~TopBar() = default;

void TopBar::bindEditor() {
    for (const QMetaObject::Connection& connection : editorConnections_) disconnect(connection);
    editorConnections_.clear();
    EditorState& editor = app_.editorState();
    editorConnections_.push_back(connect(&editor, &EditorState::canUndoChanged, this, &TopBar::updateUndo));
    editorConnections_.push_back(connect(&editor, &EditorState::canRedoChanged, this, &TopBar::updateUndo));
    editorConnections_.push_back(connect(&editor, &EditorState::layersChanged, this, &TopBar::updateName));
    updateUndo();
    updateName();
}

void TopBar::askToCloseProject() {
    AppState* app = &app_;
    const auto close = [app] {
        if (AnalyticsService* analytics = app->editorServices().analytics)
            analytics->track(AnalyticsEvent::newRecordingFromEditor);
        app->discardAndReset();
    };
    // Nothing would be lost: a project just opened or saved closes without the warning.
    if (services_.hasUnsavedChanges && !services_.hasUnsavedChanges()) return close();
    services_.closeProjectAlert(this, close);
}

void TopBar::updateUndo() {
    const EditorState& editor = app_.editorState();
    undo_->setEnabled(editor.canUndo());
    redo_->setEnabled(editor.canRedo());
    paintSymbol(undo_, editor.canUndo() ? Theme::textSecondary() : Theme::textTertiary());
    paintSymbol(redo_, editor.canRedo() ? Theme::textSecondary() : Theme::textTertiary());
}

void TopBar::updateName() {
    // A running save shows how far it has come in place of the name.
    if (const std::optional<double>& saved = app_.saveProgress()) {
        name_->setVisible(true);
        name_->setText(QStringLiteral("Saving\u2026 %1%").arg(qRound(std::clamp(*saved, 0.0, 1.0) * 100)));
        return;
    }
    const std::vector<VideoLayer>& layers = app_.editorState().layers();
    name_->setVisible(!layers.empty());
    name_->setText(layers.empty() ? QString() : QString::fromStdString(layers.front().name));
}

void TopBar::updateExportControl() {
    const bool exporting = app_.isBackgroundExporting();
    exportButton_->setVisible(!exporting);
    progress_->setVisible(exporting);
    progress_->setProgress(app_.backgroundExportProgress());
    updateFinishedNotice();
}

void TopBar::updateFinishedNotice() {
    const BackgroundExport* exports = services_.exports;
    const bool shown = exports && exports->finishedFile() && !app_.isBackgroundExporting();
    finished_->setVisible(shown);
    if (shown)
        finishedText_->setText(QStringLiteral("Export Complete: %1")
                                   .arg(QString::fromStdString(exports->finishedFile()->filename().string())));
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfaceSecondary());
    QColor divider = Qt::white;
    divider.setAlphaF(0.3 * 0.15);
    painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
}

}  // namespace zelvo

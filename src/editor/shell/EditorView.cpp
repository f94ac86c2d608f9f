#include "editor/shell/EditorView.h"

#include "editor/controls/ControlFonts.h"
#include "editor/shell/EditorLayout.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/shell/RightPanel.h"
#include "editor/shell/TopBar.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace zelvo {
namespace {

QFrame* line(QWidget* parent, Qt::Orientation orientation) {
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    QColor color = Qt::white;
    color.setAlphaF(0.15);
    palette.setColor(QPalette::Window, color);
    divider->setPalette(palette);
    if (orientation == Qt::Horizontal)
        divider->setFixedHeight(1);
    else
        divider->setFixedWidth(1);
    return divider;
}

}  // namespace

EditorPartPlaceholder::EditorPartPlaceholder(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void EditorPartPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfaceBase());
    QColor text = Theme::textTertiary();
    text.setAlphaF(0.5);
    painter.setPen(text);
    painter.setFont(controls::captionFont());
    painter.drawText(rect(), Qt::AlignCenter, name_);
}

EditorView::EditorView(AppState& app, EditorShellServices services, QWidget* parent)
    : QWidget(parent), app_(app), services_(std::move(services)) {
    setMinimumSize(kMinimumSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new TopBar(app_, services_, this);
    column->addWidget(topBar_);
    rebuildContent();
    connect(&app_, &AppState::editorStateChanged, this, &EditorView::rebuildContent);
}

EditorView::~EditorView() = default;

void EditorView::setCanvasFactory(EditorPartFactory factory) {
    services_.parts.canvas = std::move(factory);
    rebuildContent();
}

void EditorView::setTimelineFactory(EditorPartFactory factory) {
    services_.parts.timeline = std::move(factory);
    rebuildContent();
}

void EditorView::rebuildContent() {
    for (const QMetaObject::Connection& connection : editorConnections_) disconnect(connection);
    editorConnections_.clear();
    if (content_ != nullptr) {
        // Later: the old parts may be the sender of the notice that brought us here.
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    EditorState& editor = app_.editorState();
    static const PanelRegistry none;
    const PanelRegistry& registry = services_.panels ? *services_.panels : none;
    AnalyticsService* analytics = app_.editorServices().analytics;

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* canvasColumn = new QVBoxLayout();
    canvasColumn->setSpacing(0);
    canvas_ = services_.parts.canvas ? services_.parts.canvas(editor, content_) : nullptr;
    if (canvas_ == nullptr) canvas_ = new EditorPartPlaceholder(QString(), content_);
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    timeline_ = services_.parts.timeline ? services_.parts.timeline(editor, content_) : nullptr;
    if (timeline_ == nullptr) timeline_ = new EditorPartPlaceholder(QString(), content_);
    canvasColumn->addWidget(canvas_, 1);
    canvasColumn->addWidget(line(content_, Qt::Horizontal));
    canvasColumn->addWidget(timeline_);
    row->addLayout(canvasColumn, 1);
    row->addWidget(line(content_, Qt::Vertical));
    rightPanel_ = new RightPanelHost(editor, registry, services_.panelServices, analytics, content_);
    row->addWidget(rightPanel_);
    row->addWidget(line(content_, Qt::Vertical));
    rail_ = new PanelRail(editor, registry, analytics, content_);
    row->addWidget(rail_);
    static_cast<QVBoxLayout*>(layout())->addWidget(content_, 1);

    // Selecting a layer from any view opens its inspector.
    editorConnections_.push_back(connect(&editor, &EditorState::selectedLayerIDChanged, this, [this] {
        EditorState& current = app_.editorState();
        if (current.selectedLayerID()) current.setRightPanelMode(RightPanelMode::layer);
    }));
    for (auto signal : {&EditorState::timelineChanged, &EditorState::rightPanelModeChanged})
        editorConnections_.push_back(connect(&editor, signal, this, &EditorView::updateTimelineHeight));
    editorConnections_.push_back(connect(&editor, &EditorState::timelinePropertyChanged, this,
                                         [this](Timeline::Property) { updateTimelineHeight(); }));
    updateTimelineHeight();
    topBar_->bindEditor();
    if (isVisible()) {
        EditorState& current = app_.editorState();
        current.setRightPanelMode(firstPanelMode(current.layers(), current.rightPanelMode()));
    }
}

int EditorView::timelineHeight() const {
    return static_cast<int>(std::lround(zelvo::timelineHeight(timelineHeightInputs(app_.editorState()))));
}

void EditorView::updateTimelineHeight() {
    if (timeline_ != nullptr) timeline_->setFixedHeight(timelineHeight());
}

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    EditorState& editor = app_.editorState();
    editor.setRightPanelMode(firstPanelMode(editor.layers(), editor.rightPanelMode()));
}

void EditorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfaceBase());
}

}  // namespace zelvo

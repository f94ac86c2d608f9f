#include "editor/shell/RightPanel.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/shell/EditorLayout.h"
#include "model/Coding.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

QColor white(double alpha) {
    QColor c = Qt::white;
    c.setAlphaF(alpha);
    return c;
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation, double opacity) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.15 * opacity));
    line->setPalette(palette);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

void trackEvent(AnalyticsService* analytics, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (analytics != nullptr) analytics->track(event, properties);
}

// What a mode without its panel shows: the title and a quiet line.
QWidget* emptyState(const QString& title, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(6);
    auto* heading = new QLabel(title, box);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setFont(controls::systemFont(12, QFont::Medium));
    auto* line = new QLabel(QStringLiteral("Nothing to adjust here yet."), box);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    line->setFont(controls::captionFont());
    for (QLabel* label : {heading, line}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == heading ? Theme::textSecondary() : Theme::textTertiary());
        label->setPalette(palette);
        column->addWidget(label);
    }
    column->addStretch(1);
    box->setObjectName(QStringLiteral("emptyPanel"));
    return box;
}

QScrollArea* scrollArea(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent by not filling, not by a style sheet: a sheet here would reach every label of the
    // panels inside and drop their margins and colours.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Puts `content` in `scroll`, which would otherwise paint the content's background itself.
void hold(QScrollArea* scroll, QWidget* content) {
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
}

}  // namespace

RailButton::RailButton(const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(label);
    setToolTip(label);
    setFixedSize(50, 48);
    setCursor(Qt::PointingHandCursor);
}

void RailButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void RailButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill = Qt::transparent;
    if (selected_) {
        fill = accent;
        fill.setAlphaF(0.15);
    } else if (hovered_) {
        fill = white(0.08);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QColor content = selected_ ? accent : (hovered_ ? QColor(Qt::white) : Theme::textSecondary());
    const QPixmap icon = uiSymbolPixmap(symbol_, 16, content, devicePixelRatioF());
    const QSizeF size = icon.deviceIndependentSize();
    // The symbol in a 24 x 20 frame, 3 above the one-line label.
    const double top = (height() - (20 + 3 + 11)) / 2.0;
    painter.drawPixmap(QPointF((width() - size.width()) / 2, top + (20 - size.height()) / 2), icon);
    painter.setPen(content);
    QFont font = controls::systemFont(9, selected_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    const QString label = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 2);
    painter.drawText(QRectF(0, top + 23, width(), 11), Qt::AlignHCenter | Qt::AlignTop, label);
}

PanelRail::PanelRail(EditorState& editor, const PanelRegistry& registry, AnalyticsService* analytics, QWidget* parent)
    : QWidget(parent), editor_(editor), registry_(registry), analytics_(analytics) {
    setFixedWidth(kRailWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 10, 4, 0);
    column->setSpacing(2);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rebuild();
    connect(&editor_, &EditorState::layersChanged, this, &PanelRail::rebuild);
    connect(&editor_, &EditorState::rightPanelModeChanged, this, &PanelRail::updateHighlights);
    connect(&editor_, &EditorState::selectedLayerIDChanged, this, &PanelRail::updateHighlights);
}

void PanelRail::rebuild() {
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    layerButtons_.clear();
    modeButtons_.clear();
    for (const RailItem& item : railItems(registry_, editor_.layers())) {
        if (item.kind == RailItem::Kind::divider) {
            auto* holder = new QWidget(this);
            auto* inset = new QVBoxLayout(holder);
            inset->setContentsMargins(10, 4, 10, 4);
            inset->addWidget(divider(holder, Qt::Horizontal, 0.3));
            holder->setFixedWidth(50);
            column->addWidget(holder);
            continue;
        }
        auto* button = new RailButton(QString::fromStdString(item.symbol), QString::fromStdString(item.label), this);
        column->addWidget(button);
        if (item.kind == RailItem::Kind::layer) {
            layerButtons_.emplace_back(button, item.layerID);
            connect(button, &RailButton::clicked, this, [this, id = *item.layerID] {
                editor_.setSelectedLayerID(id);
                editor_.setRightPanelMode(RightPanelMode::layer);
                trackEvent(analytics_, AnalyticsEvent::panelOpened, {{"panel", std::string("Layer")}});
            });
        } else {
            modeButtons_.emplace_back(button, item.mode);
            connect(button, &RailButton::clicked, this, [this, mode = item.mode] {
                editor_.setRightPanelMode(mode);
                editor_.setSelectedLayerID(std::nullopt);
                trackEvent(analytics_, AnalyticsEvent::panelOpened, {{"panel", std::string(rawValue(mode))}});
            });
        }
    }
    updateHighlights();
}

void PanelRail::updateHighlights() {
    for (auto& [button, mode] : modeButtons_) button->setSelected(editor_.rightPanelMode() == mode);
    for (auto& [button, id] : layerButtons_) button->setSelected(editor_.selectedLayerID() == id);
}

std::vector<RailButton*> PanelRail::buttons() const {
    std::vector<RailButton*> all;
    for (QObject* child : children())
        if (auto* button = qobject_cast<RailButton*>(child))
            all.push_back(button);
    return all;
}

RailButton* PanelRail::button(const QString& label, int nth) const {
    for (auto* widget : findChildren<RailButton*>(Qt::FindDirectChildrenOnly))
        if (widget->text() == label && nth-- == 0) return widget;
    return nullptr;
}

void PanelRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfacePrimary());
}

LayerInspectorPanel::LayerInspectorPanel(EditorState& editor, const PanelRegistry& registry,
                                         const PanelServices& services, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      registry_(registry),
      services_(services),
      tabs_(new controls::SegmentedPicker({"Transform", "Display", "Mask"}, this)),
      scroll_(scrollArea(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picker = new QWidget(this);
    auto* inset = new QHBoxLayout(picker);
    inset->setContentsMargins(10, 10, 10, 10);
    tabs_->setTint(Theme::brandPrimary());
    inset->addWidget(tabs_);
    column->addWidget(picker);
    column->addWidget(divider(this, Qt::Horizontal, 1));
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_, 1);
    connect(tabs_, &controls::SegmentedPicker::currentIndexChanged, this,
            [this](int index) { showTab(static_cast<LayerTab>(index)); });
    showTab(LayerTab::transform);
}

void LayerInspectorPanel::showTab(LayerTab tab) {
    tab_ = tab;
    tabs_->setCurrentIndex(static_cast<int>(tab));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const PanelContext context{editor_, services_, editor_.selectedLayerID()};
    bool first = true;
    for (const PanelDescriptor* inspector : registry_.inspectors(tab)) {
        if (!first) {
            // Between the inspectors of one tab: a quiet divider with 4 above and below.
            auto* gap = new QWidget(content);
            auto* inset = new QVBoxLayout(gap);
            inset->setContentsMargins(0, 4, 0, 4);
            inset->addWidget(divider(gap, Qt::Horizontal, 0.3));
            column->addWidget(gap);
        }
        first = false;
        auto* padded = new QWidget(content);
        auto* inset = new QVBoxLayout(padded);
        inset->setContentsMargins(12, 12, 12, 12);
        QWidget* view = registry_.make(*inspector, context, padded);
        inset->addWidget(view != nullptr ? view : emptyState(QString::fromStdString(inspector->title), padded));
        column->addWidget(padded);
    }
    column->addStretch(1);
    hold(scroll_, content);
}

RightPanelHost::RightPanelHost(EditorState& editor, const PanelRegistry& registry, const PanelServices& services,
                               AnalyticsService* analytics, QWidget* parent)
    : QWidget(parent), editor_(editor), registry_(registry), services_(services), analytics_(analytics) {
    setFixedWidth(kRightPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setAutoFillBackground(true);
    QPalette headerPalette = header_->palette();
    headerPalette.setColor(QPalette::Window, Theme::surfaceSecondary());
    header_->setPalette(headerPalette);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 11, 16, 11);
    back_ = new QToolButton(header_);
    back_->setAutoRaise(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    back_->setIcon(QIcon(uiSymbolPixmap(QStringLiteral("chevron.left"), 11, Theme::textSecondary(), devicePixelRatioF())));
    row->addWidget(back_);
    title_ = new QLabel(header_);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(controls::headlineFont());
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Theme::textPrimary());
    title_->setPalette(titlePalette);
    row->addWidget(title_);
    row->addStretch(1);
    switch_ = new controls::ToggleSwitch(header_);
    row->addWidget(switch_);
    column->addWidget(header_);
    column->addWidget(divider(this, Qt::Horizontal, 0.3));

    connect(back_, &QToolButton::clicked, this, [this] {
        const std::optional<VideoLayer> layer = editor_.selectedLayer();
        editor_.setSelectedLayerID(std::nullopt);
        editor_.setRightPanelMode(layer ? backDestination(*layer) : RightPanelMode::layouts);
    });
    for (auto signal : {&EditorState::rightPanelModeChanged, &EditorState::selectedLayerIDChanged,
                        &EditorState::layersChanged})
        connect(&editor_, signal, this, &RightPanelHost::rebuildPanel);
    rebuildPanel();
}

QString RightPanelHost::title() const { return title_->text(); }

void RightPanelHost::rebuildPanel() {
    const RightPanelMode mode = editor_.rightPanelMode();
    const std::optional<VideoLayer> selected = editor_.selectedLayer();
    const std::optional<Uuid> layer =
        mode == RightPanelMode::layer && selected ? std::optional<Uuid>(selected->id) : std::nullopt;
    updateHeader();
    // A panel comes back fresh only when the mode (or the inspected layer) changes.
    if (panel_ != nullptr && shownMode_ == mode && shownLayer_ == layer) return;
    shownMode_ = mode;
    shownLayer_ = layer;
    if (panel_ != nullptr) {
        // Hidden at once: the deletion waits for the event loop, and the old panel must not show
        // through the new one until then.
        layout()->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    QWidget* next = nullptr;
    if (layer) {
        next = new LayerInspectorPanel(editor_, registry_, services_, this);
    } else {
        // The layer mode without a selected layer shows the Layouts panel.
        const RightPanelMode shown = mode == RightPanelMode::layer ? RightPanelMode::layouts : mode;
        const PanelDescriptor* descriptor = registry_.panel(shown);
        next = descriptor != nullptr ? registry_.make(*descriptor, PanelContext{editor_, services_, std::nullopt}, this)
                                     : nullptr;
        empty_ = next == nullptr;
        if (empty_) {
            QScrollArea* scroll = scrollArea(this);
            hold(scroll, emptyState(QString::fromStdString(rightPanelTitle(registry_, shown, std::nullopt)), scroll));
            next = scroll;
        } else {
            QScrollArea* scroll = scrollArea(this);
            next->setParent(scroll);
            hold(scroll, next);
            next = scroll;
        }
    }
    if (layer) empty_ = false;
    panel_ = next;
    layout()->addWidget(panel_);
    panel_->show();
}

void RightPanelHost::updateHeader() {
    const RightPanelMode mode = editor_.rightPanelMode();
    const std::optional<VideoLayer> selected = editor_.selectedLayer();
    title_->setText(QString::fromStdString(rightPanelTitle(registry_, mode, selected)));
    back_->setVisible(mode == RightPanelMode::layer && selected.has_value());
    const PanelDescriptor* panel = mode == RightPanelMode::layer ? nullptr : registry_.panel(mode);
    bindHeaderSwitch(panel != nullptr && panel->headerSwitch.binding ? panel : nullptr);
}

void RightPanelHost::bindHeaderSwitch(const PanelDescriptor* panel) {
    switch_->setVisible(panel != nullptr);
    if (panel == switchPanel_) return;
    switchPanel_ = panel;
    // A new binding for the panel's switch; the last one's connections go with it.
    delete switchBinding_;
    switchBinding_ = nullptr;
    if (panel == nullptr) return;
    switchBinding_ = new PanelBindings(editor_, this);
    switchBinding_->bind(switch_, panel->headerSwitch.binding(editor_));
    if (panel->headerSwitch.changed)
        connect(switch_, &QAbstractButton::clicked, switchBinding_,
                [this, changed = panel->headerSwitch.changed](bool on) { changed(editor_, on); });
}

void RightPanelHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfacePrimary());
}

}  // namespace zelvo

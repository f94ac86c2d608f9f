#include "editor/panels/QuickLayoutsSection.h"

#include "editor/controls/PanelSectionHeader.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/LayoutActions.h"
#include "editor/panels/PanelRows.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

constexpr double kTileRadius = 7;
constexpr double kSymbolPoints = 15;

}  // namespace

QuickLayoutTile::QuickLayoutTile(const QString& name, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
}

void QuickLayoutTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    QColor fill = Theme::surfaceTertiary();
    if (isDown()) fill = fill.darker(115);
    else if (underMouse()) fill = fill.lighter(120);
    painter.fillPath(shape, fill);
    const QPixmap glyph = uiSymbolPixmap(symbol_, kSymbolPoints, Theme::textPrimary(), devicePixelRatioF());
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
}

QuickLayoutsSection::QuickLayoutsSection(EditorState& editor, PanelBindings& bindings, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 16);
    column->setSpacing(0);
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Quick Layouts"), this));
    grid_ = new QWidget(this);
    grid_->setFixedHeight(QuickLayoutTile::kHeight);
    grid_->installEventFilter(this);
    column->addWidget(panelInset(grid_, this));
    for (const StandardLayout& layout : standardLayouts()) {
        auto* tile = new QuickLayoutTile(QString::fromStdString(layout.name), QString::fromStdString(layout.icon), grid_);
        connect(tile, &QAbstractButton::clicked, this, [this, name = layout.name] {
            // The table is built afresh, as its rows carry no state.
            for (const StandardLayout& offered : offeredStandardLayouts(editor_))
                if (offered.name == name) tapStandardLayout(editor_, offered);
        });
        tiles_.push_back(tile);
    }
    bindings.watch(&EditorState::layersChanged);
    bindings.watch(&EditorState::cursorSettingsChanged);
    bindings.onRefresh([this] { refresh(); });
    refresh();
}

std::vector<QuickLayoutTile*> QuickLayoutsSection::offeredTiles() const {
    std::vector<QuickLayoutTile*> shown;
    for (QuickLayoutTile* tile : tiles_)
        if (!tile->isHidden()) shown.push_back(tile);
    return shown;
}

QuickLayoutTile* QuickLayoutsSection::tile(const QString& name) const {
    const auto it = std::find_if(tiles_.begin(), tiles_.end(), [&](QuickLayoutTile* t) { return t->name() == name; });
    return it == tiles_.end() ? nullptr : *it;
}

void QuickLayoutsSection::refresh() {
    const std::vector<StandardLayout> offered = offeredStandardLayouts(editor_);
    for (QuickLayoutTile* tile : tiles_) {
        const bool shown = std::any_of(offered.begin(), offered.end(), [&](const StandardLayout& layout) {
            return QString::fromStdString(layout.name) == tile->name();
        });
        tile->setHidden(!shown);
    }
    setHidden(offered.empty());
    place();
}

bool QuickLayoutsSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void QuickLayoutsSection::place() {
    // Offered tiles fill the columns from the left; the columns keep their width.
    const double column = std::max(10.0, (grid_->width() - (kColumns - 1) * kSpacing) / double(kColumns));
    int index = 0;
    for (QuickLayoutTile* tile : offeredTiles()) {
        const double x = index++ * (column + kSpacing);
        tile->setGeometry(int(std::round(x)), 0, int(std::round(x + column)) - int(std::round(x)),
                          QuickLayoutTile::kHeight);
    }
}

}  // namespace zelvo

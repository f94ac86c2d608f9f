#include "editor/touch/TouchGestureList.h"

#include "editor/controls/ControlFonts.h"
#include "editor/touch/TouchEdits.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>

namespace zelvo::touch {
namespace {

constexpr int kInset = 16;
constexpr int kVerticalPadding = 5;
constexpr int kSymbolFrame = 18;
constexpr int kSpacing = 8;
constexpr int kTrashSlack = 4;

QFont labelFont(bool selected) { return controls::systemFont(10, selected ? QFont::DemiBold : QFont::Normal); }
QFont timingFont() { return controls::caption2Font(); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

class RowDelegate final : public QStyledItemDelegate {
public:
    explicit RowDelegate(TouchGestureListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, view_->rowHeight()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = index.data(TouchGestureListModel::selectedRole).toBool();
        const auto kind = static_cast<TouchGestureKind>(index.data(TouchGestureListModel::kindRole).toInt());
        const QColor accent = view_->palette().color(QPalette::Active, QPalette::Highlight);
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QColor tint = accent;
            tint.setAlphaF(0.12f);
            p->fillRect(r, tint);
        } else if (option.state.testFlag(QStyle::State_MouseOver)) {
            QColor hover = Theme::textPrimary();
            hover.setAlphaF(0.04f);
            p->fillRect(r, hover);
        }
        const qreal ratio = view_->devicePixelRatioF();
        const QRect content = r.adjusted(kInset, kVerticalPadding, -kInset, -kVerticalPadding);

        const QPixmap symbol = uiSymbolPixmap(QString::fromUtf8(touchKindInfo(kind).icon.data()), 12,
                                              selected ? accent : Theme::textSecondary(), ratio);
        const QSizeF size = symbol.deviceIndependentSize();
        p->drawPixmap(QPointF(content.left() + (kSymbolFrame - size.width()) / 2,
                              content.center().y() + 0.5 - size.height() / 2),
                      symbol);

        const QRect trash = view_->trashRect(index.row());
        const bool trashHovered = view_->hoveredTrash() == index.row();
        const QPixmap bin = uiSymbolPixmap(QStringLiteral("trash"), 10,
                                           trashHovered ? Theme::textPrimary() : Theme::textTertiary(), ratio);
        const QSizeF binSize = bin.deviceIndependentSize();
        // Its right edge on the row's inset; the hit area reaches a little beyond.
        p->drawPixmap(QPointF(trash.right() + 1 - kTrashSlack - binSize.width(),
                              trash.center().y() + 0.5 - binSize.height() / 2),
                      bin);

        const int textLeft = content.left() + kSymbolFrame + kSpacing;
        const int textWidth = std::max(0, trash.left() - kSpacing - textLeft);
        const QFont label = labelFont(selected);
        const QFont timing = timingFont();
        const QFontMetrics labelMetrics(label), timingMetrics(timing);
        const int block = labelMetrics.height() + 1 + timingMetrics.height();
        const int top = content.top() + (content.height() - block) / 2;
        p->setFont(label);
        p->setPen(Theme::textPrimary());
        p->drawText(QRect(textLeft, top, textWidth, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    labelMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        p->setFont(timing);
        p->setPen(Theme::textTertiary());
        p->drawText(QRect(textLeft, top + labelMetrics.height() + 1, textWidth, timingMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    timingMetrics.elidedText(index.data(TouchGestureListModel::timingRole).toString(), Qt::ElideRight,
                                             textWidth));
        p->restore();
    }

private:
    TouchGestureListView* view_;
};

}  // namespace

void TouchGestureListModel::show(const std::vector<TouchGesture>& gestures, const std::optional<Uuid>& selected) {
    std::vector<Row> rows;
    rows.reserve(gestures.size());
    // Formatting thousands of texts would cost each change more than the canvas's redraw.
    for (const TouchGesture* g : gesturesByStart(gestures)) {
        const std::size_t i = rows.size();
        if (i < rows_.size()) {
            const Row& old = rows_[i];
            if (old.id == g->id && old.kind == g->kind && old.direction == g->direction &&
                old.fingerCount == g->fingerCount && old.startTime == g->startTime && old.duration == g->duration) {
                rows.push_back(old);
                continue;
            }
        }
        rows.push_back({g->id, g->kind, fromStd(g->detailLabel()), fromStd(g->timingLabel()), g->direction,
                        g->fingerCount, g->startTime, g->duration});
    }
    const bool sameRows = rows.size() == rows_.size() &&
                          std::equal(rows.begin(), rows.end(), rows_.begin(),
                                     [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        rows_ = std::move(rows);
        selected_ = selected;
        endResetModel();
        return;
    }
    const std::optional<int> wasSelected = selectedRow();
    selected_ = selected;
    const std::optional<int> nowSelected = selectedRow();
    // Only the rows that changed are painted again: a drag of one gesture repaints one row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i);
        const bool selectionMoved = (wasSelected == r) != (nowSelected == r);
        if (rows[i] == rows_[i] && !selectionMoved) continue;
        rows_[i] = std::move(rows[i]);
        emit dataChanged(index(r), index(r));
    }
}

int TouchGestureListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TouchGestureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return r.label;
        case timingRole: return r.timing;
        case kindRole: return int(r.kind);
        case selectedRole: return selected_ == r.id;
        default: return {};
    }
}

std::optional<int> TouchGestureListModel::rowOf(const Uuid& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return std::nullopt;
}

std::optional<int> TouchGestureListModel::selectedRow() const {
    if (!selected_) return std::nullopt;
    return rowOf(*selected_);
}

TouchGestureListView::TouchGestureListView(QWidget* parent)
    : QListView(parent), model_(new TouchGestureListModel(this)) {
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    // Through the palette, not a style sheet, which would also reset the accent.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setCursor(Qt::PointingHandCursor);
}

int TouchGestureListView::rowHeight() const {
    return kVerticalPadding + QFontMetrics(labelFont(true)).height() + 1 + QFontMetrics(timingFont()).height() +
           kVerticalPadding;
}

QRect TouchGestureListView::trashRect(int row) const {
    const QRect r = visualRect(model_->index(row));
    return {r.right() + 1 - kInset + kTrashSlack - kTrashWidth, r.top(), kTrashWidth, r.height()};
}

void TouchGestureListView::show(const std::vector<TouchGesture>& gestures, const std::optional<Uuid>& selected) {
    const std::optional<int> wasSelected = model_->selectedRow();
    const std::optional<Uuid> wasSelectedID = wasSelected ? std::optional(model_->row(*wasSelected).id) : std::nullopt;
    model_->show(gestures, selected);
    setFixedHeight(model_->rowCount() * rowHeight());
    const std::optional<int> now = model_->selectedRow();
    if (!now || (wasSelectedID && *wasSelectedID == *selected)) return;
    for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget())
        if (auto* panel = qobject_cast<QScrollArea*>(above); panel && panel->widget() != nullptr) {
            const int top = mapTo(panel->widget(), QPoint(0, *now * rowHeight())).y();
            panel->ensureVisible(0, top + rowHeight() / 2, 0, rowHeight());
            return;
        }
}

void TouchGestureListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    const Uuid id = model_->row(index.row()).id;
    if (trashRect(index.row()).contains(event->position().toPoint()))
        emit deleteRequested(id);
    else
        emit selectRequested(id);
}

void TouchGestureListView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredTrash(index.isValid() && trashRect(index.row()).contains(event->position().toPoint())
                        ? std::optional(index.row())
                        : std::nullopt);
    QListView::mouseMoveEvent(event);
}

void TouchGestureListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TouchGestureListView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TouchGestureListView::leaveEvent(QEvent* event) {
    setHoveredTrash(std::nullopt);
    QListView::leaveEvent(event);
}

void TouchGestureListView::setHoveredTrash(std::optional<int> row) {
    if (hoveredTrash_ == row) return;
    const std::optional<int> old = hoveredTrash_;
    hoveredTrash_ = row;
    for (const std::optional<int>& r : {old, row})
        if (r) viewport()->update(visualRect(model_->index(*r)));
}

}  // namespace zelvo::touch

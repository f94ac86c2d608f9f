#include "overlays/RegionToolbar.h"

#include "overlays/RegionSelector.h"
#include "overlays/SoftShadow.h"
#include "platform/image/Fonts.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace zelvo::overlays {

namespace {

QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont(9, FontFaceWeight::Medium));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(white(0.5))));
    return label;
}

QLineEdit* numberField(const QString& placeholder, int width, int horizontalPadding, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(monospacedSystemFont(11, FontFaceWeight::Medium));
    field->setFixedWidth(width + 2 * horizontalPadding);
    field->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: %1; border: none; border-radius: 4px;"
                                        " padding: 3px %2px; }")
                             .arg(css(white(0.1)))
                             .arg(horizontalPadding));
    return field;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 20);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css(white(0.3 * 0.35))));
    return line;
}

QString menuStyle(const QColor& text) {
    return QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 4px;"
                          " padding: 4px 6px; } QToolButton::menu-indicator { image: none; width: 0; }")
        .arg(css(text), css(white(0.1)));
}

QToolButton* menuButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(systemFont(11, FontFaceWeight::Medium));
    button->setIconSize(QSize(13, 13));
    button->setStyleSheet(menuStyle(Qt::white));
    button->setMenu(new QMenu(button));
    return button;
}

}  // namespace

// The red button that ends the selection.
class RecordButton final : public QWidget {
public:
    explicit RecordButton(QWidget* parent) : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics m(labelFont());
        setFixedSize(18 + 8 + 6 + m.horizontalAdvance(label()) + 18, 9 + m.height() + 9);
        setAccessibleName(label());
    }
    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, QColor(255, 59, 48));
        const QFontMetricsF m(labelFont());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(18, height() / 2.0 - 4, 8, 8));
        p.setFont(labelFont());
        p.setPen(Qt::white);
        p.drawText(QPointF(18 + 8 + 6, height() / 2.0 + (m.ascent() - m.descent()) / 2), label());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && pressed) pressed();
    }

private:
    static QString label() { return QStringLiteral("Record"); }
    static const QFont& labelFont() {
        static const QFont font = systemFont(13, FontFaceWeight::Semibold);
        return font;
    }
};

RegionToolbar::RegionToolbar(RegionSelectorCanvas& canvas) : QWidget(&canvas), canvas_(canvas) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->setContentsMargins(kShadowRoom + 10, kShadowRoom + 6, kShadowRoom + 10, kShadowRoom + 6);
    row->setSizeConstraint(QLayout::SetFixedSize);

    const auto group = [&](std::initializer_list<QWidget*> widgets, int spacing) {
        auto* box = new QWidget(this);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        for (QWidget* w : widgets) {
            w->setParent(box);
            layout->addWidget(w);
        }
        return box;
    };
    w_ = numberField("W", 44 - 8, 4, this);
    h_ = numberField("H", 44 - 8, 4, this);
    x_ = numberField("X", 40 - 8, 4, this);
    y_ = numberField("Y", 40 - 8, 4, this);
    row->addWidget(group({fieldLabel("W", this), w_, fieldLabel("H", this), h_}, 4));
    row->addWidget(divider(this));
    row->addWidget(group({fieldLabel("X", this), x_, fieldLabel("Y", this), y_}, 4));

    gridMenu_ = menuButton(this);
    row->addWidget(gridMenu_);
    cols_ = numberField("C", 22 - 6, 3, this);
    rows_ = numberField("R", 22 - 6, 3, this);
    cols_->setText("3");
    rows_->setText("3");
    auto* times = new QLabel(QString::fromUtf8("\u00d7"), this);
    times->setFont(systemFont(9));
    times->setStyleSheet(QStringLiteral("color: %1;").arg(css(white(0.5))));
    gridEditor_ = group({cols_, times, rows_}, 2);
    row->addWidget(gridEditor_);
    row->addWidget(divider(this));

    aspectMenu_ = menuButton(this);
    row->addWidget(aspectMenu_);
    ratioW_ = numberField("W", 24 - 6, 3, this);
    ratioH_ = numberField("H", 24 - 6, 3, this);
    ratioW_->setText("16");
    ratioH_->setText("9");
    auto* colon = new QLabel(":", this);
    colon->setFont(systemFont(11));
    colon->setStyleSheet(QStringLiteral("color: %1;").arg(css(white(0.6))));
    ratioEditor_ = group({ratioW_, colon, ratioH_}, 2);
    row->addWidget(ratioEditor_);
    row->addWidget(divider(this));

    countdownMenu_ = menuButton(this);
    row->addWidget(countdownMenu_);
    row->addWidget(divider(this));
    record_ = new RecordButton(this);
    record_->pressed = [this] { canvas_.record(); };
    row->addWidget(record_);

    // Menus: one exclusive choice each.
    const auto fill = [](QToolButton* button, const std::vector<std::pair<QString, int>>& items, auto choose) {
        auto* actions = new QActionGroup(button);
        for (const auto& [text, value] : items) {
            QAction* action = button->menu()->addAction(text);
            action->setCheckable(true);
            action->setData(value);
            actions->addAction(action);
            QObject::connect(action, &QAction::triggered, button, [choose, value] { choose(value); });
        }
    };
    std::vector<std::pair<QString, int>> grids, aspects, countdowns;
    for (const auto& g : kGridPresets) grids.emplace_back(QString::fromUtf8(g.title), int(g.preset));
    for (const auto& a : kAspectPresets) aspects.emplace_back(QString::fromUtf8(a.title), int(a.preset));
    for (int seconds : kCountdownChoices) countdowns.emplace_back(QString::fromStdString(countdownItem(seconds)), seconds);
    fill(gridMenu_, grids, [this](int v) { canvas_.chooseGrid(GridPreset(v)); });
    fill(aspectMenu_, aspects, [this](int v) { canvas_.chooseAspectRatio(AspectRatioPreset(v)); });
    fill(countdownMenu_, countdowns, [this](int v) { canvas_.chooseCountdown(v); });

    // The fields apply on every edit and on Return; rewrites from the selection do not count.
    for (QLineEdit* f : {w_, h_}) {
        QObject::connect(f, &QLineEdit::textEdited, this, [this] { canvas_.applyTextFields(); });
        QObject::connect(f, &QLineEdit::returnPressed, this, [this] { canvas_.applyTextFields(); });
    }
    for (QLineEdit* f : {x_, y_}) {
        QObject::connect(f, &QLineEdit::textEdited, this, [this] { canvas_.applyPositionFields(); });
        QObject::connect(f, &QLineEdit::returnPressed, this, [this] { canvas_.applyPositionFields(); });
    }
    for (QLineEdit* f : {ratioW_, ratioH_})
        QObject::connect(f, &QLineEdit::returnPressed, this, [this] { canvas_.applyCustomRatio(); });
    for (QLineEdit* f : {cols_, rows_})
        QObject::connect(f, &QLineEdit::textEdited, this, [this] {
            refresh();
            canvas_.invalidate();
        });
    refresh();
    hide();
}

QWidget* RegionToolbar::recordButton() const { return record_; }

QRect RegionToolbar::barRect() const { return rect().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom); }

void RegionToolbar::refresh() {
    const GridPreset grid = canvas_.gridPreset();
    const AspectRatioPreset aspect = canvas_.aspectRatio();
    // Called on every drag event: restyling and relaying the menus is costly, so only a change does it.
    Shown shown{grid, aspect, canvas_.countdown(), cols_->text(), rows_->text(), devicePixelRatioF()};
    if (shown_ && *shown_ == shown) return;
    shown_ = std::move(shown);
    gridMenu_->setText(QString::fromStdString(gridLabel(grid, cols_->text().toStdString(), rows_->text().toStdString())));
    const QColor gridTint = grid == GridPreset::none ? white(0.5) : Qt::white;
    gridMenu_->setIcon(uiSymbolPixmap("grid", 10, gridTint, devicePixelRatioF()));
    gridMenu_->setStyleSheet(menuStyle(gridTint));
    aspectMenu_->setText(QString::fromUtf8(presetInfo(aspect).title));
    aspectMenu_->setIcon(uiSymbolPixmap(aspect == AspectRatioPreset::free ? "lock.open" : "lock", 9, Qt::white,
                                        devicePixelRatioF()));
    countdownMenu_->setText(QString::fromStdString(countdownTitle(canvas_.countdown())));
    countdownMenu_->setIcon(uiSymbolPixmap("timer", 10, Qt::white, devicePixelRatioF()));
    for (QAction* a : gridMenu_->menu()->actions()) a->setChecked(a->data().toInt() == int(grid));
    for (QAction* a : aspectMenu_->menu()->actions()) a->setChecked(a->data().toInt() == int(aspect));
    for (QAction* a : countdownMenu_->menu()->actions()) a->setChecked(a->data().toInt() == canvas_.countdown());
    gridEditor_->setVisible(grid == GridPreset::custom);
    ratioEditor_->setVisible(aspect == AspectRatioPreset::custom);
    adjustSize();
}

void RegionToolbar::setNumbers(const QString& w, const QString& h, const QString& x, const QString& y) {
    syncing_ = true;
    w_->setText(w);
    h_->setText(h);
    x_->setText(x);
    y_->setText(y);
    syncing_ = false;
}

void RegionToolbar::placeAt(QPointF centre) {
    adjustSize();
    int x = int(std::lround(centre.x() - width() / 2.0));
    // Wider than the room the placement keeps beside the screen's edges: the bar stays whole on it.
    const int room = canvas_.width() - (width() - 2 * kShadowRoom);
    if (room >= 0) x = std::clamp(x, -kShadowRoom, room - kShadowRoom);
    move(x, int(std::lround(centre.y() - height() / 2.0)));
}

void RegionToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the bar takes the pointer, not the room kept for its shadow.
    setMask(QRegion(barRect()));
}

void RegionToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(barRect()), 10, 10);
    QColor fill = Theme::surfaceSecondary();
    fill.setAlphaF(0.92f);
    p.fillPath(bar, fill);
    p.setPen(QPen(white(0.18), 0.5));
    p.drawPath(bar);
}

}  // namespace zelvo::overlays

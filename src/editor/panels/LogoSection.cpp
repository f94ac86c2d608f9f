#include "editor/panels/LogoSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/BackgroundWork.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/LogoPictureCache.h"
#include "editor/panels/LogoSetEdits.h"
#include "platform/image/LogoPictures.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

const char* const kVariantNames[3] = {"Dark", "Light", "Color"};
constexpr LogoPosition kPositions[4] = {LogoPosition::topLeft, LogoPosition::topRight, LogoPosition::bottomLeft,
                                        LogoPosition::bottomRight};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QColor accentOf(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

using controls::setTextColor;

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QVBoxLayout* column(QWidget* box, int spacing) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The bytes' picture fitted into `frame` px, or false while there is none to draw.
bool drawPicture(QPainter& painter, QWidget* owner, const std::optional<Data>& bytes, const QRectF& frame) {
    if (!bytes || bytes->empty()) return false;
    const qreal ratio = owner->devicePixelRatioF();
    const QSize pixels(int(std::lround(frame.width() * ratio)), int(std::lround(frame.height() * ratio)));
    QPointer<QWidget> self(owner);
    const std::optional<QImage> picture =
        LogoPictureCache::shared().picture(*bytes, pixels, owner, [self] {
            if (self) self->update();
        });
    if (!picture || picture->isNull()) return false;
    QSizeF drawn = QSizeF(picture->size()) / ratio;
    drawn.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF at(frame.center().x() - drawn.width() / 2, frame.center().y() - drawn.height() / 2, drawn.width(),
                    drawn.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(at, *picture);
    return true;
}

// A logo picture over the tertiary surface with its name below; a placeholder while there is no
// picture to draw. Only the picture's square takes clicks.
class PictureTile : public QAbstractButton {
public:
    PictureTile(const QString& name, int side, int gap, QWidget* parent)
        : QAbstractButton(parent), side_(side), gap_(gap) {
        setText(name);
        setAccessibleName(name);
        setFont(controls::systemFont(10));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void display(const std::optional<Data>& bytes, bool active = false) {
        if (bytes_ == bytes && active_ == active) return;
        bytes_ = bytes;
        active_ = active;
        update();
    }
    bool isActive() const { return active_; }
    QSize sizeHint() const override { return {side_, side_ + gap_ + fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual void paintPlaceholder(QPainter& painter, const QRectF& box) = 0;
    virtual QColor labelColor() const { return Theme::textSecondary(); }
    virtual void paintOver(QPainter&, const QRectF&) {}

    bool hitButton(const QPoint& pos) const override { return frame().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = frame();
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        painter.fillPath(shape, Theme::surfaceTertiary());
        if (!drawPicture(painter, this, bytes_, box)) paintPlaceholder(painter, box);
        paintOver(painter, box);
        painter.setFont(font());
        painter.setPen(labelColor());
        painter.drawText(QRect(0, side_ + gap_, width(), fontMetrics().height()), Qt::AlignHCenter, text());
    }
    bool active_ = false;

private:
    QRectF frame() const { return QRectF((width() - side_) / 2.0, 0, side_, side_); }
    int side_;
    int gap_;
    std::optional<Data> bytes_;
};

// One variant of the presented set, "--" without a picture, ringed with the accent while it is
// the one drawn.
class VariantTile final : public PictureTile {
public:
    VariantTile(const QString& name, QWidget* parent) : PictureTile(name, 56, 3, parent) {}

protected:
    void paintPlaceholder(QPainter& painter, const QRectF& box) override {
        painter.setPen(QPen(withAlpha(Theme::textTertiary(), 0.3), 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setFont(controls::caption2Font());
        painter.setPen(Theme::textTertiary());
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("--"));
    }
    void paintOver(QPainter& painter, const QRectF& box) override {
        if (!active_) return;
        painter.setPen(QPen(accentOf(this), 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    QColor labelColor() const override { return active_ ? accentOf(this) : Theme::textSecondary(); }
};

// A well of the new-set form: a dashed square with a plus until a picture is chosen.
class UploadWell final : public PictureTile {
public:
    UploadWell(const QString& name, QWidget* parent) : PictureTile(name, 50, 2, parent) {}

protected:
    void paintPlaceholder(QPainter& painter, const QRectF& box) override {
        QPen dashed(withAlpha(Theme::textTertiary(), 0.5), 1);
        dashed.setDashPattern({4, 4});
        painter.setPen(dashed);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(Theme::textTertiary(), 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = box.center();
        painter.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
    }
};

// A corner of the frame: a small screen with its logo marker in that corner.
class PositionButton final : public QAbstractButton {
public:
    PositionButton(LogoPosition position, QWidget* parent) : QAbstractButton(parent), position_(position) {
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const std::string_view raw = rawValue(position);
        setAccessibleName(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    QSize sizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor accent = accentOf(this);
        const QRectF screen(width() / 2.0 - 20, height() / 2.0 - 15, 40, 30);
        QPainterPath shape;
        shape.addRoundedRect(screen, 3, 3);
        painter.fillPath(shape, selected ? withAlpha(accent, 0.1) : Theme::surfaceTertiary());
        painter.setPen(QPen(selected ? withAlpha(accent, 0.6) : withAlpha(Theme::textTertiary(), 0.3), 1));
        painter.drawRoundedRect(screen.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
        const QPointF centre = screen.center() + logoMarkerOffset(position_);
        QPainterPath marker;
        marker.addRoundedRect(QRectF(centre.x() - 5, centre.y() - 4, 10, 8), 1.5, 1.5);
        painter.fillPath(marker, selected ? accent : withAlpha(Theme::textSecondary(), 0.6));
    }

private:
    LogoPosition position_;
};

// The picker's face: the presented set's name and the up-down chevron on a rounded plate.
class SetPickerButton final : public QAbstractButton {
public:
    explicit SetPickerButton(QWidget* parent) : QAbstractButton(parent) {
        setFont(controls::subheadlineFont());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {120, fontMetrics().height() + 12}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(plate, Theme::surfaceTertiary());
        const qreal ratio = devicePixelRatioF();
        const QPixmap chevron =
            uiSymbolPixmap(QStringLiteral("chevron.up.chevron.down"), 10, Theme::textSecondary(), ratio);
        const QSizeF chevronSize = QSizeF(chevron.size()) / ratio;
        const QRectF text = QRectF(rect()).adjusted(10, 0, -10 - chevronSize.width() - 6, 0);
        painter.setPen(Theme::textPrimary());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(this->text(), Qt::ElideRight, int(text.width())));
        painter.drawPixmap(QPointF(width() - 10 - chevronSize.width(), (height() - chevronSize.height()) / 2),
                           chevron);
    }
};

QHBoxLayout* row(QWidget* box, int spacing, int top) {
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QPushButton* formButton(const QString& title, bool prominent, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(controls::captionFont());
    button->setCursor(Qt::PointingHandCursor);
    const QColor accent = accentOf(parent);
    if (prominent) {
        button->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 5px; "
                                             "padding: 3px 12px; } QPushButton:disabled { background: %2; color: %3; }")
                                  .arg(accent.name(), Theme::surfaceElevated().name(), Theme::textTertiary().name()));
    } else {
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 5px; "
                                             "padding: 3px 12px; }")
                                  .arg(Theme::textPrimary().name(), Theme::surfaceElevated().name()));
    }
    return button;
}

// A caption, a continuous slider and its percentage; no reset.
controls::ValueSlider* logoSlider(const QString& label, double lower, double upper, QWidget* parent) {
    controls::SliderOptions options =
        controls::SliderOptions::continuous(lower, upper, QStringLiteral("%.0f%%"), 100).withoutReset().captioned(label, 48);
    options.readoutWidth = 30;
    options.readoutAlignment = Qt::AlignCenter;
    return new controls::ValueSlider(options, parent);
}

}  // namespace


namespace {


// The sets and the overlay as one value: a set operation is one step, and only what it changed
// is assigned.
Binding<LogoBrand> brandBinding(EditorState& editor) {
    return Binding<LogoBrand>(
        editor, [](const EditorState& e) -> std::optional<LogoBrand> { return LogoBrand{e.logoSets(), e.logoOverlay()}; },
        [](EditorState& e, const LogoBrand& brand) {
            if (!(brand.sets == e.logoSets())) e.setLogoSets(brand.sets);
            if (!(brand.overlay == e.logoOverlay())) e.setLogoOverlay(brand.overlay);
        },
        {&EditorState::logoSetsChanged, &EditorState::logoOverlayChanged}, noUndoStep);
}

}  // namespace

LogoSection::LogoSection(EditorState& editor, kit::MediaChooser* media, QWidget* parent)
    : QWidget(parent), editor_(editor), media_(media), bindings_(new PanelBindings(editor, this)) {
    QVBoxLayout* stack = column(this, 8);
    stack->setAlignment(Qt::AlignTop);

    // Block 1: the set picker.
    pickerBlock_ = new QWidget(this);
    auto* pickerRow = row(pickerBlock_, 0, 0);
    picker_ = new SetPickerButton(pickerBlock_);
    pickerRow->addWidget(picker_);
    connect(picker_, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = setMenu();
        menu->popup(picker_->mapToGlobal(QPoint(0, picker_->height())));
    });
    stack->addWidget(pickerBlock_);

    // Block 2: the variants and the automatic choice.
    variantBlock_ = new QWidget(this);
    QVBoxLayout* variants = column(variantBlock_, 0);
    auto* tileRowBox = new QWidget(variantBlock_);
    auto* tileRow = row(tileRowBox, 6, 2);
    for (int i = 0; i < 3; ++i) {
        auto* tile = new VariantTile(QString::fromLatin1(kVariantNames[i]), tileRowBox);
        tiles_[static_cast<std::size_t>(i)] = tile;
        tileRow->addWidget(tile, 1);
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            const std::optional<LogoOverlay>& overlay = editor_.logoOverlay();
            const LogoVariantSet* set = presentedSet(overlay, editor_.logoSets());
            if (!overlay || !set) return;
            const std::optional<Data>& bytes =
                i == 0 ? set->darkImageData : (i == 1 ? set->lightImageData : set->colorImageData);
            if (!bytes) return;
            LogoOverlay changed = *overlay;
            changed.imageData = bytes;
            changed.autoSwitch = false;
            bind::record(editor_, records::logo).write(changed);
        });
    }
    variants->addWidget(tileRowBox);
    auto* autoBox = new QWidget(variantBlock_);
    auto* autoRow = row(autoBox, 0, 2 + 8);
    autoRow->addWidget(textLabel(QStringLiteral("Auto dark/light"), controls::captionFont(), Theme::textSecondary(), autoBox));
    autoRow->addStretch(1);
    auto* autoToggle = new controls::ToggleSwitch(autoBox);
    autoToggle->setAccessibleName(QStringLiteral("Auto dark/light"));
    auto_ = autoToggle;
    autoRow->addWidget(autoToggle);
    variants->addWidget(autoBox);
    bindings_->bind(auto_, bind::field(editor, &LogoOverlay::autoSwitch));
    stack->addWidget(variantBlock_);

    // Block 3: the new-set form.
    formBlock_ = new QWidget(this);
    formBlock_->setObjectName(QStringLiteral("newSetForm"));
    formBlock_->setAttribute(Qt::WA_StyledBackground);
    formBlock_->setStyleSheet(QStringLiteral("#newSetForm { background: %1; border-radius: 10px; }")
                                  .arg(Theme::surfaceSecondary().name()));
    QVBoxLayout* form = column(formBlock_, 10);
    form->setContentsMargins(10, 10, 10, 10);
    name_ = new QLineEdit(formBlock_);
    name_->setPlaceholderText(QStringLiteral("Set name"));
    name_->setFont(controls::subheadlineFont());
    form->addWidget(name_);
    auto* wellBox = new QWidget(formBlock_);
    auto* wellRow = row(wellBox, 6, 0);
    for (int i = 0; i < 3; ++i) {
        auto* well = new UploadWell(QString::fromLatin1(kVariantNames[i]), wellBox);
        wells_[static_cast<std::size_t>(i)] = well;
        wellRow->addWidget(well, 1);
        connect(well, &QAbstractButton::clicked, this, [this, i] { chooseImage(i); });
    }
    form->addWidget(wellBox);
    QLabel* hint = textLabel(QStringLiteral("Dark = for light backgrounds, Light = for dark backgrounds"),
                             controls::caption2Font(), Theme::textTertiary(), formBlock_);
    hint->setWordWrap(true);
    form->addWidget(hint);
    problem_ = textLabel(QString(), controls::caption2Font(), Theme::textSecondary(), formBlock_);
    problem_->setWordWrap(true);
    problem_->hide();
    form->addWidget(problem_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    cancel_ = formButton(QStringLiteral("Cancel"), false, formBlock_);
    add_ = formButton(QStringLiteral("Add"), true, formBlock_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(add_);
    form->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        adding_ = false;
        refresh();
    });
    connect(add_, &QPushButton::clicked, this, &LogoSection::addTypedSet);
    connect(name_, &QLineEdit::textChanged, this, [this] { refresh(); });
    stack->addWidget(formBlock_);

    // Block 4: corner, size and opacity.
    placementBlock_ = new QWidget(this);
    QVBoxLayout* placement = column(placementBlock_, 0);
    auto* positionBox = new QWidget(placementBlock_);
    QVBoxLayout* positionColumn = column(positionBox, 6);
    positionColumn->setContentsMargins(0, 6, 0, 0);
    positionColumn->addWidget(textLabel(QStringLiteral("Position"), controls::captionFont(), Theme::textSecondary(), positionBox));
    auto* cornerRow = new QHBoxLayout;
    cornerRow->setSpacing(4);
    const auto preset = bind::field(editor, &LogoOverlay::preset);
    bindings_->watch(preset);
    for (std::size_t i = 0; i < 4; ++i) {
        auto* button = new PositionButton(kPositions[i], positionBox);
        positions_[i] = button;
        cornerRow->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, preset, i] {
            preset.write(kPositions[i]);
            refresh();
        });
    }
    positionColumn->addLayout(cornerRow);
    placement->addWidget(positionBox);
    size_ = logoSlider(QStringLiteral("Size"), 0.03, 0.2, placementBlock_);
    size_->setContentsMargins(0, 6, 0, 0);
    placement->addWidget(size_);
    opacity_ = logoSlider(QStringLiteral("Opacity"), 0.0, 1.0, placementBlock_);
    opacity_->setContentsMargins(0, 2, 0, 0);
    placement->addWidget(opacity_);
    bindings_->bind(size_, bind::field(editor, &LogoOverlay::size));
    bindings_->bind(opacity_, bind::field(editor, &LogoOverlay::opacity));
    stack->addWidget(placementBlock_);

    bindings_->watch(&EditorState::logoSetsChanged);
    bindings_->onRefresh([this] { refresh(); });
    bindings_->refresh();
}

QString LogoSection::pickerTitle() const { return picker_->text(); }

bool LogoSection::isVariantTileActive(int index) const {
    return static_cast<VariantTile*>(tiles_[static_cast<std::size_t>(index)])->isActive();
}

QAbstractButton* LogoSection::positionButton(LogoPosition position) const {
    for (std::size_t i = 0; i < 4; ++i)
        if (kPositions[i] == position) return positions_[i];
    return nullptr;
}

QString LogoSection::problem() const { return problem_->text(); }

void LogoSection::refresh() {
    const std::optional<LogoOverlay>& overlay = editor_.logoOverlay();
    const std::vector<LogoVariantSet>& sets = editor_.logoSets();
    const LogoVariantSet* set = presentedSet(overlay, sets);
    // Offered over sets, or while one is being added; with neither, the section shows only where
    // the logo stands.
    pickerBlock_->setVisible(overlay && (!sets.empty() || adding_));
    picker_->setText(set ? QString::fromStdString(set->name) : QStringLiteral("Select set"));
    picker_->update();
    variantBlock_->setVisible(overlay && set && !adding_);
    if (overlay && set) {
        const std::optional<Data>* variants[3] = {&set->darkImageData, &set->lightImageData, &set->colorImageData};
        for (std::size_t i = 0; i < 3; ++i)
            static_cast<VariantTile*>(tiles_[i])->display(*variants[i], isVariantActive(*overlay, *variants[i]));
    }
    formBlock_->setVisible(overlay && adding_);
    for (std::size_t i = 0; i < 3; ++i) static_cast<UploadWell*>(wells_[i])->display(newImages_[i]);
    add_->setEnabled(canAddSet(name_->text().toStdString(), newImages_[0], newImages_[1]));
    placementBlock_->setVisible(overlay && !adding_);
    for (std::size_t i = 0; i < 4; ++i) {
        const QSignalBlocker quiet(positions_[i]);
        positions_[i]->setChecked(overlay && overlay->preset == kPositions[i]);
    }
}

QMenu* LogoSection::setMenu() {
    delete menu_;
    menu_ = new QMenu(this);
    const std::optional<LogoOverlay> overlay = editor_.logoOverlay();
    const qreal ratio = devicePixelRatioF();
    const auto icon = [ratio](const char* name) {
        return QIcon(uiSymbolPixmap(QString::fromLatin1(name), 12, Theme::textPrimary(), ratio));
    };
    for (const LogoVariantSet& set : editor_.logoSets()) {
        const QString name = QString::fromStdString(set.name);
        const bool checked = overlay && overlay->activeSetID == set.id;
        const Uuid id = set.id;
        const auto select = [this, id] {
            const std::optional<LogoOverlay>& now = editor_.logoOverlay();
            for (const LogoVariantSet& s : editor_.logoSets())
                if (s.id == id && now) bind::record(editor_, records::logo).write(selectSet(*now, s));
        };
        if (set.isBundled) {
            QAction* item = menu_->addAction(name, this, select);
            if (checked) item->setIcon(icon("checkmark"));
            continue;
        }
        QMenu* sub = menu_->addMenu(name);
        if (checked) sub->setIcon(icon("checkmark"));
        sub->addAction(icon("checkmark.circle"), QStringLiteral("Select"), this, select);
        sub->addAction(icon("trash"), QStringLiteral("Delete"), this, [this, id] {
            const auto brand = brandBinding(editor_);
            brand.write(deleteSet(*brand.read(), id, productLogoPicture(editor_.preferences().bundle())));
        });
    }
    menu_->addSeparator();
    menu_->addAction(icon("plus"), QStringLiteral("New Set..."), this, &LogoSection::openNewSetForm);
    return menu_;
}

void LogoSection::openNewSetForm() {
    name_->clear();
    newImages_ = {};
    problem_->clear();
    problem_->hide();
    adding_ = true;
    refresh();
}

void LogoSection::chooseImage(int well) {
    if (media_ == nullptr) return;
    media_->choose(kit::MediaKind::logo, this, [this, well](std::optional<std::filesystem::path> file) {
        if (!file) return;
        ++reading_;
        kit::runInBackground(
            this, [file = *file] { return logoPictureFile(file); },
            [this, well](kit::Outcome<Data> outcome) {
                --reading_;
                if (auto* failure = std::get_if<QString>(&outcome)) {
                    problem_->setText(*failure);
                    problem_->show();
                } else {
                    newImages_[static_cast<std::size_t>(well)] = std::move(std::get<Data>(outcome));
                    problem_->clear();
                    problem_->hide();
                }
                refresh();
            },
            QStringLiteral("The picture could not be read."));
    });
}

void LogoSection::addTypedSet() {
    const std::string name = name_->text().toStdString();
    if (!canAddSet(name, newImages_[0], newImages_[1])) return;
    LogoVariantSet set;
    set.id = Uuid::random();
    set.name = name;
    set.darkImageData = newImages_[0];
    set.lightImageData = newImages_[1];
    set.colorImageData = newImages_[2];
    const auto brand = brandBinding(editor_);
    brand.write(addSet(*brand.read(), std::move(set)));
    adding_ = false;
    refresh();
}

}  // namespace zelvo

#include "editor/panels/CloserSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelBindings.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/ThumbnailLoader.h"
#include "platform/ui/UiSymbols.h"
#include "state/CloserClips.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

using controls::setTextColor;

// The first frame fitted into 48 x 36 over the tertiary surface, or a film symbol.
class CloserThumbnail final : public QWidget {
public:
    explicit CloserThumbnail(QWidget* parent) : QWidget(parent) { setFixedSize(CloserSection::kThumbnailSize); }
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        update();
    }
    bool hasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, Theme::surfaceTertiary());
        if (picture_.isNull()) {
            const qreal ratio = devicePixelRatioF();
            const QPixmap film = uiSymbolPixmap(QStringLiteral("film"), 10, Theme::textTertiary(), ratio);
            const QSizeF size = QSizeF(film.size()) / ratio;
            painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), film);
            return;
        }
        painter.setClipPath(shape);
        QSizeF drawn = QSizeF(picture_.size()) / picture_.devicePixelRatio();
        drawn.scale(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                                 drawn.height()),
                          picture_);
    }

private:
    QImage picture_;
};

// One line of text, shortened in the middle to the width it is given.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QString shown() const { return fontMetrics().elidedText(text(), Qt::ElideMiddle, width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown());
    }
};

}  // namespace

CloserSection::CloserSection(EditorState& editor, const PanelServices& services, QWidget* parent)
    : QWidget(parent), editor_(editor), services_(services), bindings_(new PanelBindings(editor, this)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    thumbnail_ = new CloserThumbnail(this);
    row->addWidget(thumbnail_, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    name_ = new ElidedLabel(this);
    name_->setFont(controls::captionFont());
    setTextColor(name_, Theme::textSecondary());
    text->addWidget(name_);
    choose_ = new QPushButton(QStringLiteral("Choose Video..."), this);
    choose_->setFont(controls::captionFont());
    choose_->setCursor(Qt::PointingHandCursor);
    choose_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 5px; "
                                          "padding: 3px 10px; } QPushButton:disabled { color: %3; }")
                               .arg(Theme::textPrimary().name(), Theme::surfaceElevated().name(),
                                    Theme::textTertiary().name()));
    text->addWidget(choose_, 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    stack->addLayout(row);
    problem_ = new QLabel(this);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->setFont(controls::caption2Font());
    setTextColor(problem_, Theme::textSecondary());
    problem_->hide();
    stack->addWidget(problem_);

    CloserClips& clips = editor.closerClips();
    connect(choose_, &QPushButton::clicked, this, [this] {
        if (services_.media == nullptr) return;
        services_.media->choose(kit::MediaKind::movie, this, [this](std::optional<std::filesystem::path> file) {
            if (!file) return;
            problem_->hide();
            problem_->clear();
            editor_.closerClips().choose(*file);
        });
    });
    connect(&clips, &CloserClips::failed, this, [this](const QString& message) {
        problem_->setText(message);
        problem_->show();
    });
    connect(&clips, &CloserClips::busyChanged, this,
            [this] { choose_->setEnabled(!editor_.closerClips().isBusy()); });
    choose_->setEnabled(!clips.isBusy());

    bindings_->watch(&EditorState::closerSettingsChanged);
    bindings_->onRefresh([this] { refresh(); });
    bindings_->refresh();
}

QString CloserSection::fileName() const { return name_->isHidden() ? QString() : name_->text(); }
QString CloserSection::shownFileName() const {
    return name_->isHidden() ? QString() : static_cast<ElidedLabel*>(name_)->shown();
}
bool CloserSection::hasThumbnail() const { return static_cast<CloserThumbnail*>(thumbnail_)->hasPicture(); }
QString CloserSection::problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void CloserSection::refresh() {
    const std::optional<std::filesystem::path>& url = editor_.closerSettings().videoURL;
    name_->setVisible(url.has_value());
    if (url) {
        const QString name = QString::fromStdString(url->filename().string());
        name_->setText(name);
        name_->setToolTip(name);
    }
    // A new movie replaces the frame shown when its own arrives; a failed one keeps it.
    if (url != shown_) {
        shown_ = url;
        if (url) loadThumbnail(*url);
    }
}

void CloserSection::loadThumbnail(const std::filesystem::path& movie) {
    if (services_.thumbnails == nullptr) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(kThumbnailSize.width() * ratio)), int(std::lround(kThumbnailSize.height() * ratio)));
    services_.thumbnails->request({movie, pixels, Qt::KeepAspectRatio, kit::ThumbnailSource::movie}, this,
                                  [this, ratio](const kit::Thumbnail& thumbnail) {
                                      if (!thumbnail.ok()) return;
                                      QImage picture = thumbnail.image;
                                      picture.setDevicePixelRatio(ratio);
                                      static_cast<CloserThumbnail*>(thumbnail_)->setPicture(std::move(picture));
                                  });
}

}  // namespace zelvo

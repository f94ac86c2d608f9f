#include "overlays/CountdownPanel.h"

#include "overlays/OverlayScreens.h"
#include "overlays/SoftShadow.h"
#include "platform/image/Fonts.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <map>

namespace zelvo::overlays {

class CountdownView final : public QWidget {
public:
    CountdownView() {
        preparePanel(*this, PanelKind::showOnly);
        animation_.setStartValue(0.0);
        animation_.setEndValue(1.0);
        animation_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    int seconds = 0;
    CountdownPanel::Entrance from{1, 1, {}};
    QVariantAnimation animation_;

    double progress() const {
        const double t = double(animation_.currentTime()) / std::max(1, animation_.duration());
        return animation_.easingCurve().valueForProgress(std::clamp(t, 0.0, 1.0));
    }
    double scale() const { return from.scale + (1 - from.scale) * progress(); }
    double opacity() const { return from.opacity + (1 - from.opacity) * progress(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);

        const QFont numberFont = systemFont(200, FontFaceWeight::Black);
        const QFont captionFont = systemFont(22, FontFaceWeight::Medium);
        const QString number = QString::number(seconds);
        const QFontMetricsF nm(numberFont), cm(captionFont);
        const double numberHeight = nm.ascent() + nm.descent(), captionHeight = cm.height();
        const double top = (height() - (numberHeight + 12 + captionHeight)) / 2;
        const QPointF numberCentre(width() / 2.0, top + numberHeight / 2);

        const Shadows& shadows = shadowsFor(number, numberFont);
        p.setOpacity(opacity());
        p.save();
        p.translate(numberCentre);
        p.scale(scale(), scale());
        for (const SoftShadow& shadow : shadows.number) paintShadow(p, shadow);
        p.fillPath(shadows.numberPath, Qt::white);
        p.restore();

        const double captionTop = top + numberHeight + 12;
        p.save();
        p.translate(width() / 2.0, captionTop + captionHeight / 2);
        paintShadow(p, shadows.caption);
        p.fillPath(shadows.captionPath, QColor::fromRgbF(1, 1, 1, 0.8f));
        p.restore();
    }

private:
    struct Shadows {
        QPainterPath numberPath, captionPath;  // centred on the origin
        std::vector<SoftShadow> number;
        SoftShadow caption;
    };

    static QPainterPath centred(const QString& text, const QFont& font) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QFontMetricsF m(font);
        const double w = m.horizontalAdvance(text);
        return path.translated(-w / 2, (m.ascent() - m.descent()) / 2);
    }

    // Blurring a 200-point number is costly: each one's shadows are made once.
    const Shadows& shadowsFor(const QString& number, const QFont& font) {
        auto it = cache_.find(number);
        if (it != cache_.end()) return it->second;
        Shadows s;
        s.numberPath = centred(number, font);
        s.number.push_back(softShadow(s.numberPath, QColor::fromRgbF(0, 0, 0, 0.7f), 30, {0, 4}));
        s.number.push_back(softShadow(s.numberPath, QColor::fromRgbF(0, 0, 0, 0.4f), 60, {0, 8}));
        s.captionPath = centred(QString::fromUtf8(CountdownPanel::kCaption), systemFont(22, FontFaceWeight::Medium));
        s.caption = softShadow(s.captionPath, QColor::fromRgbF(0, 0, 0, 0.6f), 10, {0, 0});
        return cache_.emplace(number, std::move(s)).first->second;
    }

    std::map<QString, Shadows> cache_;
};

CountdownPanel::CountdownPanel(QObject* parent) : QObject(parent) {}
CountdownPanel::~CountdownPanel() = default;

void CountdownPanel::show(int seconds) {
    if (!view_) {
        // The screen with the keyboard focus, else the primary one; none: nothing is shown.
        QScreen* screen = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->screen() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        view_ = std::make_unique<CountdownView>();
        view_->setGeometry(screen->geometry());
        view_->seconds = seconds;
        play(kFirstShow);
    } else if (seconds != view_->seconds) {
        view_->seconds = seconds;
        play(kChange);
    }
    view_->show();
    view_->raise();
}

void CountdownPanel::hide() {
    if (view_) view_->hide();
    view_.reset();
}

void CountdownPanel::play(const Entrance& entrance) {
    entrance_ = &entrance;
    view_->from = entrance;
    view_->animation_.stop();
    view_->animation_.setDuration(int(entrance.duration.count()));
    view_->animation_.start();
    view_->update();
}

QWidget* CountdownPanel::panel() const { return view_.get(); }
int CountdownPanel::seconds() const { return view_ ? view_->seconds : 0; }
double CountdownPanel::scale() const { return view_ ? view_->scale() : 1; }
double CountdownPanel::opacity() const { return view_ ? view_->opacity() : 0; }
QVariantAnimation* CountdownPanel::animation() const { return view_ ? &view_->animation_ : nullptr; }

}  // namespace zelvo::overlays

#pragma once
// The small pieces of the recording bars: a source tab button, the status chip that labels the
// camera, microphone and system-audio menus (for the microphone with an icon that fills with the
// level), and the segmented level meter. Each repaints only itself, and a level change only when
// what is drawn changes. Thread: main thread.

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <optional>

class QVariantAnimation;

namespace zelvo {

class SourceTabButton final : public QAbstractButton {
    Q_OBJECT
public:
    SourceTabButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return {58, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    bool selected_ = false;
    bool hovered_ = false;
};

// The level as the microphone icon shows it: rises in 0.06 s, falls in 0.28 s.
class LevelSmoother final : public QObject {
    Q_OBJECT
public:
    explicit LevelSmoother(QObject* parent = nullptr);
    // The first value is taken at once; later ones are eased to.
    void setTarget(float level);
    double value() const { return value_; }
    double target() const { return target_; }

signals:
    void valueChanged();

private:
    QVariantAnimation* animation_;
    double value_ = 0;
    double target_ = 0;
    bool started_ = false;
};

class StatusChip final : public QToolButton {
    Q_OBJECT
public:
    StatusChip(QString symbol, QString label, int maxLabelCharacters, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setLabel(const QString& label);
    void setActive(bool active);
    // Present: the icon fills with the level.
    void setMicLevel(std::optional<float> level);
    QString shownLabel() const;
    const QString& symbol() const { return symbol_; }
    bool isActive() const { return active_; }
    bool showsLevel() const { return micLevel_.has_value(); }
    double shownFill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect iconRect() const;

    QString symbol_;
    QString label_;
    int maxCharacters_;
    bool active_ = false;
    bool hovered_ = false;
    std::optional<float> micLevel_;
    LevelSmoother* smoother_;
    int paintedFillStep_ = -1;  // the fill last asked to be painted, in half points of the icon
};

class AudioLevelBar final : public QWidget {
    Q_OBJECT
public:
    explicit AudioLevelBar(int barCount = 16, QWidget* parent = nullptr);
    void setLevel(float level);
    int litBars() const { return lit_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int barCount_;
    int lit_ = 1;
};

}  // namespace zelvo

#pragma once
// The dark card the gate screens draw in the borderless window: a top-to-bottom gradient from black
// to black at 0.6, radius 18, a soft shadow and a hairline outline, inside a 40-point margin.
// Thread: main thread.

#include <QtWidgets/QWidget>

namespace zelvo {

class CardFrame final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 40;
    static constexpr double kRadius = 18;

    // `cardSize` is the card's own size; the widget is that plus the margin on every side.
    explicit CardFrame(QSize cardSize, QWidget* parent = nullptr);

    // The card's area, where the content goes.
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

// A button drawn as the screens' filled or outlined rounded bar.
class CardButton final : public QWidget {
    Q_OBJECT
public:
    enum class Style { filled, outlined, plain };

    CardButton(QString text, QWidget* parent = nullptr);
    void setText(QString text);
    QString text() const { return text_; }
    void setStyle(Style style);
    Style style() const { return style_; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    Style style_ = Style::filled;
    QFont font_;
    QColor textColor_;
};

}  // namespace zelvo

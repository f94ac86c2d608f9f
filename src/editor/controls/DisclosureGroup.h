#pragma once
// A title with a disclosure arrow over a content column: a click on the title row shows or hides
// the content; the title row itself always stays. Starts expanded. Main thread.

#include <QtWidgets/QWidget>

class QToolButton;
class QVBoxLayout;

namespace zelvo::controls {

class DisclosureGroup final : public QWidget {
    Q_OBJECT
public:
    explicit DisclosureGroup(const QString& title, QWidget* parent = nullptr);
    // The title as shown, without the escaping of ampersands the button needs.
    QString title() const;
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);  // no signal
    // The title row: the arrow and the title; its font and text colour are the host's to set.
    QToolButton* header() const { return header_; }
    void setTitleColor(const QColor& color);
    // The content column; rows added here hide with it.
    QWidget* content() const { return content_; }
    QVBoxLayout* contentLayout() const { return contentLayout_; }

signals:
    void expandedChanged(bool expanded);

private:
    void showState();

    bool expanded_ = true;
    QColor titleColor_;
    QToolButton* header_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
};

}  // namespace zelvo::controls

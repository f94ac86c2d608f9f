#pragma once
// The sections the layer inspectors are built of. `InspectorSection` is a collapsible section: its
// title upper-cased in the caption style, semibold, secondary colour, beside a disclosure arrow,
// over a column of rows; a full-width divider follows. It starts expanded each time it is made and
// collapsing hides only the rows. `InspectorSectionWithToggle` has the same title with a switch in
// place of the arrow; its rows exist only while the switch is on and are built afresh each time it
// turns on. Neither keeps anything of the host's. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace zelvo::controls {

class DisclosureGroup;
class ToggleSwitch;

class InspectorSection final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorSection(const QString& title, QWidget* parent = nullptr);
    // As given, in mixed case; the title row shows it upper-cased.
    QString title() const { return title_; }
    QString shownTitle() const;
    // A row of the section's column (6 px apart, 8 px below the last).
    void addRow(QWidget* row);
    QVBoxLayout* rows() const;
    bool isExpanded() const;
    void setExpanded(bool expanded);  // no signal
    DisclosureGroup* group() const { return group_; }
    QWidget* divider() const { return divider_; }

private:
    QString title_;
    DisclosureGroup* group_;
    QWidget* divider_;
};

class InspectorSectionWithToggle final : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget*(QWidget* parent)>;

    InspectorSectionWithToggle(const QString& title, bool on, ContentFactory content, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString shownTitle() const;
    bool isOn() const { return on_; }
    // Builds the rows afresh when it turns on, removes them when it turns off.
    void setOn(bool on);  // no signal
    // The rows, while on; null while off.
    QWidget* content() const { return content_; }
    ToggleSwitch* toggle() const { return toggle_; }
    QWidget* divider() const { return divider_; }

signals:
    void toggled(bool on);

private:
    void showContent();

    QString title_;
    bool on_;
    ContentFactory factory_;
    QLabel* titleLabel_;
    ToggleSwitch* toggle_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
    QWidget* divider_;
};

}  // namespace zelvo::controls

#pragma once
// Choosing a font family from every installed family, each row drawn in its own family. The caption
// picker writes the caption style's font and reports its usage events; the twin with a preview
// tells its host the family under the pointer while the list is open. Thread: main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QAbstractButton;
class QFrame;
class QListWidget;
class QListWidgetItem;

namespace zelvo {

class AnalyticsService;

class FontPickerBase : public QWidget {
    Q_OBJECT
public:
    // `families` lists the installed families (the font database's when none).
    FontPickerBase(std::function<std::vector<QString>()> families, QWidget* parent);

    QString selectedFont() const { return selected_; }
    // The installed family the selected one is drawn in, which the button shows.
    QString drawnFont() const;
    void setSelectedFont(const QString& family);
    bool isListOpen() const;
    QAbstractButton* button() const { return button_; }
    QListWidget* list() const { return list_; }

    void openList();
    // As a press on the row of that family.
    void chooseFamily(const QString& family);
    // As the pointer entering a row (an empty family: leaving the list).
    void hoverFamily(const std::optional<QString>& family);
    const std::optional<QString>& hoveredFont() const { return hovered_; }

signals:
    void fontChosen(const QString& family);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void opened() {}
    virtual void chosen(const QString&) {}
    virtual void hovered(const std::optional<QString>&) {}
    virtual bool paintsHover() const { return true; }

private:
    void fillList();
    void restyleRows();

    std::function<std::vector<QString>()> families_;
    QString selected_;
    std::optional<QString> hovered_;
    QAbstractButton* button_;
    QFrame* popup_;
    QListWidget* list_;
};

class CaptionFontPicker final : public FontPickerBase {
    Q_OBJECT
public:
    CaptionFontPicker(AnalyticsService* analytics, std::function<std::vector<QString>()> families = {},
                      QWidget* parent = nullptr);

protected:
    void opened() override;
    void chosen(const QString& family) override;

private:
    AnalyticsService* analytics_;
};

class FontPickerWithPreview final : public FontPickerBase {
    Q_OBJECT
public:
    explicit FontPickerWithPreview(std::function<std::vector<QString>()> families = {}, QWidget* parent = nullptr);
    QString previewFont() const { return preview_; }

signals:
    void previewFontChanged(const QString& family);

protected:
    void chosen(const QString& family) override;
    void hovered(const std::optional<QString>& family) override;
    bool paintsHover() const override { return false; }

private:
    QString preview_;
};

}  // namespace zelvo

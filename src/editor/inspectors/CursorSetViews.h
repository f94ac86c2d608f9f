#pragma once
// The cursor panel's views of the active cursor set: the preview box of one variant, the row that
// colours all four variants at once, and the editor of one variant. They show what they are given
// and report the user's changes by signals; the panel writes them. Main thread.

#include "model/CursorSetEditing.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvo {

namespace controls {
class AlphaColorWell;
class MenuPicker;
}  // namespace controls

// A picture file as a custom cursor's image: read with a size cap, decoded within the image
// limits, shrunk to at most `kCursorImageMaxSide` on its longer side and stored as PNG. Throws
// zelvo::Error with the reason in the program's words. Any thread.
inline constexpr int kCursorImageMaxSide = 256;
inline constexpr std::uint64_t kCursorImageMaxFileBytes = 16ull << 20;
Data cursorImageBytes(const std::filesystem::path& file);

// The symbol a box draws for `variant`: its kind's, or for a symbol variant its own name when the
// symbol table holds it, else "questionmark".
QString cursorBoxSymbol(const CursorVariant& variant);

class CursorVariantBox final : public QAbstractButton {
    Q_OBJECT
public:
    CursorVariantBox(CursorVariantSlot slot, QWidget* parent = nullptr);
    CursorVariantSlot slot() const { return slot_; }
    void showVariant(const CursorVariant& variant, bool editing);
    bool isEditing() const { return editing_; }
    QString symbol() const { return symbol_; }
    // The icon's colour: the fill, fainter when the fill is nearly clear.
    QColor tint() const { return tint_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CursorVariantSlot slot_;
    bool editing_ = false;
    QString symbol_;
    QColor tint_;
    QPixmap icon_;  // drawn once per symbol and tint
};

// "Fill" and "Stroke" with a colour well each; "(mixed)" when the four variants differ.
class CursorSetColorRow final : public QWidget {
    Q_OBJECT
public:
    explicit CursorSetColorRow(QWidget* parent = nullptr);
    void showSet(const CursorSet& active);
    QLabel* fillLabel() const { return fillLabel_; }
    QLabel* strokeLabel() const { return strokeLabel_; }
    controls::AlphaColorWell* fillWell() const { return fill_; }
    controls::AlphaColorWell* strokeWell() const { return stroke_; }

signals:
    void fillChosen(const zelvo::CodableColor& color);
    void strokeChosen(const zelvo::CodableColor& color);

private:
    QLabel* fillLabel_;
    QLabel* strokeLabel_;
    controls::AlphaColorWell* fill_;
    controls::AlphaColorWell* stroke_;
};

// "Edit <shape>": the kind menu, the symbol name or the picture, and the two colours. Every change
// is reported as the whole changed variant. The picture's thumbnail is decoded on a worker.
class CursorVariantEditor final : public QWidget {
    Q_OBJECT
public:
    explicit CursorVariantEditor(QWidget* parent = nullptr);
    void showVariant(const CursorVariant& variant, const QString& slotLabel);
    const CursorVariant& variant() const { return variant_; }
    // A failure to read a chosen picture, in the program's words; empty hides it.
    void showMessage(const QString& message);
    void setChoosing(bool choosing);

    QLabel* title() const { return title_; }
    controls::MenuPicker* kindPicker() const { return kind_; }
    QWidget* symbolRow() const { return symbolRow_; }
    QLineEdit* symbolField() const { return symbol_; }
    QWidget* imageRow() const { return imageRow_; }
    QLabel* thumbnail() const { return thumbnail_; }
    QPushButton* chooseImageButton() const { return choose_; }
    QLabel* message() const { return message_; }
    controls::AlphaColorWell* fillWell() const { return fill_; }
    controls::AlphaColorWell* strokeWell() const { return stroke_; }

signals:
    void variantEdited(const zelvo::CursorVariant& variant);
    void chooseImageRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showThumbnail();

    CursorVariant variant_;
    QLabel* title_;
    controls::MenuPicker* kind_;
    QWidget* symbolRow_;
    QLineEdit* symbol_;
    QWidget* imageRow_;
    QLabel* thumbnail_;
    QPushButton* choose_;
    QLabel* message_;
    controls::AlphaColorWell* fill_;
    controls::AlphaColorWell* stroke_;
    const void* thumbnailOf_ = nullptr;  // the bytes the thumbnail shows or is being decoded from
};

}  // namespace zelvo

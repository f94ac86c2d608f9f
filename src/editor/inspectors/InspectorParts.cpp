#include "editor/inspectors/InspectorParts.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/OutsideFile.h"
#include "ui/Theme.h"

#include <QtCore/QBuffer>
#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

QWidget* stepRow(const StepRowSpec& spec, PanelBindings& bindings, const Binding<double>& binding, QWidget* parent) {
    auto* slider = new controls::ValueSlider(controls::SliderOptions::stepped(spec.lower, spec.upper, spec.step, QString::fromUtf8(spec.format)));
    bindings.bind(slider, binding);
    if (const std::optional<double> scale = spec.displayScale) {
        // The readout follows the knob during a drag and the field after any other change.
        QObject::connect(slider, &controls::ValueSlider::valueEdited, slider,
                         [slider, s = *scale](double value) { slider->setDisplayValue(value * s); });
        bindings.onRefresh([slider, binding, s = *scale] {
            if (const std::optional<double> value = binding.read(); value && !slider->isEditing())
                slider->setDisplayValue(*value * s);
        });
    }
    return new controls::InspectorRow(QString::fromUtf8(spec.label), slider, parent);
}

controls::ValueSlider* stepSliderOf(QWidget* row) {
    auto* inspectorRow = qobject_cast<controls::InspectorRow*>(row);
    return inspectorRow != nullptr ? qobject_cast<controls::ValueSlider*>(inspectorRow->content()) : nullptr;
}

QVBoxLayout* inspectorColumn(QWidget* view, int spacing) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

namespace {

// A wrapped label as tall as the font's own measure of its lines: QLabel's layout rounds the
// height of three or more lines down by a pixel, which clips a last line's descenders.
// Measured once per width and text: a panel lays itself out again whenever a label changes.
class WrappedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        if (width == measuredWidth_ && text() == measuredText_) return measuredHeight_;
        const QMargins m = contentsMargins();
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - m.left() - m.right()), 1 << 20),
                                                        int(alignment()) | Qt::TextWordWrap, text());
        measuredWidth_ = width;
        measuredText_ = text();
        measuredHeight_ = std::max(QLabel::heightForWidth(width), needed.height() + m.top() + m.bottom());
        return measuredHeight_;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange) measuredWidth_ = -1;
        QLabel::changeEvent(event);
    }

private:
    mutable int measuredWidth_ = -1;
    mutable QString measuredText_;
    mutable int measuredHeight_ = 0;
};

}  // namespace

QLabel* footnoteLabel(const QString& text, QWidget* parent) {
    auto* label = new WrappedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(controls::caption2Font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    label->setPalette(palette);
    return label;
}

Data downscaledPictureBytes(const std::filesystem::path& file, std::uint64_t maxFileBytes, int maxSide,
                            const char* domain) {
    const OutsideFile opened = OutsideFile::open(file, maxFileBytes);
    const std::vector<std::uint8_t> bytes = opened.readAll();
    ImageDecodeLimits limits;
    limits.coverWidth = maxSide;
    limits.coverHeight = maxSide;
    QImage image = decodeImage(bytes, limits).toQImage();
    if (image.isNull()) throw Error(domain, 1, "The picture could not be read.");
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw Error(domain, 2, "The picture could not be stored.");
    return Data(png.begin(), png.end());
}

QColor inspectorAccent(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

}  // namespace zelvo

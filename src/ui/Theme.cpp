#include "ui/Theme.h"

namespace zelvo {
namespace {

QColor rgb8(int red, int green, int blue) { return QColor(red, green, blue); }
QColor white(double level) { return QColor::fromRgbF(level, level, level); }
QColor rgbF(double red, double green, double blue) { return QColor::fromRgbF(red, green, blue); }

}  // namespace

QColor Theme::brandPrimary() { return rgb8(221, 176, 0); }
QColor Theme::surfaceBase() { return white(0.08); }
QColor Theme::surfacePrimary() { return white(0.10); }
QColor Theme::surfaceSecondary() { return white(0.12); }
QColor Theme::surfaceTertiary() { return white(0.15); }
QColor Theme::surfaceElevated() { return white(0.18); }
QColor Theme::textPrimary() { return white(0.75); }
QColor Theme::textSecondary() { return white(0.50); }
QColor Theme::textTertiary() { return white(0.40); }
QColor Theme::destructive() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }

QPalette Theme::palette() {
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor& color, const QColor& disabled) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, surfacePrimary(), surfacePrimary());
    set(QPalette::WindowText, textPrimary(), textTertiary());
    set(QPalette::Base, surfaceBase(), surfaceBase());
    set(QPalette::AlternateBase, surfaceSecondary(), surfaceSecondary());
    set(QPalette::Text, textPrimary(), textTertiary());
    set(QPalette::PlaceholderText, textTertiary(), textTertiary());
    set(QPalette::Button, surfaceTertiary(), surfaceSecondary());
    set(QPalette::ButtonText, textPrimary(), textTertiary());
    set(QPalette::BrightText, white(1.0), white(1.0));
    set(QPalette::Light, surfaceElevated(), surfaceElevated());
    set(QPalette::Midlight, surfaceTertiary(), surfaceTertiary());
    set(QPalette::Mid, surfaceSecondary(), surfaceSecondary());
    set(QPalette::Dark, surfaceBase(), surfaceBase());
    set(QPalette::Shadow, white(0.0), white(0.0));
    set(QPalette::Highlight, brandPrimary(), surfaceTertiary());
    set(QPalette::HighlightedText, white(0.0), textTertiary());
    set(QPalette::ToolTipBase, surfaceElevated(), surfaceElevated());
    set(QPalette::ToolTipText, textPrimary(), textPrimary());
    set(QPalette::Link, brandPrimary(), textTertiary());
    return p;
}

QColor Theme::trackScreen() { return rgb8(248, 233, 99); }
QColor Theme::trackCamera() { return rgb8(99, 154, 248); }
QColor Theme::trackMic() { return rgb8(144, 99, 248); }
QColor Theme::trackBgAudio() { return rgb8(248, 99, 126); }
QColor Theme::trackTranscript() { return rgb8(248, 99, 201); }
QColor Theme::trackCursor() { return rgb8(244, 243, 231); }
QColor Theme::trackLogo() { return rgb8(60, 40, 103); }
QColor Theme::trackOverlays() { return rgb8(43, 73, 125); }
QColor Theme::trackDrawing() { return rgb8(196, 236, 112); }
QColor Theme::inactiveFill() { return rgbF(0.557, 0.557, 0.576); }
QColor Theme::keyframeActive() { return rgbF(0.686, 0.322, 0.871); }
QColor Theme::rightClickMark() { return rgbF(0.95, 0.55, 0.2); }
QColor Theme::doubleClickMark() { return rgbF(0.9, 0.3, 0.9); }

const std::array<GradientPreset, 8>& Theme::gradientPresets() {
    static const std::array<GradientPreset, 8> presets{{
        {"Night", {rgbF(0.05, 0.05, 0.2), rgbF(0.1, 0.05, 0.3)}},
        {"Sunset", {rgbF(1.0, 0.4, 0.2), rgbF(0.8, 0.1, 0.4)}},
        {"Ocean", {rgbF(0.0, 0.3, 0.6), rgbF(0.0, 0.6, 0.8)}},
        {"Forest", {rgbF(0.05, 0.25, 0.1), rgbF(0.1, 0.4, 0.2)}},
        {"Vapor", {rgbF(0.6, 0.0, 0.8), rgbF(0.0, 0.8, 0.9)}},
        {"Candy", {rgbF(1.0, 0.7, 0.8), rgbF(0.8, 0.5, 1.0)}},
        {"Dusk", {rgbF(0.2, 0.1, 0.4), rgbF(0.6, 0.3, 0.2)}},
        {"Ice", {rgbF(0.7, 0.9, 1.0), rgbF(0.4, 0.7, 0.9)}},
    }};
    return presets;
}

const std::array<ColorPreset, 12>& Theme::colorPresets() {
    static const std::array<ColorPreset, 12> presets{{
        {"Black", white(0.0)},
        {"Charcoal", white(0.08)},
        {"Dark Gray", white(0.15)},
        {"Navy", rgbF(0.05, 0.1, 0.25)},
        {"Deep Purple", rgbF(0.15, 0.05, 0.3)},
        {"Dark Blue", rgbF(0.05, 0.1, 0.35)},
        {"Graphite", white(0.25)},
        {"Slate", rgbF(0.18, 0.2, 0.25)},
        {"Cream", white(0.95)},
        {"White", white(1.0)},
        {"Sand", rgbF(0.93, 0.87, 0.75)},
        {"Blush", rgbF(0.97, 0.88, 0.88)},
    }};
    return presets;
}

}  // namespace zelvo

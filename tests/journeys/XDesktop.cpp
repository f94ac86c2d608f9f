#include "XDesktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>

namespace zelvo::journey {
namespace {

template <typename T>
struct Freed {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed<T>>;

// A person's pace between the events of one gesture.
void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

// Keysym to the keycode that gives it, and whether Shift is needed.
struct XDesktop::Keys {
    std::map<std::uint32_t, std::pair<std::uint8_t, bool>> codes;
};

XDesktop::XDesktop() : keys_(std::make_unique<Keys>()) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    root_ = screen->root;
    size_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
    const std::uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<std::uint8_t>(count)), nullptr));
    if (!mapping) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int per = mapping->keysyms_per_keycode;
    for (int i = 0; i < count; ++i) {
        for (int level = 0; level < std::min(per, 2); ++level) {
            const xcb_keysym_t sym = syms[i * per + level];
            if (sym != 0 && !keys_->codes.contains(sym))
                keys_->codes[sym] = {static_cast<std::uint8_t>(first + i), level == 1};
        }
    }
}

XDesktop::~XDesktop() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

bool XDesktop::isConnected() const { return connection_ != nullptr && xcb_connection_has_error(connection_) == 0; }

QSize XDesktop::screenSize() const { return size_; }

void XDesktop::settle() const {
    // A round trip: the server has handled every event sent so far.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void XDesktop::moveTo(QPoint where) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(where.x()),
                        static_cast<std::int16_t>(where.y()), 0);
    settle();
    pause(40);
}

void XDesktop::button(int number, bool down) {
    xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(number),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void XDesktop::click(QPoint where, int number) {
    moveTo(where);
    button(number, true);
    pause(90);
    button(number, false);
    pause(60);
}

void XDesktop::drag(QPoint from, QPoint to) {
    moveTo(from);
    button(1, true);
    pause(90);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) moveTo(from + (to - from) * i / kSteps);
    pause(60);
    button(1, false);
    pause(60);
}

void XDesktop::keycode(std::uint8_t code, bool down) {
    xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void XDesktop::key(std::uint32_t sym, bool control, bool shift) {
    const auto found = keys_->codes.find(sym);
    if (found == keys_->codes.end()) return;
    const auto held = [this](std::uint32_t modifier, bool down) {
        const auto code = keys_->codes.find(modifier);
        if (code != keys_->codes.end()) keycode(code->second.first, down);
    };
    const bool needsShift = shift || found->second.second;
    if (control) held(keysym::kControl, true);
    if (needsShift) held(keysym::kShift, true);
    keycode(found->second.first, true);
    pause(30);
    keycode(found->second.first, false);
    if (needsShift) held(keysym::kShift, false);
    if (control) held(keysym::kControl, false);
    pause(30);
}

void XDesktop::type(const QString& text) {
    // Printable ASCII keysyms are the characters' codes.
    for (const QChar c : text) key(c.unicode());
}

QImage XDesktop::screenshot() const {
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, static_cast<std::uint16_t>(size_.width()),
                      static_cast<std::uint16_t>(size_.height()), ~0u),
        nullptr));
    if (!image || image->depth != 24) return {};
    const QImage view(xcb_get_image_data(image.get()), size_.width(), size_.height(), QImage::Format_RGB32);
    return view.copy();
}

}  // namespace zelvo::journey

#include "recording/KeyTracker.h"

#include "model/KeyNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>

#include <array>
#include <utility>

namespace zelvo {

namespace {

// The keys as a Linux keyboard labels them; the arrows carry arrows.
constexpr std::array<std::pair<NamedKey, std::string_view>, 9> kKeyNames{{
    {NamedKey::Return, kEnterKeyName},
    {NamedKey::Tab, kTabKeyName},
    {NamedKey::Space, kSpaceKeyName},
    {NamedKey::Delete, kBackspaceKeyName},
    {NamedKey::Escape, kEscapeKeyName},
    {NamedKey::Left, "←"},
    {NamedKey::Right, "→"},
    {NamedKey::Down, "↓"},
    {NamedKey::Up, "↑"},
}};

constexpr std::array<std::pair<int, NamedKey>, 10> kQtNamedKeys{{
    {Qt::Key_Return, NamedKey::Return},
    {Qt::Key_Enter, NamedKey::Return},
    {Qt::Key_Tab, NamedKey::Tab},
    {Qt::Key_Space, NamedKey::Space},
    {Qt::Key_Backspace, NamedKey::Delete},
    {Qt::Key_Escape, NamedKey::Escape},
    {Qt::Key_Left, NamedKey::Left},
    {Qt::Key_Right, NamedKey::Right},
    {Qt::Key_Down, NamedKey::Down},
    {Qt::Key_Up, NamedKey::Up},
}};

bool isQtModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

std::unique_ptr<InputTap> openX11Tap(std::shared_ptr<SerialQueue> queue, InputTapCallbacks callbacks) {
    return startInputTapX11(std::move(queue), std::move(callbacks));
}

}  // namespace

bool isShortcut(const KeyModifiers& m) { return m.control || m.super; }

std::string keyDisplayText(NamedKey named, const std::string& characters, const KeyModifiers& m) {
    std::string name;
    for (const auto& [key, text] : kKeyNames)
        if (key == named) name = text;
    if (named == NamedKey::None) name = QString::fromStdString(characters).toUpper().toStdString();
    if (!isShortcut(m)) return name;
    return keyComboText({m.control, m.alt, m.shift, m.super}, name);
}

std::optional<KeyPress> keyPressFromQt(const QKeyEvent& event, MediaTime time) {
    const int key = event.key();
    if (isQtModifierKey(key)) return std::nullopt;
    KeyPress press;
    press.time = time;
    press.keycode = event.nativeScanCode();
    for (const auto& [qtKey, named] : kQtNamedKeys)
        if (qtKey == key) press.named = named;
    press.characters = event.text().toStdString();
    // Qt names printable keys by their unshifted Latin-1 character in upper case.
    press.charactersIgnoringModifiers =
        key >= 0x20 && key <= 0xff ? QString(QChar(key)).toLower().toStdString() : press.characters;
    const auto mods = event.modifiers();
    press.modifiers = {mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::AltModifier),
                       mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::MetaModifier)};
    press.isRepeat = event.isAutoRepeat();
    return press;
}

KeyTracker::KeyTracker(const Clock& clock, TapFactory tapFactory)
    : clock_(clock), tapFactory_(tapFactory ? std::move(tapFactory) : TapFactory(openX11Tap)) {}

KeyTracker::~KeyTracker() { stop(); }

void KeyTracker::start(MediaTime startTime, const AtomicPauseFlag* pauseFlag) {
    stop();
    startTime_ = startTime;
    pauseFlag_ = pauseFlag;
    tapQueue_ = std::make_shared<SerialQueue>("zelvo.keytap");
    InputTapCallbacks callbacks;
    const std::weak_ptr<const int> alive = alive_;
    callbacks.onKey = [this, alive](const KeyPress& press) {
        if (press.isModifierKey) return;
        postToMainThread(alive, [this, press] { processTapKey(press); });
    };
    callbacks.onStop = [this, alive](const Error& error) {
        postToMainThread(alive, [this, error] {
            log("[RC] ⚠️ Key tap stopped: ", error.descriptionWithDomain(),
                ". Using local monitor only.");
            tap_.reset();
        });
    };
    try {
        tap_ = tapFactory_(tapQueue_, std::move(callbacks));
    } catch (const std::exception& e) {
        tap_.reset();
        log("[RC] ⚠️ Key tap failed (", std::string_view(e.what()), "). Using local monitor only.");
    }
    if (tap_) log("[RC] Key tracking started (XInput2 raw key events)");
    if (auto* app = QCoreApplication::instance(); app && !monitoring_) {
        app->installEventFilter(this);
        monitoring_ = true;
    }
}

void KeyTracker::stop() {
    if (tap_) {
        tap_->stop();
        tap_.reset();
    }
    tapQueue_.reset();
    if (monitoring_) {
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
        monitoring_ = false;
    }
}

void KeyTracker::processTapKey(const KeyPress& press) { record(press, press.characters); }

void KeyTracker::processApplicationKey(const KeyPress& press) {
    if (tap_) return;  // the tap sees this press too
    record(press, press.charactersIgnoringModifiers);
}

void KeyTracker::record(const KeyPress& press, const std::string& characters) {
    if (pauseFlag_ && pauseFlag_->isPaused()) return;
    const MediaTime offset = pauseFlag_ ? pauseFlag_->totalPauseOffset() : MediaTime::zero();
    KeyEvent event;
    event.id = Uuid::random();
    event.timestamp = (press.time - startTime_ - offset).seconds();
    event.characters = keyDisplayText(press.named, characters, press.modifiers);
    event.isShortcut = isShortcut(press.modifiers);
    events_.push_back(std::move(event));
}

bool KeyTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !tap_) {
        // A key event reaches the filter once per receiving object on its way up; count it at the
        // window it was sent to.
        if (watched && watched->isWindowType()) {
            if (auto press = keyPressFromQt(static_cast<const QKeyEvent&>(*event), clock_.now()))
                processApplicationKey(*press);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zelvo

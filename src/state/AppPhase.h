#pragma once
// Which top-level screen the application shows. Plain value, usable on any thread.

#include <string>

namespace zelvo {

struct AppPhase {
    enum class Kind { countdown, setup, recording, editing, exporting, instantSetup, instantResult };

    Kind kind = Kind::setup;
    int seconds = 0;  // countdown only: the seconds still to count

    static AppPhase countdown(int seconds) { return {Kind::countdown, seconds}; }
    static AppPhase setup() { return {Kind::setup, 0}; }
    static AppPhase recording() { return {Kind::recording, 0}; }
    static AppPhase editing() { return {Kind::editing, 0}; }
    static AppPhase exporting() { return {Kind::exporting, 0}; }
    static AppPhase instantSetup() { return {Kind::instantSetup, 0}; }
    static AppPhase instantResult() { return {Kind::instantResult, 0}; }

    bool isCountdown() const { return kind == Kind::countdown; }
    // "countdown(3)", "editing", ...
    std::string toString() const;

    // Equal cases, and for a countdown equal seconds.
    bool operator==(const AppPhase& other) const {
        return kind == other.kind && (kind != Kind::countdown || seconds == other.seconds);
    }
};

}  // namespace zelvo

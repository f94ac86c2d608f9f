#pragma once
// Plain coloured windows on the test display, made through a connection of the test's own.

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zelvo::test {

struct TestWindowOptions {
    int x = 0, y = 0, width = 100, height = 100;
    std::uint32_t rgb = 0xFF0000;
    std::string title;
    std::string instance = "zelvo-test";
    std::string windowClass = "ZelvoTest";
    std::uint32_t pid = 0;  // 0 leaves _NET_WM_PID unset

    TestWindowOptions withTitle(std::string text) const {
        TestWindowOptions s = *this;
        s.title = std::move(text);
        return s;
    }
    TestWindowOptions withPid(std::uint32_t id) const {
        TestWindowOptions s = *this;
        s.pid = id;
        return s;
    }
    TestWindowOptions withClass(std::string instanceName, std::string className) const {
        TestWindowOptions s = *this;
        s.instance = std::move(instanceName);
        s.windowClass = std::move(className);
        return s;
    }
};

inline TestWindowOptions square(int x, int y, int width, int height, std::uint32_t rgb) {
    TestWindowOptions s;
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    s.rgb = rgb;
    return s;
}

class X11TestWindows {
public:
    X11TestWindows();  // on $DISPLAY
    ~X11TestWindows();
    X11TestWindows(const X11TestWindows&) = delete;
    X11TestWindows& operator=(const X11TestWindows&) = delete;

    // Created, mapped and on screen when it returns; stacked above the earlier ones.
    std::uint32_t create(const TestWindowOptions& options);
    void move(std::uint32_t window, int x, int y);
    void destroy(std::uint32_t window);
    void raise(std::uint32_t window);
    // A property of window type on `window` (0: the root); an empty list deletes it.
    void setWindowList(std::uint32_t window, const char* property, const std::vector<std::uint32_t>& windows);
    void sync();

private:
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};

}  // namespace zelvo::test

// Starts the real program under the test display and photographs its main window.
#include "IntegrationEnvironment.h"
#include "Screenshots.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace zelvo {
namespace {

struct XcbDisconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;
template <typename T>
struct XcbFree {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree<T>>;

struct FoundWindow {
    xcb_window_t id = 0;
    QRect frame;
};

std::string windowName(xcb_connection_t* c, xcb_window_t window) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr));
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// A mapped top-level window called "Zelvo" (no window manager runs: the root's children).
std::optional<FoundWindow> findMainWindow(xcb_connection_t* c, xcb_window_t root) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (windowName(c, children[i]) != "Zelvo") continue;
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (!geometry) continue;
        return FoundWindow{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
    }
    return std::nullopt;
}

QImage grabScreen(xcb_connection_t* c, const xcb_screen_t* screen) {
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr));
    if (!image || image->depth != 24) return {};
    const QImage view(xcb_get_image_data(image.get()), screen->width_in_pixels, screen->height_in_pixels,
                      QImage::Format_RGB32);
    return view.copy();
}

bool hasContent(const QImage& picture, const QRect& area) {
    for (int y = area.top(); y < area.bottom(); y += 7) {
        for (int x = area.left(); x < area.right(); x += 7) {
            if (picture.valid(x, y) && qGray(picture.pixel(x, y)) > 40) return true;
        }
    }
    return false;
}

TEST(LaunchIntegration, TheProgramReachesItsMainWindowAndASecondLaunchHandsOver) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    int argc = 1;
    char name[] = "zelvo_app_integration_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.insert(variable, home.filePath(QString::fromLatin1(variable).toLower()));
    QDir().mkpath(home.filePath("runtime"));
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // No session bus: the keychain reports no stored session and the program asks to sign in.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZELVO_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    XcbConnection connection(xcb_connect(nullptr, nullptr));
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    std::optional<FoundWindow> window;
    QImage picture;
    QElapsedTimer waited;
    waited.start();
    // Polled: the program starts at its own pace; the test ends as soon as the window shows.
    while (waited.elapsed() < 30000 && program.state() == QProcess::Running) {
        window = findMainWindow(connection.get(), screen->root);
        if (window) {
            picture = grabScreen(connection.get(), screen);
            if (hasContent(picture, window->frame)) break;
        }
        QThread::msleep(100);
    }
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended early";
    ASSERT_TRUE(window) << "no main window appeared";
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(hasContent(picture, window->frame));
    EXPECT_TRUE(test::saveScreenshot(picture.copy(window->frame), "zelvo-main-window.png"));

    // A second launch gives its document to the running program and ends at once.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(ZELVO_EXECUTABLE), {home.filePath("Missing.zelvostyle")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);

    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

}  // namespace
}  // namespace zelvo

#include "IntegrationEnvironment.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

TEST(DisplayHarness, DrawsAndReadsBackAPixel) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> guard(connection, xcb_disconnect);

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->root_depth, 24);

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, 16, 16);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t colour = 0x00C08040;  // red C0, green 80, blue 40 in a TrueColor visual
    xcb_create_gc(connection, gc, pixmap, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t rect{0, 0, 16, 16};
    xcb_poly_fill_rectangle(connection, pixmap, gc, 1, &rect);

    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 5, 7, 1, 1, ~0u), &error));
    ASSERT_EQ(error, nullptr);
    ASSERT_TRUE(image);
    ASSERT_GE(xcb_get_image_data_length(image.get()), 4);
    const std::uint8_t* px = xcb_get_image_data(image.get());
    EXPECT_EQ(px[0], 0x40);  // blue
    EXPECT_EQ(px[1], 0x80);  // green
    EXPECT_EQ(px[2], 0xC0);  // red

    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
}

}  // namespace

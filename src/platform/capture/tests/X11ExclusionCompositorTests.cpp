// Our own windows left out of a grab of the test display where nothing lies beneath them: the
// root's own background shows there (a solid colour, a tile), and where it cannot be read, what was
// captured there before or the colour around. The cases set the root's background and put the
// server's default back at the end.

#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ExclusionCompositor.h"

#include "IntegrationEnvironment.h"
#include "X11TestWindows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace zelvo {
namespace {

using Area = x11::ExclusionCompositor::Area;

constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kDark = 0x204060;
constexpr std::uint32_t kLight = 0xC0A080;

// An 8-pixel checker of the two colours, tiled from the root's corner.
std::uint32_t checker(int x, int y) { return ((x / 8 + y / 8) % 2) ? kLight : kDark; }

class ExclusionX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_ENV("DISPLAY");
        connection_ = std::make_unique<x11::Connection>(std::string());
        windows_ = std::make_unique<test::X11TestWindows>();
        ASSERT_TRUE(connection_->hasComposite());
        // No wallpaper is published: the desktops this is about.
        xcb_delete_property(c(), root(), connection_->atoms().rootPixmap);
    }
    void TearDown() override {
        if (!connection_) return;
        // None on the root brings the server's own background back.
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c(), root(), XCB_CW_BACK_PIXMAP, &none);
        xcb_clear_area(c(), 0, root(), 0, 0, 0, 0);
        sync();
    }

    xcb_connection_t* c() const { return connection_->get(); }
    xcb_window_t root() const { return connection_->root(); }
    void sync() const { std::free(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr)); }

    void solidRoot(std::uint32_t rgb) {
        xcb_change_window_attributes(c(), root(), XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(c(), 0, root(), 0, 0, 0, 0);
        sync();
    }
    void checkerRoot() {
        const xcb_pixmap_t tile = xcb_generate_id(c());
        xcb_create_pixmap(c(), connection_->screen().root_depth, tile, root(), 16, 16);
        const xcb_gcontext_t gc = xcb_generate_id(c());
        xcb_create_gc(c(), gc, tile, 0, nullptr);
        for (const auto& [rgb, squares] :
             {std::pair{kDark, std::vector<xcb_rectangle_t>{{0, 0, 8, 8}, {8, 8, 8, 8}}},
              std::pair{kLight, std::vector<xcb_rectangle_t>{{8, 0, 8, 8}, {0, 8, 8, 8}}}}) {
            xcb_change_gc(c(), gc, XCB_GC_FOREGROUND, &rgb);
            xcb_poly_fill_rectangle(c(), tile, gc, static_cast<std::uint32_t>(squares.size()), squares.data());
        }
        xcb_change_window_attributes(c(), root(), XCB_CW_BACK_PIXMAP, &tile);
        xcb_clear_area(c(), 0, root(), 0, 0, 0, 0);
        xcb_free_gc(c(), gc);
        xcb_free_pixmap(c(), tile);
        sync();
    }

    // The screen's pixels of `area` as the stream grabs them, with our windows left out.
    std::vector<std::uint32_t> grab(x11::ExclusionCompositor& exclusion, const Area& area) {
        auto cookie = xcb_get_image(c(), XCB_IMAGE_FORMAT_Z_PIXMAP, root(), static_cast<std::int16_t>(area.x),
                                    static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                                    static_cast<std::uint16_t>(area.height), ~0u);
        x11::Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c(), cookie, nullptr));
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.width * area.height));
        if (!image) return pixels;
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[i];
        exclusion.apply(reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<std::size_t>(area.width) * 4,
                        area.x, area.y, area.width, area.height);
        for (auto& p : pixels) p &= 0x00FFFFFFu;
        return pixels;
    }
    static void windowsChanged(x11::ExclusionCompositor& exclusion) {
        xcb_generic_event_t event{};
        event.response_type = XCB_MAP_NOTIFY;
        exclusion.noteEvent(event);
    }

    std::uint32_t ours(int x, int y, int width, int height) {
        return windows_->create(test::square(x, y, width, height, kBlue).withPid(static_cast<std::uint32_t>(getpid())));
    }

    std::unique_ptr<x11::Connection> connection_;
    std::unique_ptr<test::X11TestWindows> windows_;
};

struct Probe {
    const char* what;
    int x, y;
};

// Where nothing lies beneath our window the root's own background shows, solid or tiled; another
// program's window beneath still shows over it.
TEST_F(ExclusionX11, OurWindowsShowTheRootsOwnBackgroundWhereNothingIsBeneath) {
    windows_->create(test::square(450, 700, 100, 60, kGreen).withPid(1));
    ours(300, 720, 200, 80);
    const Area area{280, 690, 300, 140};
    const auto at = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>((y - area.y) * area.width + (x - area.x))];
    };
    struct Root {
        const char* what;
        std::function<void()> set;
        std::function<std::uint32_t(int, int)> colour;
    };
    const Root roots[] = {
        {"solid", [&] { solidRoot(0x336699); }, [](int, int) { return 0x336699u; }},
        {"tiled", [&] { checkerRoot(); }, checker},
    };
    const Probe probes[] = {{"under ours", 320, 740}, {"its corner", 300, 720}, {"its far edge", 499, 799},
                            {"beside it", 290, 700}};
    for (const Root& r : roots) {
        SCOPED_TRACE(r.what);
        r.set();
        x11::ExclusionCompositor exclusion(*connection_, {getpid()});
        for (int frame = 0; frame < 2; ++frame) {
            const std::vector<std::uint32_t> pixels = grab(exclusion, area);
            for (const Probe& p : probes) EXPECT_EQ(at(pixels, p.x, p.y), r.colour(p.x, p.y)) << p.what << " " << frame;
            EXPECT_EQ(at(pixels, 460, 730), kGreen) << "the window beneath";
            int wrong = 0;
            for (int y = 720; y < 800; ++y)
                for (int x = 300; x < 500; ++x)
                    if (!(x >= 450 && x < 550 && y < 760) && at(pixels, x, y) != r.colour(x, y)) ++wrong;
            EXPECT_EQ(wrong, 0) << "pixels under our window that are not the root's";
        }
    }
}

// A compositing manager draws the desktop itself, holding its selection while it runs.
class CompositingManager {
public:
    explicit CompositingManager(xcb_connection_t* c) : c_(c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        owner_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner_, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        static constexpr const char kName[] = "_NET_WM_CM_S0";
        x11::Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr));
        selection_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        xcb_set_selection_owner(c, owner_, selection_, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~CompositingManager() {
        xcb_set_selection_owner(c_, XCB_NONE, selection_, XCB_CURRENT_TIME);
        xcb_destroy_window(c_, owner_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_connection_t* c_;
    xcb_window_t owner_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
};

// Where the root's background cannot be read, or is not what the screen shows: what was captured
// there before our window came, and for what was never seen the colour around it, far nearer the
// desktop than black.
TEST_F(ExclusionX11, WhereTheRootCannotBeReadItShowsWhatWasThereOrTheColourAround) {
    checkerRoot();
    const Area area{600, 690, 300, 140};
    const Area under{640, 720, 200, 80};
    const auto errorUnder = [&](const std::vector<std::uint32_t>& pixels) {
        double sum = 0;
        int blacks = 0;
        for (int y = under.y; y < under.y + under.height; ++y) {
            for (int x = under.x; x < under.x + under.width; ++x) {
                const std::uint32_t got = pixels[static_cast<std::size_t>((y - area.y) * area.width + (x - area.x))];
                const std::uint32_t want = checker(x, y);
                for (int channel = 0; channel < 24; channel += 8)
                    sum += std::abs(int((got >> channel) & 0xFF) - int((want >> channel) & 0xFF));
                if (got == 0) ++blacks;
            }
        }
        return std::pair{sum / (3.0 * under.width * under.height), blacks};
    };
    const double blackError = errorUnder(std::vector<std::uint32_t>(std::size_t(area.width * area.height), 0)).first;
    const auto topLevels = [&] {
        x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c(), xcb_query_tree(c(), root()), nullptr));
        return tree ? xcb_query_tree_children_length(tree.get()) : -1;
    };
    struct Case {
        const char* what;
        bool readRoot;
        bool compositingManager;
    };
    const Case cases[] = {
        {"a root whose background cannot be read", false, false},
        {"a compositing manager's desktop", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::optional<CompositingManager> manager;
        if (k.compositingManager) manager.emplace(c());
        {
            x11::ExclusionCompositor exclusion(*connection_, {getpid()}, k.readRoot);
            grab(exclusion, area);  // the bare desktop, before our window comes
            const std::uint32_t window = ours(under.x, under.y, under.width, under.height);
            const int windows = topLevels();
            windowsChanged(exclusion);
            EXPECT_EQ(errorUnder(grab(exclusion, area)).first, 0) << "what was captured there before";
            EXPECT_EQ(topLevels(), windows) << "a window of ours joined the desktop";
            windows_->destroy(window);
        }
        const std::uint32_t window = ours(under.x, under.y, under.width, under.height);
        x11::ExclusionCompositor exclusion(*connection_, {getpid()}, k.readRoot);
        const auto [error, blacks] = errorUnder(grab(exclusion, area));
        EXPECT_EQ(blacks, 0);
        EXPECT_LT(error, blackError / 2) << "mean error " << error << " against " << blackError << " for black";
        windows_->destroy(window);
    }
}

}  // namespace
}  // namespace zelvo

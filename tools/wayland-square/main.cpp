// wayland-square [square|boxes] [seconds]
// A full-screen Wayland window in shared memory, repainted on every frame the compositor asks for:
//   square: a dark grey background and a green square, 160 pixels, moving right at 400 pixels a
//           second from x = 100 and coming back at the right edge, its top at the middle minus 80;
//   boxes:  the capture benchmark's pattern (a background cycling in grey, 24 coloured boxes).
// Prints "ready WIDTHxHEIGHT" once the first frame is shown. Ends after `seconds` (default: never)
// or when the compositor goes away. Connects to $WAYLAND_DISPLAY.

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
};

struct App {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int width = 0;
    int height = 0;
    int pendingWidth = 1920;
    int pendingHeight = 1080;
    bool configured = false;
    bool closed = false;
    bool ready = false;
    bool boxes = false;
    Buffer buffers[2];
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    long frame = 0;
};

void fill(std::uint32_t* pixels, int stride, int x, int y, int w, int h, std::uint32_t colour, int width,
          int height) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) pixels[row * stride + col] = 0xFF000000u | colour;
}

void paint(App& app, Buffer& buffer) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - app.start).count();
    const int w = app.width, h = app.height;
    if (app.boxes) {
        const auto background = static_cast<std::uint32_t>(0x202020 + (app.frame % 120) * 0x010101);
        fill(buffer.pixels, w, 0, 0, w, h, background, w, h);
        for (int i = 0; i < 24; ++i) {
            const auto colour = static_cast<std::uint32_t>((i * 0x3F1F7F + app.frame * 0x010203) & 0xFFFFFF);
            const double s = app.frame / 60.0 + i;
            fill(buffer.pixels, w, static_cast<int>(860 + 800 * std::sin(s * 0.9 + i)),
                 static_cast<int>(480 + 420 * std::cos(s * 1.3 + i * 0.5)), 200, 140, colour, w, h);
        }
    } else {
        fill(buffer.pixels, w, 0, 0, w, h, 0x202020, w, h);
        const int span = std::max(1, w - 160 - 100);
        const int travel = static_cast<int>(t * 400) % (2 * span);
        const int x = 100 + (travel < span ? travel : 2 * span - travel);
        fill(buffer.pixels, w, x, h / 2 - 80, 160, 160, 0x00FF00, w, h);
    }
    ++app.frame;
}

const wl_buffer_listener kBufferListener = {[](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }};

bool makeBuffers(App& app) {
    const std::size_t stride = static_cast<std::size_t>(app.width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(app.height);
    const int fd = memfd_create("wayland-square", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size * 2)) != 0) return false;
    void* memory = mmap(nullptr, size * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return false;
    wl_shm_pool* pool = wl_shm_create_pool(app.shm, fd, static_cast<std::int32_t>(size * 2));
    for (int i = 0; i < 2; ++i) {
        Buffer& b = app.buffers[i];
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(size * i), app.width, app.height,
                                             static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(memory) + size * i);
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

void draw(App& app);

const wl_callback_listener kFrameListener = {[](void* data, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    draw(*static_cast<App*>(data));
}};

void draw(App& app) {
    Buffer* free = nullptr;
    for (auto& b : app.buffers)
        if (!b.busy) free = &b;
    wl_callback* callback = wl_surface_frame(app.surface);
    wl_callback_add_listener(callback, &kFrameListener, &app);
    if (free) {
        paint(app, *free);
        free->busy = true;
        wl_surface_attach(app.surface, free->buffer, 0, 0);
        wl_surface_damage_buffer(app.surface, 0, 0, app.width, app.height);
    }
    wl_surface_commit(app.surface);
    if (!app.ready && free) {
        app.ready = true;
        std::printf("ready %dx%d\n", app.width, app.height);
        std::fflush(stdout);
    }
}

const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};

const xdg_toplevel_listener kToplevelListener = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
        auto& app = *static_cast<App*>(data);
        if (width > 0 && height > 0) {
            app.pendingWidth = width;
            app.pendingHeight = height;
        }
    },
    [](void* data, xdg_toplevel*) { static_cast<App*>(data)->closed = true; },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener kXdgSurfaceListener = {[](void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& app = *static_cast<App*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (app.configured) return;  // the size is kept once drawing runs
    app.configured = true;
    app.width = app.pendingWidth;
    app.height = app.pendingHeight;
    if (!makeBuffers(app)) {
        app.closed = true;
        return;
    }
    draw(app);
}};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& app = *static_cast<App*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            app.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            app.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            app.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(app.wmBase, &kWmBaseListener, &app);
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

int main(int argc, char** argv) {
    App app;
    app.boxes = argc > 1 && std::strcmp(argv[1], "boxes") == 0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
    app.display = wl_display_connect(nullptr);
    if (!app.display) {
        std::fprintf(stderr, "wayland-square: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(app.display);
    wl_registry_add_listener(registry, &kRegistryListener, &app);
    wl_display_roundtrip(app.display);
    if (!app.compositor || !app.shm || !app.wmBase) {
        std::fprintf(stderr, "wayland-square: the compositor lacks wl_shm or xdg_wm_base\n");
        return 1;
    }
    app.surface = wl_compositor_create_surface(app.compositor);
    app.xdgSurface = xdg_wm_base_get_xdg_surface(app.wmBase, app.surface);
    xdg_surface_add_listener(app.xdgSurface, &kXdgSurfaceListener, &app);
    app.toplevel = xdg_surface_get_toplevel(app.xdgSurface);
    xdg_toplevel_add_listener(app.toplevel, &kToplevelListener, &app);
    xdg_toplevel_set_title(app.toplevel, "wayland-square");
    xdg_toplevel_set_fullscreen(app.toplevel, nullptr);
    wl_surface_commit(app.surface);
    while (!app.closed && wl_display_dispatch(app.display) != -1) {
        if (seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - app.start).count() > seconds)
            break;
    }
    wl_display_disconnect(app.display);
    return 0;
}

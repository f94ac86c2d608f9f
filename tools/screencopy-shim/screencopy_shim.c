/* Loaded into xdg-desktop-portal-wlr by the tests' headless session (LD_PRELOAD). At screencopy
 * version 3 that backend starts a cast only when the compositor offers a DMA-BUF format besides
 * shared memory, which a compositor on the software renderer without a GPU never does (the
 * backend's known limit with pixman). This shim reports the frame's shared-memory format as a
 * DMA-BUF format too, just before the frame's list of buffer kinds ends. The backend then starts;
 * a consumer that asks for shared memory only (ours) is still given shared memory, which the
 * compositor copies into as before. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

/* The event order of zwlr_screencopy_frame_v1, version 3. */
struct frame_listener {
    void (*buffer)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*flags)(void *, struct wl_proxy *, uint32_t);
    void (*ready)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*failed)(void *, struct wl_proxy *);
    void (*damage)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linux_dmabuf)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*buffer_done)(void *, struct wl_proxy *);
};

struct forward {
    const struct frame_listener *listener;
    void *data;
    bool has_dmabuf;
    uint32_t drm_format, width, height;
};

/* wl_shm formats are DRM fourccs, except the two oldest. */
static uint32_t drm_format_of(uint32_t shm) {
    if (shm == 0) return 0x34325241; /* AR24 */
    if (shm == 1) return 0x34325258; /* XR24 */
    return shm;
}

static void on_buffer(void *d, struct wl_proxy *f, uint32_t format, uint32_t w, uint32_t h, uint32_t stride) {
    struct forward *x = d;
    x->drm_format = drm_format_of(format);
    x->width = w;
    x->height = h;
    if (x->listener->buffer) x->listener->buffer(x->data, f, format, w, h, stride);
}
static void on_flags(void *d, struct wl_proxy *f, uint32_t flags) {
    struct forward *x = d;
    if (x->listener->flags) x->listener->flags(x->data, f, flags);
}
static void on_ready(void *d, struct wl_proxy *f, uint32_t hi, uint32_t lo, uint32_t ns) {
    struct forward *x = d;
    const struct frame_listener *l = x->listener;
    void *data = x->data;
    free(x); /* the frame ends here */
    if (l->ready) l->ready(data, f, hi, lo, ns);
}
static void on_failed(void *d, struct wl_proxy *f) {
    struct forward *x = d;
    const struct frame_listener *l = x->listener;
    void *data = x->data;
    free(x);
    if (l->failed) l->failed(data, f);
}
static void on_damage(void *d, struct wl_proxy *f, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    struct forward *x = d;
    if (x->listener->damage) x->listener->damage(x->data, f, a, b, c, e);
}
static void on_linux_dmabuf(void *d, struct wl_proxy *f, uint32_t format, uint32_t w, uint32_t h) {
    struct forward *x = d;
    x->has_dmabuf = true;
    if (x->listener->linux_dmabuf) x->listener->linux_dmabuf(x->data, f, format, w, h);
}
static void on_buffer_done(void *d, struct wl_proxy *f) {
    struct forward *x = d;
    if (!x->has_dmabuf && x->drm_format && x->listener->linux_dmabuf)
        x->listener->linux_dmabuf(x->data, f, x->drm_format, x->width, x->height);
    if (x->listener->buffer_done) x->listener->buffer_done(x->data, f);
}

static const struct frame_listener forwarding = {on_buffer, on_flags, on_ready, on_failed,
                                                 on_damage, on_linux_dmabuf, on_buffer_done};

int wl_proxy_add_listener(struct wl_proxy *proxy, void (**implementation)(void), void *data) {
    static int (*real)(struct wl_proxy *, void (**)(void), void *);
    if (!real) *(void **)&real = dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0 && wl_proxy_get_version(proxy) >= 3) {
        struct forward *x = calloc(1, sizeof *x);
        if (!x) return -1;
        x->listener = (const struct frame_listener *)implementation;
        x->data = data;
        return real(proxy, (void (**)(void))&forwarding, x);
    }
    return real(proxy, implementation, data);
}

#include "platform/capture/X11ScreenContent.h"

#include "platform/capture/X11WindowManager.h"

#include <xcb/randr.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zelvo::x11 {

namespace {

std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

std::string propertyText(xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

std::vector<std::uint32_t> propertyValues(xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {values, values + xcb_get_property_value_length(reply) / 4};
}

// The name of a process from /proc, for windows that name no class; empty when it cannot be read.
std::string processName(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

xcb_get_property_cookie_t requestProperty(const Connection& c, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
    return xcb_get_property(c.get(), 0, window, property, type, 0, 1 << 14);
}

struct WindowRequests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t type;
};

}  // namespace

std::optional<double> xftDpi(const std::string& resources) {
    std::istringstream lines(resources);
    std::string line;
    while (std::getline(lines, line)) {
        constexpr std::string_view key = "Xft.dpi:";
        if (line.rfind(key, 0) != 0) continue;
        std::size_t start = key.size();
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        double dpi = 0;
        const auto result = std::from_chars(line.data() + start, line.data() + line.size(), dpi);
        if (result.ec != std::errc{} || !(dpi > 0)) return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

double readScale(const Connection& connection) {
    const auto resources = connection.text(connection.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    if (!resources) return 1;
    const auto dpi = xftDpi(*resources);
    return dpi ? *dpi / 96.0 : 1;
}

std::optional<std::string> edidMonitorName(const std::vector<std::uint8_t>& edid) {
    static constexpr std::uint8_t kHeader[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (edid.size() < 128 || !std::equal(std::begin(kHeader), std::end(kHeader), edid.begin())) return std::nullopt;
    // Four 18-byte descriptors from byte 54; a display descriptor (zero pixel clock) of tag 0xFC
    // holds up to 13 characters of the name, ended by a line feed and padded with spaces.
    for (std::size_t at = 54; at + 18 <= 126; at += 18) {
        if (edid[at] != 0 || edid[at + 1] != 0 || edid[at + 3] != 0xfc) continue;
        std::string name;
        for (std::size_t i = at + 5; i < at + 18 && edid[i] != '\n'; ++i)
            if (edid[i] >= 0x20 && edid[i] < 0x7f) name += static_cast<char>(edid[i]);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        if (!name.empty()) return name;
    }
    return std::nullopt;
}

namespace {

// The EDID block the output's monitor gave, empty when it gave none (virtual outputs).
std::vector<std::uint8_t> outputEdid(const Connection& connection, xcb_randr_output_t output) {
    static const char kName[] = "EDID";
    auto atomCookie = xcb_intern_atom(connection.get(), 1, sizeof kName - 1, kName);
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection.get(), atomCookie, nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    auto cookie = xcb_randr_get_output_property(connection.get(), output, atom->atom, XCB_GET_PROPERTY_TYPE_ANY,
                                                0, 128, 0, 0);
    Reply<xcb_randr_get_output_property_reply_t> reply(
        xcb_randr_get_output_property_reply(connection.get(), cookie, nullptr));
    if (!reply || reply->format != 8) return {};
    const std::uint8_t* data = xcb_randr_get_output_property_data(reply.get());
    return {data, data + xcb_randr_get_output_property_data_length(reply.get())};
}

}  // namespace

std::vector<CaptureDisplay> readDisplays(const Connection& connection, double scale) {
    std::vector<CaptureDisplay> displays;
    if (connection.hasRandrMonitors()) {
        auto cookie = xcb_randr_get_monitors(connection.get(), connection.root(), 1);
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(connection.get(), cookie, nullptr));
        if (reply) {
            auto it = xcb_randr_get_monitors_monitors_iterator(reply.get());
            for (; it.rem > 0; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* info = it.data;
                CaptureDisplay display;
                const int outputs = xcb_randr_monitor_info_outputs_length(info);
                display.displayID = outputs > 0 ? xcb_randr_monitor_info_outputs(info)[0] : info->name;
                // The monitor's own name where it gives one, else the monitor's (the output's) name.
                std::optional<std::string> own;
                if (outputs > 0) own = edidMonitorName(outputEdid(connection, xcb_randr_monitor_info_outputs(info)[0]));
                display.name = own ? *own : connection.atomName(info->name);
                display.pixelWidth = info->width;
                display.pixelHeight = info->height;
                display.scale = scale;
                display.frame =
                    Rect(info->x / scale, info->y / scale, info->width / scale, info->height / scale);
                display.isPrimary = info->primary != 0;
                displays.push_back(std::move(display));
            }
        }
    }
    if (displays.empty()) {
        const auto& screen = connection.screen();
        CaptureDisplay display;
        display.displayID = connection.root();
        display.name = "screen";
        display.pixelWidth = screen.width_in_pixels;
        display.pixelHeight = screen.height_in_pixels;
        display.scale = scale;
        display.frame = Rect(0, 0, display.pixelWidth / scale, display.pixelHeight / scale);
        display.isPrimary = true;
        displays.push_back(std::move(display));
    }
    std::stable_partition(displays.begin(), displays.end(),
                          [](const CaptureDisplay& d) { return d.isPrimary; });
    return displays;
}

std::optional<CaptureDisplay> findDisplay(const Connection& connection, std::uint32_t id) {
    for (auto& display : readDisplays(connection, readScale(connection))) {
        if (display.displayID == id) return display;
    }
    return std::nullopt;
}

std::vector<CaptureWindow> readWindows(const Connection& connection, double scale) {
    auto* c = connection.get();
    const Atoms& atoms = connection.atoms();
    std::vector<xcb_window_t> order;  // bottom to top
    if (auto managed = WindowManagerLists(c, connection.root()).bottomToTop()) {
        order = std::move(*managed);
    } else {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            order.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }

    std::vector<WindowRequests> requests;
    requests.reserve(order.size());
    for (xcb_window_t window : order) {
        requests.push_back({window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                            xcb_translate_coordinates(c, window, connection.root(), 0, 0),
                            requestProperty(connection, window, atoms.netWmName, atoms.utf8String),
                            requestProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY),
                            requestProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                            requestProperty(connection, window, atoms.netWmPid, XCB_ATOM_CARDINAL),
                            requestProperty(connection, window, atoms.netWmState, XCB_ATOM_ATOM),
                            requestProperty(connection, window, atoms.netWmWindowType, XCB_ATOM_ATOM)});
    }

    std::vector<CaptureWindow> windows;
    for (auto& r : requests) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, r.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, r.position, nullptr));
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, r.netName, nullptr));
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, r.name, nullptr));
        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, r.wmClass, nullptr));
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, r.pid, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, r.state, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, r.type, nullptr));
        // A window that vanished between the list and the queries, or an input-only one.
        if (!attributes || !geometry || !position || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;

        CaptureWindow window;
        window.windowID = r.window;
        window.title = propertyText(netName.get());
        if (window.title.empty() && name && name->type == XCB_ATOM_STRING) {
            window.title = latin1ToUtf8(propertyText(name.get()));
        } else if (window.title.empty()) {
            window.title = propertyText(name.get());
        }
        window.frame = Rect(position->dst_x / scale, position->dst_y / scale, geometry->width / scale,
                            geometry->height / scale);

        const std::vector<std::uint32_t> states = propertyValues(state.get());
        const bool hidden = std::find(states.begin(), states.end(), atoms.netWmStateHidden) != states.end();
        window.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;

        if (attributes->override_redirect) window.layer = WindowLayer::Overlay;
        const std::vector<std::uint32_t> types = propertyValues(type.get());
        if (!types.empty()) {
            for (const auto& [atom, layer] : atoms.windowTypes) {
                if (atom == types.front()) window.layer = static_cast<WindowLayer>(layer);
            }
        }

        // WM_CLASS is two NUL-terminated strings: instance, then class.
        const std::string classes = propertyText(wmClass.get());
        const std::vector<std::uint32_t> pids = propertyValues(pid.get());
        if (!classes.empty() || !pids.empty()) {
            CaptureApplication application;
            const std::size_t split = classes.find('\0');
            application.applicationID = classes.substr(0, split);
            if (split != std::string::npos) {
                application.applicationName = std::string(classes.c_str() + split + 1);
            }
            if (!pids.empty()) application.processID = pids.front();
            if (application.applicationName.empty() && application.processID > 0) {
                application.applicationName = processName(application.processID);
            }
            window.owningApplication = std::move(application);
        }
        windows.push_back(std::move(window));
    }
    std::reverse(windows.begin(), windows.end());
    return windows;
}

}  // namespace zelvo::x11

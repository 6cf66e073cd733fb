#include "support/xsession/WindowManagerRequests.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantrel::test::wm {
namespace {

// The sender kind of EWMH requests: 2 is a pager or task bar, which window managers always obey.
constexpr std::uint32_t kSourcePager = 2;

struct Connection {
    Connection() : c(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* c;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                          &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void send(WId window, const char* type, std::array<std::uint32_t, 5> data)
{
    Connection conn;
    xcb_connection_t* c = conn.c;
    if (xcb_connection_has_error(c))
        std::abort();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom(c, type);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // The server drops what it has not handled yet of a client that hangs up: on a busy machine
    // it is often not scheduled between the request and the hang-up, and the request is lost. A
    // reply to a later request proves it handled this one.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

void iconify(WId window)
{
    constexpr std::uint32_t kIconicState = 3;
    send(window, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
}

void setMaximised(WId window, bool maximised)
{
    Connection conn;
    const std::uint32_t vert = atom(conn.c, "_NET_WM_STATE_MAXIMIZED_VERT");
    const std::uint32_t horz = atom(conn.c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    send(window, "_NET_WM_STATE", {maximised ? 1u : 0u, vert, horz, kSourcePager, 0});
}

void activate(WId window)
{
    send(window, "_NET_ACTIVE_WINDOW", {kSourcePager, 0, 0, 0, 0});
}

void close(WId window)
{
    send(window, "_NET_CLOSE_WINDOW", {0, kSourcePager, 0, 0, 0});
}

}  // namespace vantrel::test::wm

#include "support/xsession/WindowManagerRequests.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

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

xcb_window_t rootOf(xcb_connection_t* c)
{
    if (xcb_connection_has_error(c))
        std::abort();
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The server drops what it has not handled yet of a client that hangs up: on a busy machine it
// is often not scheduled between the requests and the hang-up, and they are lost. A reply to a
// later request proves it handled them.
void handled(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void sendTo(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void send(WId window, const char* type, std::array<std::uint32_t, 5> data)
{
    Connection conn;
    sendTo(conn.c, static_cast<xcb_window_t>(window), atom(conn.c, type), data);
    handled(conn.c);
}

// Returns once the window manager has handled every event the server sent it before: it handles
// them in order, and answers a request for a new window's frame by setting a property on it.
void waitForWindowManager(xcb_connection_t* c)
{
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, rootOf(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    sendTo(c, probe, atom(c, "_NET_REQUEST_FRAME_EXTENTS"), {0, 0, 0, 0, 0});
    xcb_flush(c);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (reply && reply->value_len == 4)
            break;
        QThread::msleep(2);
    }
    xcb_destroy_window(c, probe);
    handled(c);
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

void click(QPoint onScreen)
{
    constexpr std::uint8_t kLeftButton = 1;
    Connection conn;
    xcb_connection_t* c = conn.c;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootOf(c), static_cast<std::int16_t>(onScreen.x()),
                        static_cast<std::int16_t>(onScreen.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    handled(c);
    waitForWindowManager(c);
}

}  // namespace vantrel::test::wm

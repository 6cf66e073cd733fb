#include "support/xsession/WindowManagerRequests.h"

#include "support/xsession/WindowManagerSync.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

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

namespace {

constexpr std::uint8_t kLeftButton = 1;

// XTEST input: the pointer moved to a point when one is given, then each input in turn (a key or
// button press or release, with its key code or button number); returns once the server and the
// window manager have handled them.
void fake(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> inputs, const QPoint* pointer = nullptr)
{
    Connection conn;
    xcb_connection_t* c = conn.c;
    if (pointer)
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootOf(c), static_cast<std::int16_t>(pointer->x()),
                            static_cast<std::int16_t>(pointer->y()), 0);
    for (const auto& [type, detail] : inputs)
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    handled(c);
    waitForWindowManager(c, std::chrono::steady_clock::now() + std::chrono::seconds(10));
}

// The key that gives the keysym without a modifier, from the server's keyboard mapping.
std::uint8_t keycode(std::uint32_t keysym)
{
    Connection conn;
    xcb_connection_t* c = conn.c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr),
        &std::free);
    if (!reply)
        std::abort();
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    for (int k = 0; k < count; ++k)
        if (syms[k * reply->keysyms_per_keycode] == keysym)
            return static_cast<std::uint8_t>(setup->min_keycode + k);
    std::abort();
}

}  // namespace

void click(QPoint onScreen)
{
    fake({{XCB_BUTTON_PRESS, kLeftButton}, {XCB_BUTTON_RELEASE, kLeftButton}}, &onScreen);
}

void pressButton(QPoint onScreen) { fake({{XCB_BUTTON_PRESS, kLeftButton}}, &onScreen); }

void releaseButton() { fake({{XCB_BUTTON_RELEASE, kLeftButton}}); }

void pressKey(std::uint32_t keysym) { fake({{XCB_KEY_PRESS, keycode(keysym)}}); }

void releaseKey(std::uint32_t keysym) { fake({{XCB_KEY_RELEASE, keycode(keysym)}}); }

void keys(std::initializer_list<std::uint32_t> keysyms)
{
    for (const std::uint32_t keysym : keysyms)
        pressKey(keysym);
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
        releaseKey(*it);
}

}  // namespace vantrel::test::wm

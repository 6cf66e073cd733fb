/*
 * Detects a running window manager and waits for it to catch up, on the caller's connection, by
 * reading EWMH properties on the root and on a throwaway probe window. The atom and items helpers
 * each block on a reply; askUntil polls its done test every 2 ms and repeats its ask once a
 * second. waitForWindowManager chooses the frame-extents request when _NET_SUPPORTED lists it,
 * else maps the probe and watches the client list, and destroys the probe on both paths.
 */
#include "support/xsession/WindowManagerSync.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vantrel::test::wm {
namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> items(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(c, name), type, 0, 4096), nullptr), &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Does again what asks the window manager, each second, until done holds or the time is up.
bool askUntil(Clock::time_point deadline, const std::function<void()>& ask, const std::function<bool()>& done)
{
    // Starting at now makes the first pass ask at once.
    auto askAgain = Clock::now();
    while (Clock::now() < deadline) {
        if (Clock::now() >= askAgain) {
            ask();
            askAgain = Clock::now() + std::chrono::seconds(1);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace

bool managesTheScreen(xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto window = items(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // The named window must name exactly itself; a property left behind by a manager that has
    // exited names a window whose read fails, giving an empty list that does not match.
    return !window.empty() && items(c, window.front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == window;
}

bool waitForWindowManager(xcb_connection_t* c, Clock::time_point deadline)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    bool done = false;
    if (contains(items(c, root, "_NET_SUPPORTED", XCB_ATOM_ATOM), atom(c, "_NET_REQUEST_FRAME_EXTENTS"))) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        done = askUntil(
            deadline,
            [&] {
                // Sent to the root with the redirect mask so the window manager receives it;
                // flushed because no reply is awaited to push it out.
                xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char*>(&request));
                xcb_flush(c);
            },
            [&] { return items(c, probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4; });
    } else {
        constexpr std::uint32_t kInputHint = 1;
        const std::uint32_t hints[9] = {kInputHint, 0, 0, 0, 0, 0, 0, 0, 0};  // input: no
        // The first hints field is the flags, where 1 marks the input field as set; the input
        // field itself is 0.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        const auto listed = [&] { return contains(items(c, root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW), probe); };
        done = askUntil(
            deadline,
            [&] {
                xcb_map_window(c, probe);
                xcb_flush(c);
            },
            listed);
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        // Only after the probe was listed, it waits for it to leave the client list, proving the
        // manager also handled its destruction.
        return done && askUntil(deadline, [] {}, [&] { return !listed(); });
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return done;
}

}  // namespace vantrel::test::wm

/*
 * Reads what the window manager has published, each XServer holding its own XCB connection and
 * answering every query with one blocking round trip, while waitUntil runs the program's Qt events
 * instead. items() is the base of the readers: activeWindow, the stacking-based isAbove and
 * isManaged, and allowedActions all read 32-bit properties through it. allowedActions opens a
 * fresh XServer per call and gives an empty list when that connection failed.
 */
#include "support/xsession/WindowManagerState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantrel::test::wm {
namespace {

// XCB replies are allocated with malloc, so a unique_ptr freeing with std::free releases each one
// on every return path.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is tested before the deadline, so with timeoutMs 0 a condition that already
    // holds still returns true.
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;  // wakes the wait below to look at the condition again
    tick.start(10);
    while (!condition()) {
        // Checked only after a false condition, so the last check may come up to one 10 ms tick
        // after the deadline.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

XServer::XServer() : c_(xcb_connect(nullptr, nullptr)) {}

XServer::~XServer() { xcb_disconnect(c_); }

bool XServer::ok() const { return xcb_connection_has_error(c_) == 0; }

std::uint32_t XServer::root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

std::uint32_t XServer::atom(const char* name) const
{
    const auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString XServer::atomName(std::uint32_t atom) const
{
    Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr),
                                           &std::free);
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::vector<std::uint32_t> XServer::items(std::uint32_t window, std::uint32_t property) const
{
    // The length is in 4-byte units, so at most 1024 items are read and a longer property is cut
    // off; type ANY accepts whatever type the property has.
    const auto cookie = xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c_, cookie, nullptr), &std::free);
    // An absent property comes back with format 0, and 8- or 16-bit ones are not items; both give
    // an empty list.
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes become 3 items.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

std::uint32_t XServer::activeWindow() const
{
    const auto active = items(root(), "_NET_ACTIVE_WINDOW");
    // XCB_NONE, 0, when the root has no active window property.
    return active.empty() ? std::uint32_t{XCB_NONE} : active.front();
}

bool XServer::isAbove(WId upper, WId lower) const
{
    const auto order = stacking();
    const auto u = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(upper));
    const auto l = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(lower));
    // The stack runs bottom to top, so the later position is higher: in [A, B, C], isAbove(C, A)
    // is true (2 > 0), and a window compared with itself is false.
    return u != order.end() && l != order.end() && u > l;
}

bool XServer::isManaged(WId window) const
{
    const auto order = stacking();
    return std::find(order.begin(), order.end(), static_cast<std::uint32_t>(window)) != order.end();
}

bool XServer::isViewable(WId window) const
{
    const auto cookie = xcb_get_window_attributes(c_, static_cast<xcb_window_t>(window));
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c_, cookie, nullptr), &std::free);
    // A failed reply, as for a window that no longer exists, counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<QPoint> XServer::originOnScreen(WId window) const
{
    // Translates the window's own (0, 0) into root coordinates; a failed request gives nullopt.
    const auto cookie = xcb_translate_coordinates(c_, static_cast<xcb_window_t>(window), root(), 0, 0);
    Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(c_, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

QStringList allowedActions(WId window)
{
    const XServer x;
    QStringList actions;
    if (!x.ok())
        return actions;
    for (std::uint32_t action : x.items(static_cast<std::uint32_t>(window), "_NET_WM_ALLOWED_ACTIONS"))
        actions << x.atomName(action).remove(QStringLiteral("_NET_WM_ACTION_"));
    return actions;
}

}  // namespace vantrel::test::wm

/*
 * Talks to the X server and the window manager directly through the XCB connection Qt already
 * holds, for what Qt offers no call for. Each query looks up its atoms afresh and reads root or
 * window properties with a blocking round trip through atom and property, and items turns 32-bit
 * property data into a vector. StackingWatch is a single native event filter, made on the first
 * onStackingChanged call that finds a connection, which passes changes of the root's stacking list
 * to every registered listener through the event loop. When Qt runs on another platform,
 * connection() is null and each call returns early; built without xcb, every entry point is a
 * stub.
 */
#include "widgets/X11WindowManager.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>
#endif

namespace vantrel::x11 {

#if QT_CONFIG(xcb)
namespace {

// XCB allocates each reply with malloc and leaves it to the caller, so replies are held by this
// pointer and released with free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Null when no application object exists yet or when Qt runs on a platform other than X11; every
// caller treats null as nothing to do.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root window of the first screen the server lists; every EWMH property read here and every
// client message sent here goes to it.
xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Asked with only_if_exists 0, so the server creates the atom when the name is new; a failed round
// trip yields XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads at most 1024 32-bit units from offset 0 and leaves the property in place; a window without
// the property, or with it in another type, gives a reply whose value is empty.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr), &std::free};
}

// A property of 32-bit items; empty when the window has none of that type.
template <typename Item>
std::vector<Item> items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const auto reply = property(c, window, name, type);
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const Item*>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so dividing by four gives the item count; a 12-byte stacking
    // list, for example, holds three window ids.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

bool supported(xcb_connection_t* c, const char* name)
{
    // _NET_SUPPORTED on the root lists the atoms an EWMH window manager implements; with no such
    // list nothing counts as supported.
    const auto list = items<xcb_atom_t>(c, rootOf(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(list.begin(), list.end(), atom(c, name)) != list.end();
}

// Hears the window manager restack its windows: it rewrites the stacking list on the root.
class StackingWatch : public QAbstractNativeEventFilter {
public:
    // Needs the application object, since it installs itself as a native event filter on it;
    // connection() being non-null already implies one.
    explicit StackingWatch(xcb_connection_t* c) : stacking_(atom(c, "_NET_CLIENT_LIST_STACKING")), root_(rootOf(c))
    {
        // The root's property changes reach this program only when it asks for them.
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr), &std::free);
        // The change replaces this client's whole event mask on the root, so the mask Qt already
        // selected is kept and property changes are added to it; with no reply, property changes
        // alone are selected.
        const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void add(QObject* context, std::function<void()> changed)
    {
        // One entry per call: registering the same context twice calls it twice on each restack.
        listeners_.push_back({context, std::move(changed)});
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, so it is masked off and a synthetic
        // PropertyNotify is heard too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != root_ || notify->atom != stacking_)
            return false;
        // Listeners whose context has been destroyed are dropped here, on the next restack after
        // the destruction.
        std::erase_if(listeners_, [](const Listener& l) { return l.context.isNull(); });
        for (const Listener& listener : listeners_)
            QMetaObject::invokeMethod(listener.context.data(), listener.changed, Qt::QueuedConnection);
        // The event is never consumed, so Qt still handles the property change itself.
        return false;
    }

private:
    struct Listener {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    xcb_atom_t stacking_;
    xcb_window_t root_;
    std::vector<Listener> listeners_;
};

}  // namespace

// Follows the EWMH check: the root names a window of the window manager whose _NET_WM_NAME, in
// UTF-8, is the manager's name. Any missing step answers false, and only the exact text Openbox
// matches.
bool managedByOpenbox()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto check = items<xcb_window_t>(c, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.empty())
        return false;
    const auto name = property(c, check.front(), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
    if (!name || name->format != 8)
        return false;
    const char* text = static_cast<const char*>(xcb_get_property_value(name.get()));
    return std::string_view(text, static_cast<std::size_t>(xcb_get_property_value_length(name.get()))) == "Openbox";
}

// winId() creates the native window when it has none. The list is rewritten with the given type
// first and the window's own types after it, without repeating the given type, so a second call
// with the same type leaves it unchanged.
void putWindowTypeFirst(QWidget& window, const char* type)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t typeProperty = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t first = atom(c, type);
    std::vector<xcb_atom_t> types{first};
    for (const xcb_atom_t own : items<xcb_atom_t>(c, id, typeProperty, XCB_ATOM_ATOM))
        if (own != first)
            types.push_back(own);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, typeProperty, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types.size()), types.data());
    xcb_flush(c);
}

std::optional<QMargins> frameBeforeOpening(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !supported(c, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");

    // Sent to the root with both substructure masks, as EWMH asks of messages meant for the window
    // manager; the data words stay zero.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);

    // The window manager answers by setting the property, most often within a millisecond; a
    // busy machine may keep it longer.
    const QDeadlineTimer deadline(1000);
    // Blocks the calling thread, polling every 2 ms until the property appears or the second runs
    // out.
    do {
        const auto frame = items<std::uint32_t>(c, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4)  // left, right, top, bottom
            return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]), static_cast<int>(frame[1]),
                            static_cast<int>(frame[3]));
        QThread::msleep(2);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool stackedAbove(const QWidget& upper, const QWidget& lower)
{
    xcb_connection_t* c = connection();
    // A window with no native window yet cannot be in the list; testing the attribute also keeps
    // winId() from creating one.
    if (!c || !upper.testAttribute(Qt::WA_WState_Created) || !lower.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto order = items<xcb_window_t>(c, rootOf(c), atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    const auto u = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(upper.winId()));
    const auto l = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(lower.winId()));
    // The list runs from bottom to top, so a later position is higher: in {A, B, C}, C is above A.
    // A window absent from the list answers false.
    return u != order.end() && l != order.end() && u > l;  // from the bottom up
}

bool holdsKeyboard(const QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    // Compares with the client window Qt created; focus on a child of it or on the frame does not
    // count.
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return focus && focus->focus == static_cast<xcb_window_t>(window.winId());
}

void activateForTheUser(const QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return;
    // In EWMH, source indication 2 marks a request from a pager or the user rather than from the
    // application.
    constexpr std::uint32_t kFromTheUser = 2;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window.winId());
    request.type = atom(c, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = kFromTheUser;
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
}

void onStackingChanged(QObject* context, std::function<void()> changed)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // Made once, by the first call that finds a connection, and never deleted, so its filter stays
    // installed.
    static StackingWatch* watch = new StackingWatch(c);  // lives as long as the program
    watch->add(context, std::move(changed));
}

#else
bool managedByOpenbox() { return false; }
void putWindowTypeFirst(QWidget&, const char*) {}
std::optional<QMargins> frameBeforeOpening(QWidget&) { return std::nullopt; }
bool stackedAbove(const QWidget&, const QWidget&) { return false; }
bool holdsKeyboard(const QWidget&) { return false; }
void activateForTheUser(const QWidget&) {}
void onStackingChanged(QObject*, std::function<void()>) {}
#endif

}  // namespace vantrel::x11

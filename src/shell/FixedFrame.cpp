#include "shell/FixedFrame.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>
#endif

namespace vantrel {
namespace {

constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

#if QT_CONFIG(xcb)
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 256), nullptr), &std::free};
}

// The window manager's own name, from the window it names itself on (EWMH).
bool managedByOpenbox(xcb_connection_t* c, xcb_window_t root)
{
    const auto check = property(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4)
        return false;
    const xcb_window_t manager = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    const auto name = property(c, manager, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
    if (!name || name->format != 8)
        return false;
    const char* text = static_cast<const char*>(xcb_get_property_value(name.get()));
    return std::string_view(text, static_cast<std::size_t>(xcb_get_property_value_length(name.get()))) == "Openbox";
}

// Openbox offers its iconify button on every window whatever its Motif hints say, except on
// menus and toolbars; it takes the first type it knows from the window's list, so the toolbar
// type goes first and the types the window has follow it. Other window managers keep the hints
// and the window's own type.
void keepOpenboxFromMinimising(QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (!managedByOpenbox(c, root))
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t typeProperty = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    std::vector<xcb_atom_t> types{toolbar};
    if (const auto own = property(c, id, typeProperty, XCB_ATOM_ATOM); own && own->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(own.get()));
        for (int i = 0; i < xcb_get_property_value_length(own.get()) / 4; ++i)
            if (atoms[i] != toolbar)
                types.push_back(atoms[i]);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, typeProperty, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types.size()), types.data());
    xcb_flush(c);
}
#else
void keepOpenboxFromMinimising(QWidget&) {}
#endif

// Watches the window open: its size is final then, and it is not mapped yet, so the window
// manager reads the type set here when it frames the window.
class FixedFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& window = static_cast<QWidget&>(*watched);
            if (window.minimumSize() != window.maximumSize())
                window.setFixedSize(window.size());
            keepOpenboxFromMinimising(window);
        }
        return false;
    }
};

}  // namespace

void useFixedFrame(QWidget& window)
{
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | kFrameHints);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->setSizeGripEnabled(false);
    window.installEventFilter(new FixedFrame(&window));
}

}  // namespace vantrel

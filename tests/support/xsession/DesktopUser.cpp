#include "support/xsession/DesktopUser.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantrel::test::wm {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                          &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_screen_t* screenOf(xcb_connection_t* c)
{
    if (xcb_connection_has_error(c))
        std::abort();
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

// A reply to a later request proves the server handled the earlier ones (it drops what it has
// not handled yet of a client that hangs up).
void handled(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void pointerTo(xcb_connection_t* c, QPoint at)
{
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screenOf(c)->root, static_cast<std::int16_t>(at.x()),
                        static_cast<std::int16_t>(at.y()), 0);
}

}  // namespace

void drag(QPoint from, QPoint to)
{
    constexpr std::uint8_t kLeftButton = 1;
    constexpr int kSteps = 20;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    pointerTo(c, from);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    handled(c);
    // In steps, each handled before the next, as a hand moves: the window manager starts a move
    // only once the mouse has gone a few pixels with the button down.
    for (int step = 1; step <= kSteps; ++step) {
        pointerTo(c, from + (to - from) * step / kSteps);
        handled(c);
    }
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, kLeftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    handled(c);
    xcb_disconnect(c);
}

SmallerScreen::SmallerScreen(QSize size) : c_(xcb_connect(nullptr, nullptr))
{
    const xcb_screen_t* screen = screenOf(c_);
    const std::uint32_t right = screen->width_in_pixels - static_cast<std::uint32_t>(size.width());
    const std::uint32_t bottom = screen->height_in_pixels - static_cast<std::uint32_t>(size.height());
    panel_ = xcb_generate_id(c_);
    // Out of the way in the reserved corner; only its struts matter.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, panel_, screen->root, static_cast<std::int16_t>(size.width()),
                      static_cast<std::int16_t>(size.height()), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = atom(c_, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, panel_, atom(c_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // left, right, top, bottom, then the start and end of each along its edge.
    const std::array<std::uint32_t, 12> struts{0, right, 0, bottom, 0, 0, 0, screen->height_in_pixels - 1u, 0, 0,
                                               0, screen->width_in_pixels - 1u};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, panel_, atom(c_, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(struts.size()), struts.data());
    xcb_map_window(c_, panel_);
    handled(c_);
}

SmallerScreen::~SmallerScreen()
{
    xcb_destroy_window(c_, panel_);
    handled(c_);
    xcb_disconnect(c_);
}

}  // namespace vantrel::test::wm

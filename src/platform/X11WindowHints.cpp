/*
 * Reads a window's WM_HINTS property. When its flags say the window should start iconic, it
 * rewrites only the initial_state field to normal and writes the property back with a checked
 * request. It takes two server round trips when it writes and one when it does not, and it reports
 * only whether reading and writing succeeded.
 */
#include "platform/X11WindowHints.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// WM_HINTS as nine 32-bit fields: flags, input, initial_state, icon pixmap, icon
// window, icon x, icon y, icon mask, window group.
constexpr uint32_t kHintFields = 9;
// This flag bit in field 0 is what makes field 2, initial_state, count.
constexpr uint32_t kStateHint = 1u << 1;
constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;

}  // namespace

bool AskToStartNormal(void* xcbConnection, uint32_t window) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    if (connection == nullptr || window == 0) return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS,
                                                XCB_ATOM_WM_HINTS, 0, kHintFields),
                               nullptr),
        &std::free);
    if (!reply) return false;
    // A window without the property reads back with type None and format 0 and ends up here.
    if (reply->format != 32 || reply->type != XCB_ATOM_WM_HINTS) return true;  // none set
    std::array<uint32_t, kHintFields> hints{};
    // A shorter property copies only the fields it has, and the rest of hints stays zero. For
    // example, 20 bytes of value give 5 fields.
    const auto fields = std::min<uint32_t>(
        static_cast<uint32_t>(xcb_get_property_value_length(reply.get())) / 4, kHintFields);
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), fields * 4);
    // Fewer than 3 fields cannot hold initial_state.
    if (fields < 3 || (hints[0] & kStateHint) == 0 || hints[2] != kIconicState) return true;
    hints[2] = kNormalState;
    const xcb_void_cookie_t written =
        xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                    XCB_ATOM_WM_HINTS, 32, fields, hints.data());
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, written), &std::free);
    // xcb_request_check waits for this request's outcome, and any error reply makes the result
    // false.
    return error == nullptr;
}

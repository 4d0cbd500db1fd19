/*
 * Recognises the client message a tray manager broadcasts when it takes a screen's tray selection,
 * and gets the screen number from a display name. IsTrayManagerAnnouncement filters on event type
 * and format before it touches atoms. It then compares the message type and its second data word
 * against atoms interned once per connection and screen.
 */
#include "platform/X11Tray.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Owns an xcb reply, which the caller must release with free.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const std::string& name) {
    // Waits for the server's round trip, and with only_if_exists 0 the atom is created if needed.
    // A null reply yields XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atoms an announcement is recognised by, asked for once per connection and
// screen: every X event passes the check.
struct TrayAtoms {
    xcb_connection_t* connection = nullptr;
    int screen = -1;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
};

const TrayAtoms& AtomsFor(xcb_connection_t* connection, int screen) {
    // There is one cache for the whole process. Asking with a different connection or screen
    // replaces it, so switching back and forth between two screens interns the atoms again each
    // time.
    static TrayAtoms atoms;
    if (atoms.connection != connection || atoms.screen != screen) {
        atoms.connection = connection;
        atoms.screen = screen;
        atoms.manager = InternAtom(connection, "MANAGER");
        atoms.selection = InternAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    }
    return atoms;
}

}  // namespace

bool IsTrayManagerAnnouncement(void* xcbConnection, const void* xcbEvent, int screen) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (connection == nullptr || event == nullptr) return false;
    // The high bit marks an event sent by another client, as a broadcast MANAGER message is, so it
    // is masked off before the comparison.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (message->format != 32) return false;
    const TrayAtoms& atoms = AtomsFor(connection, screen);
    // If MANAGER could not be interned, no message matches.
    return atoms.manager != XCB_ATOM_NONE && message->type == atoms.manager &&
           message->data.data32[1] == atoms.selection;
}

int ScreenOfDisplay(const char* display) {
    if (display == nullptr) return 0;
    const char* colon = std::strrchr(display, ':');
    if (colon == nullptr) return 0;
    // For "host:0.1" the last colon leads to ".1", which gives 1. Both ":0" and ":0.x" give 0.
    const char* dot = std::strchr(colon, '.');
    if (dot == nullptr || dot[1] < '0' || dot[1] > '9') return 0;
    return std::atoi(dot + 1);
}

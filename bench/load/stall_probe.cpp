// stall_probe WINDOW [PERIOD_MS]: measures how long a program's event loop takes
// to answer, from outside. Every PERIOD_MS (10 by default) it sends the window a
// _NET_WM_PING, as a window manager does; a Qt program answers it from its main
// thread, when its event loop reads the X events, so the round trip is the time
// the loop was busy plus a few tens of microseconds. One ping is outstanding at a
// time: while one waits no other is sent, so a stall shows as one long round trip.
// Prints one line per answer, "<CLOCK_MONOTONIC seconds> <round trip ms>", and a
// line "<seconds> lost" for a ping not answered within 10 s. Runs until killed.
//
// stall_probe WINDOW close: asks the window to close, as a window manager's close
// button does (WM_DELETE_WINDOW), and ends.
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stall_probe WINDOW [PERIOD_MS | close]\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    const bool close = argc > 2 && std::strcmp(argv[2], "close") == 0;
    const double period = (argc > 2 && !close ? std::atof(argv[2]) : 10.0) / 1000.0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "stall_probe: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Qt sends the answer to the root window for whoever listens to the root's own
    // structure events (or redirects its children, which only a window manager does).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
    if (close) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // A round trip before leaving: the server has then carried out the send.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        return 0;
    }

    uint32_t serial = 0;
    bool waiting = false;
    double sentAt = 0;
    double nextAt = Now();
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        const double now = Now();
        if (!waiting && now >= nextAt) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = ++serial;  // stands for the timestamp
            event.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(c);
            waiting = true;
            sentAt = now;
            nextAt = now + period;
        }
        if (waiting && now - sentAt > 10.0) {
            std::printf("%.6f lost\n", sentAt);
            std::fflush(stdout);
            waiting = false;
        }
        pollfd p{fd, POLLIN, 0};
        const double until = waiting ? sentAt + 10.0 : nextAt;
        const int timeout = static_cast<int>((until - Now()) * 1000.0);
        poll(&p, 1, timeout > 0 ? timeout : 0);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (waiting && m->data.data32[0] == ping && m->data.data32[1] == serial) {
                    const double back = Now();
                    std::printf("%.6f %.3f\n", sentAt, (back - sentAt) * 1000.0);
                    std::fflush(stdout);
                    waiting = false;
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return 1;
    }
}

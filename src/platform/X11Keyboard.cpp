/*
 * Loads the X server's core keyboard map through xkbcommon once, when the object is built, and
 * answers the layout count and first-level key symbols from it. Any step of that setup can fail
 * and leave the keymap null, which Known, Layouts and Symbol all treat as no map.
 */
#include "platform/X11Keyboard.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

struct X11KeyboardMap::Map {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    // The xkbcommon unref calls do nothing for null, so a map the constructor left half built is
    // destroyed without special cases.
    ~Map() {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

X11KeyboardMap::X11KeyboardMap(void* xcbConnection) : map_(std::make_unique<Map>()) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    if (connection == nullptr) return;
    if (xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return;
    map_->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (map_->context == nullptr) return;
    map_->keymap = xkb_x11_keymap_new_from_device(map_->context, connection, device,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
}

X11KeyboardMap::~X11KeyboardMap() = default;

bool X11KeyboardMap::Known() const {
    return map_->keymap != nullptr;
}

int X11KeyboardMap::Layouts() const {
    return Known() ? static_cast<int>(xkb_keymap_num_layouts(map_->keymap)) : 0;
}

uint32_t X11KeyboardMap::Symbol(int layout, uint32_t keycode) const {
    if (!Known() || layout < 0) return 0;
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(
        map_->keymap, keycode, static_cast<xkb_layout_index_t>(layout), 0, &symbols);
    // Only level 0 is read. Anything other than exactly one symbol there gives 0.
    return count == 1 ? symbols[0] : 0;
}

#include "ui/KeyLetters.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <memory>

#include "ui/core/LetterKeys.h"

namespace {

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// The X server's keyboard map, read when asked, so that a layout the user has
// just switched to counts at once.
class X11KeyboardMap final : public KeyboardMap {
  public:
    X11KeyboardMap() {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) return;
        if (xkb_x11_setup_xkb_extension(
                connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
            return;
        }
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0) return;
        context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!context_) return;
        keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), connection, device,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    bool Known() const { return keymap_ != nullptr; }
    int Layouts() const override { return static_cast<int>(xkb_keymap_num_layouts(keymap_.get())); }
    uint32_t Symbol(int layout, uint32_t keycode) const override {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(
            keymap_.get(), keycode, static_cast<xkb_layout_index_t>(layout), 0, &symbols);
        return count == 1 ? symbols[0] : XKB_KEY_NoSymbol;
    }

  private:
    std::unique_ptr<xkb_context, ContextFree> context_;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
};

}  // namespace

int WindowKey(const QKeyEvent& event) {
    const uint32_t keycode = event.nativeScanCode();
    if (keycode == 0) return event.key();
    const uint32_t symbol = event.nativeVirtualKey();
    char letter = LatinLetter(symbol);
    // The window takes letters only with Alt held: the whole map is read only for
    // such a key that types no Latin letter.
    if (letter == 0 && (event.modifiers() & Qt::AltModifier)) {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const X11KeyboardMap map;
            letter = LetterOfKey(symbol, keycode, map.Known() ? &map : nullptr);
        } else {
            letter = LetterOfKey(symbol, keycode, nullptr);
        }
    }
    return letter != 0 ? Qt::Key_A + (letter - 'A') : event.key();
}

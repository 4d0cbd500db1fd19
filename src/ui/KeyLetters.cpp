#include "ui/KeyLetters.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/X11Keyboard.h"
#include "ui/core/LetterKeys.h"

namespace {

// The X server's map, read when asked, so that a layout the user has just
// switched to counts at once.
class ServerMap final : public KeyboardMap {
  public:
    explicit ServerMap(void* connection) : map_(connection) {}
    bool Known() const { return map_.Known(); }
    int Layouts() const override { return map_.Layouts(); }
    uint32_t Symbol(int layout, uint32_t keycode) const override {
        return map_.Symbol(layout, keycode);
    }

  private:
    X11KeyboardMap map_;
};

}  // namespace

int WindowKey(const QKeyEvent& event) {
    const uint32_t keycode = event.nativeScanCode();
    if (keycode == 0) return event.key();
    const uint32_t symbol = event.nativeVirtualKey();
    char letter = LatinLetter(symbol);
    // The window takes letters only with Alt held: the whole map is read only for
    // such a key that types no Latin letter. Without a map (Wayland) the active
    // symbol and the key's place decide.
    if (letter == 0 && (event.modifiers() & Qt::AltModifier)) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 != nullptr && x11->connection() != nullptr) {
            const ServerMap map(x11->connection());
            letter = LetterOfKey(symbol, keycode, map.Known() ? &map : nullptr);
        } else {
            letter = LetterOfKey(symbol, keycode, nullptr);
        }
    }
    return letter != 0 ? Qt::Key_A + (letter - 'A') : event.key();
}

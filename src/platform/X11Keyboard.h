#pragma once

#include <cstdint>
#include <memory>

// The X server's keyboard map, read over the application's xcb connection: the
// first-level symbol of a key (an XKB key code) in each layout of the map.
class X11KeyboardMap {
  public:
    // Reads the core keyboard's map now; Known() is false when it cannot.
    explicit X11KeyboardMap(void* xcbConnection);
    ~X11KeyboardMap();
    X11KeyboardMap(const X11KeyboardMap&) = delete;
    X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;

    bool Known() const;
    int Layouts() const;
    // 0 for a key without a single symbol there.
    uint32_t Symbol(int layout, uint32_t keycode) const;

  private:
    struct Map;
    std::unique_ptr<Map> map_;
};

#include "config/Settings.h"

#include "app/ProgramState.h"

int ReadSettings() {
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    State.UserName = "User";
    State.CurrentName = State.UserName.c_str();
    State.ShowScrollBar = 1;
    State.cx = 500;
    State.cy = 300;
    State.DialogBG = 0xcccccc;
    State.UsersBG = State.MessagesBG = State.MessageBG = 0xffffff;
    return 1;
}

void WriteSettings(const WindowBounds& bounds) {
    State.x = bounds.x;
    State.y = bounds.y;
    State.cx = bounds.cx;
    State.cy = bounds.cy;
}

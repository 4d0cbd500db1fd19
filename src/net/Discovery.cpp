#include "net/Discovery.h"

#include "app/ProgramState.h"

void RefreshUserList(ChatView&) { State.RefreshCount.fetch_add(1); }

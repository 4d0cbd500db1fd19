#pragma once

#include "net/ChatView.h"

// One refresh: drops the users silent for too long, queries every host address,
// then counts itself in RefreshCount.
void RefreshUserList(ChatView& view);

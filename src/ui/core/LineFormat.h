#pragma once

#include <string>

#include "platform/LocalTime.h"

// A pane line: the optional time prefix, "(name)", "(addressee)" when there is
// one, ": " and the text. All parts are window text.
std::string FormatPaneLine(int insertTime, const SystemTime& now, const std::string& name,
                           const std::string& addressee, const std::string& text);

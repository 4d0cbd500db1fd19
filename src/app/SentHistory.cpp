/*
 * Keeps the lines sent and walks them with the Up and Down keys, moving HistoryCursor between 0
 * and the count of lines.
 */
#include "app/SentHistory.h"

#include <memory>

#include "app/ProgramState.h"

namespace {

std::string EntryText(int32_t index) {
    const HistoryEntry* entry = State.SentHistory->GetAt(index);
    // A null entry gives the empty text.
    return entry ? entry->Line : std::string();
}

}  // namespace

bool RememberSentLine(const std::string& line) {
    auto entry = std::make_unique<HistoryEntry>();
    entry->Line = line;
    if (State.SentHistory->Append(std::move(entry)) == NoIndex) return false;
    // The cursor goes past the newest line, so the next Up shows the line just sent.
    State.HistoryCursor = State.SentHistory->GetCount();
    return true;
}

std::optional<std::string> HistoryKeyDown(int key) {
    const int32_t count = State.SentHistory->GetCount();
    if (key == VK_UP && State.HistoryCursor > 0) {
        --State.HistoryCursor;
        return EntryText(State.HistoryCursor);
    }
    if (key == VK_DOWN && State.HistoryCursor < count) {
        ++State.HistoryCursor;
        // Past the newest line stands the line being typed, which is not kept.
        if (State.HistoryCursor == count) return std::string();
        return EntryText(State.HistoryCursor);
    }
    return std::nullopt;
}

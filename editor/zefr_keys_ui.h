// What the actuating block's keys page asks of its window: the key dialog and the engine's key requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vessari {

// One key as the key dialog (dialog 245) edits it.
struct TouchMemoryKey {
    int number = 1;    // 1..16
    int group = 0;     // group - 1, 0..3
    std::string name;  // the owner, Windows-1251, at most 15 bytes
};

class ZefRKeysUi {
public:
    virtual ~ZefRKeysUi() = default;
    // The key dialog over `key`; its number can be changed only when `numberEditable`. Nothing when
    // cancelled.
    virtual std::optional<TouchMemoryKey> EditKey(const TouchMemoryKey& key, bool numberEditable) = 0;
    // One engine request on the block (operation 21 or 22) in its progress window; true only when the window
    // ended with OK. `item` carries operation 21's key code in and operation 22's key mask out.
    virtual bool RunKeyRequest(int operation, int& item, std::uint32_t keyGroups,
                               const std::string& caption) = 0;
};

}  // namespace vessari

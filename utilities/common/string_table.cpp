// Looking texts up by language base and id.
#include "utilities/common/string_table.h"

namespace vessari {

std::string StringTable::text(int base, int id) const {
    // The key is base plus id: the English base 500 with id 41 looks up 541. A missing key gives
    // an empty string.
    const auto it = m_texts.find(base + id);
    return it == m_texts.end() ? std::string() : it->second;
}

std::string StringTable::format(int base, int id, int value) const {
    return substituteText(text(base, id), std::to_string(value));
}

std::string StringTable::format(int base, int id, const std::string& value) const {
    return substituteText(text(base, id), value);
}

std::string substituteText(const std::string& pattern, const std::string& value) {
    // The bound i + 1 < size keeps pattern[i + 1] in range, so a '%' in the last position is never
    // treated as a placeholder.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%' && (pattern[i + 1] == 'd' || pattern[i + 1] == 's'))
            return pattern.substr(0, i) + value + pattern.substr(i + 2);
    }
    // With no "%d" or "%s" the pattern comes back unchanged and the value is dropped.
    return pattern;
}

}  // namespace vessari

// printf-style texts of the engine's messages, captions and status lines, at whatever length they come out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vessari {

template <typename... Args>
std::string FormatMessageText(const char* pattern, Args... args) {
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

}  // namespace vessari

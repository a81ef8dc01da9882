// A program's string table: every text twice, Russian at its id and English at the id plus 500.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "platform/serial_open_reason.h"

namespace vessari {

// The language base a program adds to every string id.
constexpr int kLanguageRussian = 0;
constexpr int kLanguageEnglish = 500;

// The language of the system's own lines (a port's cause) under a program's texts of this base.
constexpr ReasonLanguage reasonLanguageOf(int base) {
    return base == kLanguageEnglish ? ReasonLanguage::English : ReasonLanguage::Russian;
}

class StringTable {
public:
    StringTable(std::initializer_list<std::pair<const int, std::string>> texts) : m_texts(texts) {}

    // The text at `base` + `id`; empty when the table has none there (a stored base of another value).
    std::string text(int base, int id) const;

    // The text with its one "%d" or "%s" replaced, as the programs format their captions and messages.
    std::string format(int base, int id, int value) const;
    std::string format(int base, int id, const std::string& value) const;

private:
    std::map<int, std::string> m_texts;
};

// The pattern with its first "%d" or "%s" replaced by `value`.
std::string substituteText(const std::string& pattern, const std::string& value);

}  // namespace vessari

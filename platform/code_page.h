// Conversion between the Windows-1251 bytes of model text fields and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vessari {

// Every byte maps to one character; the one unassigned byte (0x98) becomes U+FFFD.
std::string cp1251ToUtf8(std::string_view bytes);

// True when the character has a Windows-1251 byte, so a text field can store it.
bool cp1251Holds(char32_t cp);

// Characters without a Windows-1251 byte become '?'; malformed UTF-8 sequences too.
std::string utf8ToCp1251(std::string_view utf8);

// Text of a fixed NUL-terminated field: stops at the first NUL or at the field's end.
std::string_view fieldText(const char* field, std::size_t size);
std::string_view fieldText(const unsigned char* field, std::size_t size);

// Writes at most size - 1 bytes and a terminating NUL; the rest of the field is zeroed.
void setFieldText(char* field, std::size_t size, std::string_view text);
void setFieldText(unsigned char* field, std::size_t size, std::string_view text);

}  // namespace vessari

// The Windows-1251 text filter every model text field passes: any bytes become UTF-8 and back unchanged
// (the one unassigned byte excepted), any UTF-8 becomes bytes, and a field never runs past its end.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/code_page.h"

using namespace vessari;

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    return {bytesOf("Зона 1 \xE2\x84\x96 5"), bytesOf(cp1251ToUtf8("\xC7\xEE\xED\xE0 1")),
            bytesOf("T\xC3\xBCr auf"), bytesOf("\xCE\xB1\xCE\xB2"), bytesOf("\xF0\x9F\x94\xA5 \xFF\xC0")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Stored bytes, as read from a file.
    const std::string utf8 = cp1251ToUtf8(input);
    std::string expected(input);
    std::replace(expected.begin(), expected.end(), '\x98', '?');
    fuzz::require(utf8ToCp1251(utf8) == expected, "stored bytes come back through UTF-8 unchanged");
    // Typed text, as the UI hands it over.
    const std::string stored = utf8ToCp1251(input);
    fuzz::require(cp1251ToUtf8(stored).size() >= stored.size(), "every stored byte is one character");
    char field[32];
    std::fill(std::begin(field), std::end(field), '#');
    setFieldText(field, sizeof field, stored);
    const std::string_view back = fieldText(field, sizeof field);
    fuzz::require(back.size() < sizeof field && stored.substr(0, back.size()) == back,
                  "a field holds the start of its text and its NUL");
    return 0;
}

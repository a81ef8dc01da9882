// Bank file header and the layout of its places.
#include "voicelib/bank_file.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "voicelib/file_bytes.h"

namespace vessari::voice {

std::optional<BankFileHeader> readBankHeader(std::span<const std::uint8_t> bytes) {
    // The size is checked before memcmp, so a short span is never read past its end.
    if (bytes.size() < kBankHeaderSize || std::memcmp(bytes.data(), "BANK", 4) != 0) return std::nullopt;
    BankFileHeader h;
    // The header is a raw copy, so the sizes take the host's byte order.
    std::memcpy(&h, bytes.data(), kBankHeaderSize);
    return h;
}

std::string bankPlaceName(const BankFileHeader& h, std::size_t place) {
    // The place index is not checked and must be below kBankPlaces.
    const std::uint8_t* name = h.names[place];
    // The length byte is at most 255, so the name stays inside its 256-byte row.
    return cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
}

void setBankPlaceName(BankFileHeader& h, std::size_t place, std::string_view utf8) {
    std::string bytes = utf8ToCp1251(utf8);
    // Each Windows-1251 character is one byte, so cutting at 255 bytes never splits a character.
    if (bytes.size() > kBankNameSize - 1) bytes.resize(kBankNameSize - 1);
    std::uint8_t* name = h.names[place];
    // The whole row is cleared first, so no bytes of a longer earlier name are left behind.
    std::memset(name, 0, kBankNameSize);
    name[0] = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(name + 1, bytes.data(), bytes.size());
}

bool bankNameStorable(std::string_view utf8) {
    const std::string bytes = utf8ToCp1251(utf8);
    // The round trip fails for any character whose conversion does not read back the same. A
    // 256-byte result is also refused.
    return bytes.size() < kBankNameSize && cp1251ToUtf8(bytes) == utf8;
}

namespace {

bool continuationByte(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters of UTF-8 text: each takes one byte in Windows-1251.
std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continuationByte(c); }));
}

}  // namespace

std::string numberedBankName(std::string_view utf8, int number) {
    const std::string suffix = " (" + std::to_string(number) + ")";
    // Number 2 gives the suffix " (2)", 4 bytes long, which leaves room for 251 characters.
    const std::size_t room = kBankNameSize - 1 - suffix.size();
    // The extension stays where it fits, so the shortened name still says what it came from.
    std::size_t dot = utf8.rfind('.');
    // A leading dot, or an extension longer than the room, is kept as part of the stem.
    if (dot == std::string_view::npos || dot == 0 || characters(utf8.substr(dot)) > room) dot = utf8.size();
    const std::string_view extension = utf8.substr(dot);
    std::string stem(utf8.substr(0, dot));
    // Each step removes one character: first its continuation bytes, then its lead byte. A
    // 260-character stem with ".wav" and a room of 251 is cut to 247 characters.
    for (std::size_t n = characters(stem); n > room - characters(extension); --n) {
        while (!stem.empty() && continuationByte(stem.back())) stem.pop_back();
        stem.pop_back();
    }
    return stem + std::string(extension) + suffix;
}

std::optional<std::vector<BankPlace>> bankLayout(const BankFileHeader& h, std::uintmax_t fileSize) {
    std::vector<BankPlace> places;
    // The first place's audio follows the 788-byte header directly.
    std::uintmax_t offset = kBankHeaderSize;
    for (std::size_t i = 0; i < kBankPlaces; ++i) {
        if (h.sizes[i] < 0) return std::nullopt;
        const auto size = static_cast<std::uintmax_t>(h.sizes[i]);
        // Testing size > fileSize - offset avoids overflow in offset + size. For a file of 788 +
        // 1000 bytes, sizes 600, 400, 0 fit, but 600, 500 do not.
        if (offset > fileSize || size > fileSize - offset) return std::nullopt;
        places.push_back({static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
        offset += size;
    }
    return places;
}

OpenedBank openBankFile(const std::filesystem::path& file) {
    OpenedBank bank;
    const auto size = regularFileSize(file);
    // A path that is not a regular file is never read, and the status stays Unreadable.
    const auto head = size ? readFileBytes(file, 0, kBankHeaderSize) : std::nullopt;
    if (!head) return bank;
    const auto header = readBankHeader(*head);
    if (!header) {
        bank.status = OpenedBank::Status::NoMark;
        return bank;
    }
    bank.header = *header;
    auto places = bankLayout(*header, *size);
    if (!places) {
        bank.status = OpenedBank::Status::WrongSizes;
        return bank;
    }
    bank.places = std::move(*places);
    bank.status = OpenedBank::Status::Ok;
    return bank;
}

std::vector<std::uint8_t> makeBankFile(std::span<const BankEntry> places) {
    // The header is zero-initialized, so the reserved field and unused places stay zero.
    BankFileHeader h{};
    std::memcpy(h.mark, "BANK", 4);
    // Room for the header is reserved first and filled at the end, once every size and name is
    // set.
    std::vector<std::uint8_t> out(kBankHeaderSize, 0);
    // Places beyond the third are ignored.
    for (std::size_t i = 0; i < std::min(places.size(), kBankPlaces); ++i) {
        h.sizes[i] = static_cast<std::int32_t>(places[i].audio.size());
        setBankPlaceName(h, i, places[i].name);
        out.insert(out.end(), places[i].audio.begin(), places[i].audio.end());
    }
    std::memcpy(out.data(), &h, kBankHeaderSize);
    return out;
}

}  // namespace vessari::voice

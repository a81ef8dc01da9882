// Bank files (*.bnk): a 788-byte header "BANK" with three places, then the places' audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vessari::voice {

constexpr std::size_t kBankPlaces = 3;
constexpr std::size_t kBankNameSize = 256;

struct BankFileHeader {
    char mark[4];  // "BANK"
    std::int32_t reserved;
    std::int32_t sizes[kBankPlaces];                 // bytes of each place's audio; 0 for an empty place
    std::uint8_t names[kBankPlaces][kBankNameSize];  // length byte, then up to 255 Windows-1251 bytes
};
static_assert(sizeof(BankFileHeader) == 788);
static_assert(offsetof(BankFileHeader, reserved) == 4);
static_assert(offsetof(BankFileHeader, sizes) == 8);
static_assert(offsetof(BankFileHeader, names) == 20);
static_assert(offsetof(BankFileHeader, names) + kBankNameSize == 276);
static_assert(offsetof(BankFileHeader, names) + 2 * kBankNameSize == 532);

constexpr std::size_t kBankHeaderSize = sizeof(BankFileHeader);

// The header of a file's first bytes; none when there are fewer than 788 or no "BANK" mark.
std::optional<BankFileHeader> readBankHeader(std::span<const std::uint8_t> bytes);

// A place's name as UTF-8 (stored in Windows-1251); empty for an empty place.
std::string bankPlaceName(const BankFileHeader& h, std::size_t place);
void setBankPlaceName(BankFileHeader& h, std::size_t place, std::string_view utf8);
// Whether a place can keep this name as it is: every character has a Windows-1251 byte and the name
// takes at most 255 bytes. A name stored otherwise would read back as another (or as a neighbour's).
bool bankNameStorable(std::string_view utf8);
// A storable name told apart by a number: `utf8` + " (number)", the part before its extension shortened
// where the whole would take more than 255 bytes, so the number never makes the name too long to keep.
std::string numberedBankName(std::string_view utf8, int number);

struct BankPlace {
    std::size_t offset = 0;  // of its audio in the file
    std::size_t size = 0;
};

// Where each place's audio lies; none when a size is negative or a place reaches past the file.
std::optional<std::vector<BankPlace>> bankLayout(const BankFileHeader& h, std::uintmax_t fileSize);

// A bank file as its readers take it: the header and where each place lies.
struct OpenedBank {
    enum class Status { Ok, Unreadable, NoMark, WrongSizes };
    Status status = Status::Unreadable;
    BankFileHeader header{};
    std::vector<BankPlace> places;
    bool ok() const { return status == Status::Ok; }
};

// Reads a bank file's header and checks that its places fit the file (extra bytes behind them are
// left alone); opening errors give Unreadable.
OpenedBank openBankFile(const std::filesystem::path& file);

struct BankEntry {
    std::string name;  // UTF-8
    std::vector<std::uint8_t> audio;
};

// A whole bank file of up to three places in order; places not given stay empty.
std::vector<std::uint8_t> makeBankFile(std::span<const BankEntry> places);

}  // namespace vessari::voice

// The Ethernet terminal's table and rules.
#include "editor/pages/qv10_page.h"

#include <string>

#include "editor/phone_digits.h"

namespace vessari {
namespace {

// Three 4-byte addresses fill bytes 0-11; Qv10Address's k is 0, 1 or 2.
constexpr int kAddressBytes = 4;
// The port is held big-endian in bytes 12-13 and the object address in bytes 14-15.
constexpr int kPortByte = 12;
constexpr int kObjectAddressByte = 14;
// Phone p starts at 16 + 8 × p and is 7 bytes long, two digits a byte; the four phones end at byte
// 47.
constexpr int kPhoneStride = 8;
constexpr int kFirstPhoneByte = 16;
// Byte 48 holds the Ethernet period in bits 0-1 and the GSM period in bits 2-3.
constexpr int kPeriodsByte = 48;
constexpr std::uint8_t kPeriodBits = 0x0F;
constexpr int kDigitMode = 1;  // 14 digits
constexpr int kQv10PhoneDigits = 14;
constexpr int kQv10PhoneBytes = kQv10PhoneDigits / 2;

const char* const kEthernetPeriods[] = {"5 sec", "10 sec", "30 sec", "60 sec"};
const char* const kGsmPeriods[] = {"10 min", "30 min", "1 hour", "6 hours"};

WordRef periodsByte(const PageContext& c) {
    return WordRef::in(c.block + kPeriodsByte, 1);
}

int bigEndian16(const std::uint8_t* at) {
    // Bytes 0x1F, 0x90 give 8080.
    return at[0] << 8 | at[1];
}

void storeBigEndian16(std::uint8_t* at, int value) {
    if (value == PageBinder::kNoValue) return;  // a value the box could not show stays as stored
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

std::span<std::uint8_t> phoneBytes(std::uint8_t* block, int p) {
    return {block + kFirstPhoneByte + kPhoneStride * p, kQv10PhoneBytes};
}

// The port, object address and phones have no word in their rows, so this init loads them and
// storeQv10 writes them back.
void loadQv10(PageBinder& b) {
    std::uint8_t* block = b.context().block;
    // A stored value outside the box's range shows nothing and stays.
    b.show(kQv10PortId, bigEndian16(block + kPortByte));
    b.show(kQv10ObjectAddressId, bigEndian16(block + kObjectAddressByte));
    for (int p = 0; p < 4; ++p)
        b.userSetText(kQv10PhoneIds[p], UnpackPhoneDigits(phoneBytes(block, p), kDigitMode));
}

// Writes into target.block, the block being stored to, not the page's own context block.
void storeQv10(const PageBinder& b, const PageContext& target) {
    std::uint8_t* block = target.block;
    storeBigEndian16(block + kPortByte, b.value(kQv10PortId));
    storeBigEndian16(block + kObjectAddressByte, b.value(kQv10ObjectAddressId));
    for (int p = 0; p < 4; ++p) {
        const std::string& text = b.text(kQv10PhoneIds[p]);
        PackPhoneDigitsCp1251(kDigitMode, text, phoneBytes(block, p));
    }
    // The byte holds the two periods and nothing else.
    block[kPeriodsByte] &= kPeriodBits;
}

constexpr Binding qv10PhoneRow(int p, const char* text) {
    return {.id = kQv10PhoneIds[p], .kind = BindKind::Text, .text = text, .length = kQv10PhoneDigits};
}

// The address rows are Custom and are read and written through Qv10Address and SetQv10Address, not
// by the binder.
const Binding kQv10Rows[] = {
    {.kind = BindKind::Group, .text = "Primary Channel (Ethernet)"},
    {.id = kQv10AddressIds[0], .kind = BindKind::Custom, .text = "IP-address QV-10"},
    {.id = kQv10AddressIds[1], .kind = BindKind::Custom, .text = "Subnet mask"},
    {.id = kQv10AddressIds[2], .kind = BindKind::Custom, .text = "Sluice address"},
    {.id = kQv10PortId, .kind = BindKind::Edit, .text = "Number of port", .min = 0, .max = 65535},
    {.id = kQv10EthernetPeriodId,
     .kind = BindKind::Combo,
     .text = "Test transmission period",
     .word = periodsByte,
     .lo = 0,
     .width = 2,
     .items = kEthernetPeriods},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Secondary channel (GSM)"},
    {.kind = BindKind::Group, .text = "Telephone numbers"},
    qv10PhoneRow(0, "1"),
    qv10PhoneRow(1, "2"),
    qv10PhoneRow(2, "3"),
    qv10PhoneRow(3, "4"),
    {.kind = BindKind::Label, .text = "Allowed symbols: '0'-'9', '+'"},
    {.kind = BindKind::EndGroup},
    {.id = kQv10GsmPeriodId,
     .kind = BindKind::Combo,
     .text = "Test transmission period",
     .word = periodsByte,
     .lo = 2,
     .width = 2,
     .items = kGsmPeriods},
    {.kind = BindKind::EndGroup},
    {.id = kQv10ObjectAddressId,
     .kind = BindKind::Edit,
     .text = "Object conventional address",
     .min = 1,
     .max = 65535},
};

}  // namespace

const PageSpec kQv10Page{.rows = kQv10Rows, .init = loadQv10, .onStore = storeQv10};

// Big-endian: bytes 192, 168, 0, 1 at k = 0 give 0xC0A80001.
std::uint32_t Qv10Address(const std::uint8_t* block, int k) {
    std::uint32_t address = 0;
    for (int i = 0; i < kAddressBytes; ++i) address = address << 8 | block[kAddressBytes * k + i];
    return address;
}

// The inverse of Qv10Address: the lowest byte goes to the last of the four positions.
void SetQv10Address(std::uint8_t* block, int k, std::uint32_t address) {
    for (int i = kAddressBytes - 1; i >= 0; --i, address >>= 8)
        block[kAddressBytes * k + i] = static_cast<std::uint8_t>(address);
}

}  // namespace vessari

// Status name table of the network-interface driver.
#include "core/lonworks/ldv_status_names.h"

#include <array>
#include <string_view>

namespace vessari {
namespace {

// This table is indexed directly by statuses 0..10. Each entry already carries its number, so it
// is returned unpadded.
constexpr std::array<std::string_view, 11> kShortForm = {
    "LDV_OK (0)",           "LDV_NOT_FOUND (1)",         "LDV_ALREADY_OPEN (2)", "LDV_NOT_OPEN (3)",
    "LDV_DEVICE_ERR (4)",   "LDV_INVALID_DEVICE_ID (5)", "LDV_NO_MSG_AVAIL (6)", "LDV_NO_BUFF_AVAIL (7)",
    "LDV_NO_RESOURCES (8)", "LDV_INVALID_BUF_LEN (9)",   "LDV_NOT_ENABLED (10)",
};

// Statuses from 11 on, shown as the name padded with blanks to this width, then "= n".
constexpr std::size_t kFirstLongForm = 11;
constexpr std::size_t kLongFormNameWidth = 32;
// Entry i names status i + 11, so the 24 entries cover statuses 11..34.
constexpr std::array<std::string_view, 24> kLongFormNames = {
    "LDVX_INITIALIZATION_FAILED",
    "LDVX_OPEN_FAILED",
    "LDVX_CLOSE_FAILED",
    "LDVX_READ_FAILED",
    "LDVX_WRITE_FAILED",
    "LDVX_REGISTER_FAILED",
    "LDVX_INVALID_XDRIVER",
    "LDVX_DEBUG_FAILED",
    "LDVX_ACCESS_DENIED",
    "LDV_CAPABLE_DEVICE_NOT_FOUND",
    "LDV_NO_MORE_CAPABLE_DEVICES",
    "LDV_CAPABILITY_NOT_SUPPORTED",
    "LDV_INVALID_DRIVER_INFO",
    "LDV_INVALID_DEVICE_INFO",
    "LDV_DEVICE_IN_USE",
    "LDV_NOT_IMPLEMENTED",
    "LDV_INVALID_PARAMETER",
    "LDV_INVALID_DRIVER_ID",
    "LDV_INVALID_DATA_FORMAT",
    "LDV_INTERNAL_ERROR",
    "LDV_EXCEPTION",
    "LDV_DRIVER_UPDATE_FAILED",
    "LDV_DEVICE_UPDATE_FAILED",
    "LDV_STD_DRIVER_TYPE_READ_ONLY",
};

}  // namespace

std::string ldvStatusName(std::uint16_t status) {
    if (status < kShortForm.size()) return std::string(kShortForm[status]);
    // Statuses below 11 have already returned, so this subtraction cannot wrap. For example,
    // status 20 gives index 9, which is LDV_CAPABLE_DEVICE_NOT_FOUND.
    const std::size_t index = status - kFirstLongForm;
    // Status 35 and above fall past the table and get the generic text, such as "Unknown status
    // (40)".
    if (index >= kLongFormNames.size()) return "Unknown status (" + std::to_string(status) + ")";
    std::string name(kLongFormNames[index]);
    // Names are padded with blanks to 32 characters and the longest here is 29, so none is cut.
    // For example, "LDVX_OPEN_FAILED" (16 characters) gains 16 blanks and then reads "= 12".
    name.resize(kLongFormNameWidth, ' ');
    return name + "= " + std::to_string(status);
}

}  // namespace vessari

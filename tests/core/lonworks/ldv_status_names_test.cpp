// Names of the driver statuses, including statuses past the table.
#include <gtest/gtest.h>

#include "core/lonworks/ldv_status_names.h"

namespace vessari {
namespace {

// Statuses 0 to 10 are named as "NAME (value)", while 11 to 34 use a padded "NAME = value" form.
// Statuses past the table, here 35 and 65535, fall back to "Unknown status" with the decimal
// value.
TEST(LonWorksStatusNames, NameEveryStatusInItsOwnFormAndSurviveUnknownOnes) {
    const struct {
        std::uint16_t status;
        const char* name;
    } cases[] = {
        {0, "LDV_OK (0)"},
        {1, "LDV_NOT_FOUND (1)"},
        {5, "LDV_INVALID_DEVICE_ID (5)"},
        {10, "LDV_NOT_ENABLED (10)"},
        {11, "LDVX_INITIALIZATION_FAILED      = 11"},
        {19, "LDVX_ACCESS_DENIED              = 19"},
        {20, "LDV_CAPABLE_DEVICE_NOT_FOUND    = 20"},
        {34, "LDV_STD_DRIVER_TYPE_READ_ONLY   = 34"},
        {35, "Unknown status (35)"},
        {0xFFFF, "Unknown status (65535)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ldvStatusName(c.status), c.name) << c.status;
}

}  // namespace
}  // namespace vessari

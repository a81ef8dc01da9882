// The values of an expander's or router's General page: loaded from the model before the sheet opens and
// written back after OK, by node kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/system_model.h"
#include "editor/node_sheet_layout.h"

namespace vessari {

struct GeneralPageValues {
    std::string address;          // edit 1001: dotted digits or node number
    int period = 0;               // combo 1014: control-signal period index
    int supervision = 0;          // combo 1015: as shown (one less in a dynamic-routing system)
    bool primaryPower = false;    // 1013
    bool secondaryPower = false;  // 1016
    std::string currentCode;      // 1049
    bool changeCode = false;      // 1020
    std::string newCode;          // 1047
    std::string confirmCode;      // 1048
    std::uint32_t ownRelays = 0;  // 1017, 1021, 1018, 1022, 1019: bits R1, R2, R3, LA, SA
    std::uint32_t cnRelays = 0;   // 1023..1027
    bool noArmOnTamper = false;   // 1044
    bool noArmOnFault = false;    // 1028
    bool manualBypass = false;    // 1029
    bool forcedBypass = false;    // 1030
    std::string comment;          // 1002, Windows-1251 bytes
};

constexpr int kGeneralCommentLimit = 30;

// The codes as the page shows them: "%x%x%x%x" of the two packed bytes.
std::string CodeText(const std::uint8_t (&code)[4]);
// The first four characters read as hexadecimal the way "%x" reads them; 0 when nothing parses.
std::uint16_t ParseCodeText(std::string_view text);

GeneralPageValues LoadGeneralPage(const SystemModel& m, int node);
// Writes the values into node's record as its sheet kind keeps them.
void StoreGeneralPage(SystemModel& m, int node, NodeSheetKind kind, const GeneralPageValues& v);

}  // namespace vessari

// Why a serial port did not open, as one line that the programs add below their own message.
#pragma once

#include <string>

namespace vessari {

struct SerialOpenFailure {
    int error = 0;            // errno of the step that failed
    std::string deviceGroup;  // the group owning the device, when access was refused
};

enum class ReasonLanguage { English, Russian };

// The cause the system reported, marked as such ("Cause: ", "Причина: "): the programs' fixed texts above it
// guess at one cause, and this line says which one it was. Refused access says how to get it (membership of
// the device's group, from the next login on); a busy device and a missing one read as what they are; any
// other error gives the system's own text.
std::string serialOpenReason(const SerialOpenFailure& failure,
                             ReasonLanguage language = ReasonLanguage::English);

}  // namespace vessari

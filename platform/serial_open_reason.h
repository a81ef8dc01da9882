// Why a serial port did not open, as one line that the programs add to their own message.
#pragma once

#include <string>

namespace vessari {

struct SerialOpenFailure {
    int error = 0;            // errno of the step that failed
    std::string deviceGroup;  // the group owning the device, when access was refused
};

enum class ReasonLanguage { English, Russian };

// Refused access says how to get it (membership of the device's group, from the next login on); a busy
// device and a missing one read as what they are; any other error gives the system's own text.
std::string serialOpenReason(const SerialOpenFailure& failure,
                             ReasonLanguage language = ReasonLanguage::English);

}  // namespace vessari

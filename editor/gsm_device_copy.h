// The GSM communicator's sheet works on a copy of the device's three data blocks and its extra bytes; OK puts
// the copy back into the model.
#pragma once

#include <array>
#include <cstdint>

#include "core/model/system_model.h"
#include "editor/pages/gsm_pages.h"

namespace vessari {

constexpr int kGsmExtraSize = 512;

class GsmDeviceCopy {
public:
    // The data of the device in slot s (0-7): its first block and the two after it, and the slot's extra
    // bytes.
    GsmDeviceCopy(const SystemModel& model, int s);

    std::uint8_t* data() { return m_data.data(); }
    std::uint8_t* extra() { return m_extra.data(); }

    // The copy into the blocks it came from and the slot's extra bytes.
    void StoreInto(SystemModel& model) const;

private:
    int m_slot;
    int m_firstBlock;
    std::array<std::uint8_t, kGsmDataSize> m_data{};
    std::array<std::uint8_t, kGsmExtraSize> m_extra{};
};

}  // namespace vessari

// The copy of a GSM communicator's data that its sheet edits.
#include "editor/gsm_device_copy.h"

#include <algorithm>
#include <cstring>

namespace vessari {
namespace {

constexpr int kGsmBlockBytes = 64;
constexpr int kDeviceBlocks = kGsmDataSize / kGsmBlockBytes;

// Blocks past the last one are left out: the sheet refuses a device whose blocks lie beyond it.
int blocksFrom(int first) {
    return std::clamp(kSystemDeviceBlockCount - first, 0, kDeviceBlocks);
}

}  // namespace

GsmDeviceCopy::GsmDeviceCopy(const SystemModel& model, int s)
    : m_slot(s),
      m_firstBlock(static_cast<int>(SystemDeviceBits::FirstBlock::get(model.SystemDevices[s].BlockByte))) {
    for (int k = 0; k < blocksFrom(m_firstBlock); ++k)
        std::memcpy(m_data.data() + k * kGsmBlockBytes, model.SystemDeviceBlocks[m_firstBlock + k],
                    kGsmBlockBytes);
    std::memcpy(m_extra.data(), model.SystemDeviceExtra[s], kGsmExtraSize);
}

void GsmDeviceCopy::StoreInto(SystemModel& model) const {
    for (int k = 0; k < blocksFrom(m_firstBlock); ++k)
        std::memcpy(model.SystemDeviceBlocks[m_firstBlock + k], m_data.data() + k * kGsmBlockBytes,
                    kGsmBlockBytes);
    std::memcpy(model.SystemDeviceExtra[m_slot], m_extra.data(), kGsmExtraSize);
}

}  // namespace vessari

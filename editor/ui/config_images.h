// The 16 x 16 image list that the Configuration tab's tree and device list share, by image index.
#pragma once

#include <QIcon>

#include <vector>

namespace vessari {

constexpr int kConfigImageCount = 42;

// Drawn once per tab: a coloured tile with a letter for each index role.
std::vector<QIcon> BuildConfigImages();

// Icon 245 of the actuating block's key list: a TouchMemory key, 16 x 16.
QIcon TouchMemoryKeyIcon();

}  // namespace vessari

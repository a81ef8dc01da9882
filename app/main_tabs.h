// The main window's tabs by index, in the order they stand.
#pragma once

namespace vessari {

constexpr int kTabCount = 5;
constexpr int kEventsTab = 0;
constexpr int kConfigurationTab = 1;

}  // namespace vessari

// The caption of Mirrant's message boxes, as the cloning tests expect it.
#pragma once

namespace vessari::test {

inline constexpr char kAppTitle[] = "Утилита клонирования \"Mirrant\"";

}  // namespace vessari::test

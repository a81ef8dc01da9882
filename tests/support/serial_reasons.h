// The cause lines the programs add below their message when a port does not open, in both languages.
#pragma once

namespace vessari::test {

inline constexpr char kReasonDialout[] =
    "Cause: permission denied. Add the user to the group \"dialout\" (sudo usermod -aG dialout $USER); it "
    "takes effect at the next login.";
inline constexpr char kReasonBusy[] = "Cause: the device is in use by another program.";
inline constexpr char kReasonMissing[] =
    "Cause: no such device; the adapter is not plugged in or was unplugged.";

inline constexpr char kReasonDialoutRu[] =
    "Причина: нет доступа к устройству. Добавьте пользователя в группу \"dialout\" (sudo usermod -aG dialout "
    "$USER); это вступит в силу при следующем входе в систему.";
inline constexpr char kReasonBusyRu[] = "Причина: устройство занято другой программой.";
inline constexpr char kReasonMissingRu[] =
    "Причина: устройство не найдено; адаптер не подключён или был отключён.";

}  // namespace vessari::test

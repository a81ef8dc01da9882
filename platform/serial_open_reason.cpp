// The cause line of a failed serial open, in the programs' two languages.
#include "platform/serial_open_reason.h"

#include <cerrno>
#include <cstring>

namespace vessari {
namespace {

struct ReasonTexts {
    const char* accessStart;  // followed by the group in double quotes
    const char* accessEnd;    // followed by the command that adds the user
    const char* accessCommandEnd;
    const char* accessUnnamedGroup;
    const char* busy;
    const char* missing;
    const char* other;  // followed by the system's own text
};

constexpr ReasonTexts kEnglish{
    "Cause: permission denied. Add the user to the group \"",
    "\" (sudo usermod -aG ",
    " $USER); it takes effect at the next login.",
    "Cause: permission denied. Add the user to the group that owns the device; it takes effect at the next "
    "login.",
    "Cause: the device is in use by another program.",
    "Cause: no such device; the adapter is not plugged in or was unplugged.",
    "Cause: ",
};

constexpr ReasonTexts kRussian{
    "Причина: нет доступа к устройству. Добавьте пользователя в группу \"",
    "\" (sudo usermod -aG ",
    " $USER); это вступит в силу при следующем входе в систему.",
    "Причина: нет доступа к устройству. Добавьте пользователя в группу, которой принадлежит устройство; это "
    "вступит в силу при следующем входе в систему.",
    "Причина: устройство занято другой программой.",
    "Причина: устройство не найдено; адаптер не подключён или был отключён.",
    "Причина: ",
};

std::string systemText(int error) {
    char buffer[256] = {};
    // The GNU form may return a static text instead of filling the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return text ? text : buffer;
}

// The superuser's group is never offered: joining it would give far more than the port.
bool nameableGroup(const std::string& group) {
    return !group.empty() && group != "root";
}

}  // namespace

std::string serialOpenReason(const SerialOpenFailure& failure, ReasonLanguage language) {
    const ReasonTexts& t = language == ReasonLanguage::Russian ? kRussian : kEnglish;
    switch (failure.error) {
        case EACCES:
        case EPERM:
            if (!nameableGroup(failure.deviceGroup)) return t.accessUnnamedGroup;
            return t.accessStart + failure.deviceGroup + t.accessEnd + failure.deviceGroup +
                   t.accessCommandEnd;
        case EBUSY:
            return t.busy;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return t.missing;
        default:
            return t.other + systemText(failure.error);
    }
}

}  // namespace vessari

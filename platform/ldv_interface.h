// The calls the LonWorks link makes on a network-interface driver, and the statuses they return.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/auto_reset_event.h"

namespace vessari {

using LdvStatus = std::uint16_t;

// The statuses the link itself looks at; every other value is passed on or named (ldvStatusName).
inline constexpr LdvStatus LDV_OK = 0;
inline constexpr LdvStatus LDV_NOT_FOUND = 1;
inline constexpr LdvStatus LDV_ALREADY_OPEN = 2;
inline constexpr LdvStatus LDV_NOT_OPEN = 3;
inline constexpr LdvStatus LDV_NO_MSG_AVAIL = 6;
inline constexpr LdvStatus LDV_NO_BUFF_AVAIL = 7;
inline constexpr LdvStatus LDV_NO_RESOURCES = 8;
inline constexpr LdvStatus LDV_INVALID_BUF_LEN = 9;

// Every network-interface message is read into and kept in a buffer of this size.
inline constexpr std::size_t kLdvMessageSize = 257;
using LdvMessage = std::array<std::uint8_t, kLdvMessageSize>;

using LdvHandle = std::int16_t;
inline constexpr LdvHandle kLdvNoHandle = -1;

class LdvInterface {
public:
    virtual ~LdvInterface() = default;

    // Opens the named interface; `window` and `tag` are passed on as given (the link gives 0).
    virtual LdvStatus open(const std::string& name, LdvHandle& handle, std::uintptr_t window,
                           std::uint32_t tag) = 0;
    virtual LdvStatus close(LdvHandle handle) = 0;
    // Reads one message into `buffer`, writing at most `size` bytes; LDV_NO_MSG_AVAIL when none waits.
    virtual LdvStatus read(LdvHandle handle, std::uint8_t* buffer, std::uint16_t size) = 0;
    virtual LdvStatus write(LdvHandle handle, const std::uint8_t* buffer, std::uint16_t length) = 0;
    // `event` is set whenever messages arrive; nullptr unregisters. The driver keeps the pointer until
    // it is unregistered or the handle closed.
    virtual LdvStatus registerEvent(LdvHandle handle, AutoResetEvent* event) = 0;
};

}  // namespace vessari

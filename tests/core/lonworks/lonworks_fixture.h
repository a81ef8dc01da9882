// Shared set-up of the LonWorks link tests: a scripted driver, a virtual clock and a link over them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/lonworks/copen_ldv.h"
#include "core/lonworks/copen_ldv_receiver.h"
#include "platform/virtual_clock.h"
#include "tests/core/lonworks/scripted_ldv_interface.h"
#include "tests/support/hang_guard.h"
#include "tests/support/scripted_messages.h"

namespace vessari::test {

// A message of `size` bytes that starts with `head`, zeros after.
inline std::vector<std::uint8_t> ldvMessage(std::initializer_list<std::uint8_t> head, std::size_t size = 24) {
    std::vector<std::uint8_t> message(std::max(size, head.size()), 0);
    std::copy(head.begin(), head.end(), message.begin());
    return message;
}

// A receiver that counts the messages the pump has handed it.
class ObservedReceiver final : public COpenLDVreceiver {
public:
    using COpenLDVreceiver::COpenLDVreceiver;
    ~ObservedReceiver() override { stopPump(); }

    int OnMessage(const LdvMessage& message) override {
        const int result = COpenLDVreceiver::OnMessage(message);
        std::lock_guard lock(m_mutex);
        ++m_handled;
        return result;
    }

    bool waitForHandled(int count) {
        return waitUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return m_handled >= count;
            },
            std::to_string(count) + " messages handled");
    }

private:
    std::mutex m_mutex;
    int m_handled = 0;
};

class LonWorksFixture : public ::testing::Test {
protected:
    VirtualClock clock;
    ScriptedLdvInterface driver;
    ScriptedMessages messages;
    // Set by the link on every message it queues, once the test adds it as a listener.
    AutoResetEvent arrived;
    std::shared_ptr<COpenLDV> link = std::make_shared<COpenLDV>(driver, clock);

    // Delivers `batch` and waits until the link has queued `queued` messages in all.
    void deliverAndWaitQueued(const std::vector<std::vector<std::uint8_t>>& batch, std::size_t queued) {
        link->AddListener(arrived);
        driver.deliver(batch);
        ASSERT_TRUE(waitUntil([&] { return link->queuedCount() == queued; },
                              std::to_string(queued) + " messages queued by the link"));
    }
};

}  // namespace vessari::test

// Shared set-up of the LonWorks link tests: a scripted driver, a virtual clock and a link over them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

// Waits, woken by `wake` or every 50 ms, until `done` holds; false (and a failure) only when the hang
// guard runs out.
inline bool waitUntil(AutoResetEvent& wake, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "hang guard: the awaited state did not come within " << kHangGuard.count() << " s";
            return false;
        }
        wake.waitFor(std::chrono::milliseconds(50));
    }
    return true;
}

// A receiver that tells the test each time the pump has handed it a message.
class ObservedReceiver final : public COpenLDVreceiver {
public:
    using COpenLDVreceiver::COpenLDVreceiver;
    ~ObservedReceiver() override { stopPump(); }

    int OnMessage(const LdvMessage& message) override {
        const int result = COpenLDVreceiver::OnMessage(message);
        {
            std::lock_guard lock(m_mutex);
            ++m_handled;
        }
        m_changed.notify_all();
        return result;
    }

    bool waitForHandled(int count) {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, kHangGuard, [&] { return m_handled >= count; })) return true;
        ADD_FAILURE() << "hang guard: " << count << " messages not handled within " << kHangGuard.count() << " s";
        return false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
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
        ASSERT_TRUE(waitUntil(arrived, [&] { return link->queuedCount() == queued; }));
    }
};

}  // namespace vessari::test

// The link over a scripted driver: drains at open, queues what the reader takes in, closes cleanly.
#include <gtest/gtest.h>

#include "platform/process_id.h"
#include "tests/core/lonworks/lonworks_fixture.h"

namespace vessari::test {
namespace {

using LonWorksLink = LonWorksFixture;

// Open must read out and throw away the message that waited in the driver. The clock reading
// afterwards shows that the drain moved the virtual clock forward on its own.
TEST_F(LonWorksLink, OpenDrainsWhatWaitedUntilTheSecondAfterTheStartHasPassed) {
    driver.deliver({ldvMessage({0x12, 0x01})});
    clock.advance(500);  // 1500 ms: the drain runs to 3000 ms
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    EXPECT_EQ(clock.now(), 3000u);
    EXPECT_EQ(driver.openedName(), "LON1");
    EXPECT_EQ(link->handle(), ScriptedLdvInterface::kHandle);
    // With nothing left in the driver and nothing in the link's queue, the drain has consumed the
    // message and kept nothing.
    EXPECT_EQ(driver.pendingCount(), 0u);
    EXPECT_EQ(link->queuedCount(), 0u) << "a message that waited before the open is dropped";
    EXPECT_EQ(link->reader().state(), CWorkerThread::kRunning);
    EXPECT_TRUE(driver.eventRegistered());
    // The reader's event name is its prefix followed by the current process id, the same scheme
    // the worker-thread test checks.
    EXPECT_EQ(link->reader().eventName(), "EvCOpenLDVreader" + std::to_string(currentProcessId()));
}

TEST_F(LonWorksLink, ReaderQueuesArrivalsThatReadReturnsOldestFirstWithinTheCallersBuffer) {
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    const auto first = ldvMessage({0x12, 0x05, 0xA0, 0xA1, 0xA2});
    const auto second = ldvMessage({0x13, 0x06, 0xB0, 0xB1, 0xB2});
    // This adds the fixture's event as a listener and blocks until both messages are queued, so
    // each Read below finds its message already waiting.
    deliverAndWaitQueued({first, second}, 2);

    // The buffer starts as 0xEE so that any byte Read leaves untouched fails the check. The
    // expected zeros after the 24-byte message show that Read clears the rest of the buffer.
    std::vector<std::uint8_t> buffer(300, 0xEE);
    ASSERT_EQ(link->Read(buffer), LDV_OK);
    std::vector<std::uint8_t> expected(300, 0);
    std::copy(first.begin(), first.end(), expected.begin());
    EXPECT_EQ(buffer, expected) << "the message, then zeros up to the buffer's size";

    // A 4-byte buffer receives only the first four of the 24 bytes. The third Read finds nothing,
    // so the truncated message was still removed from the queue whole.
    std::array<std::uint8_t, 4> small{};
    ASSERT_EQ(link->Read(small), LDV_OK);
    EXPECT_EQ(small, (std::array<std::uint8_t, 4>{0x13, 0x06, 0xB0, 0xB1}));
    EXPECT_EQ(link->Read(small), LDV_NO_MSG_AVAIL);
}

TEST_F(LonWorksLink, RemoteFlagFollowsTheInterfaceNameUntilClose) {
    // The remote names have a dot before "lon" in either letter case; the local names have no dot.
    const struct {
        const char* name;
        bool remote;
    } cases[] = {{"x.lon1", true}, {"X.LON1", true}, {"LON1", false}, {"xlon", false}};
    // Every case reuses the same link, so Close must leave it able to open again.
    for (const auto& c : cases) {
        ASSERT_EQ(link->Open(c.name), LDV_OK);
        EXPECT_EQ(link->isRemote(), c.remote) << c.name;
        const std::uint64_t before = clock.now();
        ASSERT_EQ(link->Close(), LDV_OK);
        EXPECT_GE(clock.now() - before, 1000u) << "close drains for a second";
        EXPECT_FALSE(link->isRemote());
        EXPECT_FALSE(link->isOpen());
        EXPECT_EQ(link->reader().state(), CWorkerThread::kIdle);
        EXPECT_FALSE(driver.isOpen());
        EXPECT_FALSE(driver.eventRegistered());
    }
}

TEST_F(LonWorksLink, FailedOpenLeavesNoHandleAndNoReader) {
    // 12 is just a scripted failure status; Open must pass the driver's status back unchanged.
    driver.failOpenWith(12);
    EXPECT_EQ(link->Open("LON1"), 12);
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(link->reader().state(), CWorkerThread::kIdle);
}

TEST_F(LonWorksLink, DestroyingAnOpenLinkWithMessagesQueuedJoinsTheReaderAndClosesTheDriver) {
    // The fixture built the link before the test ran, so destroying it must lower the count by
    // exactly one.
    const int before = COpenLDV::instanceCount();
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    deliverAndWaitQueued({ldvMessage({0x12}), ldvMessage({0x13}), ldvMessage({0x14})}, 3);
    // This drops the fixture's only reference while three messages are still queued.
    link.reset();
    EXPECT_FALSE(driver.isOpen());
    EXPECT_FALSE(driver.eventRegistered());
    EXPECT_EQ(COpenLDV::instanceCount(), before - 1);
}

TEST_F(LonWorksLink, WriteGoesToTheDriverAndReturnsItsStatus) {
    // Only the write made after Open appears in the driver's record.
    EXPECT_EQ(link->Write(std::vector<std::uint8_t>{1, 2}), LDV_NOT_OPEN);
    ASSERT_EQ(link->Open("LON1"), LDV_OK);
    EXPECT_EQ(link->Write(std::vector<std::uint8_t>{1, 2, 3}), LDV_OK);
    EXPECT_EQ(driver.written(), (std::vector<std::vector<std::uint8_t>>{{1, 2, 3}}));
}

}  // namespace
}  // namespace vessari::test

// Simulator ports announced in the runtime directory.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/port_announcement.h"

namespace vessari {
namespace {

TEST(PortAnnouncement, AnnouncedWhileAliveAndGoneAfterwards) {
    {
        PortAnnouncement announcement("/dev/null", "Vessari simulated expander");
        ASSERT_TRUE(announcement.ok());
        const auto ports = listAnnouncedPorts();
        ASSERT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports[0].path, "/dev/null");
        EXPECT_EQ(ports[0].description, "Vessari simulated expander");
    }
    EXPECT_TRUE(listAnnouncedPorts().empty());
}

TEST(PortAnnouncement, StaleAndBrokenFilesAreIgnored) {
    std::filesystem::create_directories(announcementDirectory());
    // A process id beyond the kernel's limit never runs; a file naming a missing device is stale too.
    std::ofstream(announcementDirectory() / "999999999.port") << "/dev/null\nold\n";
    std::ofstream(announcementDirectory() / "1.port") << "/dev/nonexistent-pty\nx\n";
    std::ofstream(announcementDirectory() / "notes.txt") << "/dev/null\n";
    std::ofstream(announcementDirectory() / "abc.port") << "/dev/null\n";
    EXPECT_TRUE(listAnnouncedPorts().empty());
}

}  // namespace
}  // namespace vessari

// Simulator ports announced in a directory of the user's own: in the runtime directory, or without one in a
// checked directory of the shared temporary directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/port_announcement.h"
#include "tests/support/fifo_trap.h"
#include "tests/support/file_contents.h"
#include "tests/support/scoped_env.h"

namespace vessari {
namespace {
namespace fs = std::filesystem;

// A user id that is not the test's, for the cases only root can set up.
constexpr uid_t kOtherUser = 65534;

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// An announcement of pid 1, which always runs, of an existing device: listed wherever it is trusted.
void writeAnnouncement(const fs::path& file, const char* description = "planted") {
    std::ofstream(file) << "/dev/null\n" << description << "\n";
}

// A directory of the user's own, as the simulator makes it.
void makeOwnDirectory(const fs::path& dir) {
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

fs::path ownAnnouncementFile() {
    return announcementDirectory() / (std::to_string(::getpid()) + ".port");
}

TEST(PortAnnouncement, AnnouncedWhileAliveAndGoneAfterwards) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(announcementDirectory(), fs::path(runtime) / "vessari-sim");
    {
        PortAnnouncement announcement("/dev/null", "Vessari simulated expander");
        ASSERT_TRUE(announcement.ok()) << announcement.why();
        EXPECT_EQ(announcement.why(), "");
        EXPECT_EQ(modeOf(announcementDirectory()), 0700u);
        EXPECT_EQ(modeOf(ownAnnouncementFile()), 0600u);
        const auto ports = listAnnouncedPorts();
        ASSERT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports[0].path, "/dev/null");
        EXPECT_EQ(ports[0].description, "Vessari simulated expander");
    }
    EXPECT_TRUE(listAnnouncedPorts().empty());
    EXPECT_FALSE(fs::exists(ownAnnouncementFile()));
}

TEST(PortAnnouncement, StaleAndBrokenFilesAreIgnored) {
    makeOwnDirectory(announcementDirectory());
    // A process id beyond the kernel's limit never runs; a file naming a missing device is stale too.
    std::ofstream(announcementDirectory() / "999999999.port") << "/dev/null\nold\n";
    std::ofstream(announcementDirectory() / "1.port") << "/dev/nonexistent-pty\nx\n";
    std::ofstream(announcementDirectory() / "notes.txt") << "/dev/null\n";
    std::ofstream(announcementDirectory() / "abc.port") << "/dev/null\n";
    EXPECT_TRUE(listAnnouncedPorts().empty());
}

// Without a runtime directory, the announcements go to vessari-sim-<uid> in the temporary directory, which
// another user may have made first: it is used only when it is the user's own and closed to others.
TEST(PortAnnouncement, WithoutARuntimeDirectoryOnlyADirectoryOfTheUsersOwnIsUsed) {
    struct Case {
        const char* what;
        // Puts something at the directory's name; `elsewhere` is a directory of the user's for a link to
        // point at. Returns where a planted announcement lies, if anywhere.
        std::function<fs::path(const fs::path& dir, const fs::path& elsewhere)> plant;
        std::string why;  // after the directory's path; empty when the port is announced
    };
    std::vector<Case> cases = {
        {"nothing there", [](const fs::path&, const fs::path&) { return fs::path(); }, ""},
        {"the user's own directory",
         [](const fs::path& dir, const fs::path&) {
             makeOwnDirectory(dir);
             return fs::path();
         },
         ""},
        {"a symbolic link to a directory of the user's",
         [](const fs::path& dir, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, dir);
             return elsewhere / "1.port";
         },
         " is a symbolic link"},
        {"a regular file",
         [](const fs::path& dir, const fs::path&) {
             std::ofstream(dir) << "x";
             return fs::path();
         },
         " is not a directory"},
        {"a directory open to everyone",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir);
             fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
             return dir / "1.port";
         },
         " is open to other users (mode 0777)"},
        {"a directory the group may read",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir);
             fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                             fs::perm_options::replace);
             return dir / "1.port";
         },
         " is open to other users (mode 0750)"},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's directory",
                         [](const fs::path& dir, const fs::path&) {
                             makeOwnDirectory(dir);
                             EXPECT_EQ(::chown(dir.c_str(), kOtherUser, kOtherUser), 0);
                             return dir / "1.port";
                         },
                         " belongs to user 65534"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WithoutRuntimeDirectory shell;
        const fs::path dir = shell.temp.path() / ("vessari-sim-" + std::to_string(::geteuid()));
        ASSERT_EQ(announcementDirectory(), dir);
        const fs::path elsewhere = shell.temp.path() / "elsewhere";
        makeOwnDirectory(elsewhere);
        const fs::path planted = c.plant(dir, elsewhere);
        if (!planted.empty()) writeAnnouncement(planted);

        PortAnnouncement announcement("/dev/null", "Vessari simulated expander");
        const auto ports = listAnnouncedPorts();
        if (c.why.empty()) {
            ASSERT_TRUE(announcement.ok()) << announcement.why();
            EXPECT_EQ(modeOf(dir), 0700u);
            ASSERT_EQ(ports.size(), 1u);
            EXPECT_EQ(ports[0].description, "Vessari simulated expander");
        } else {
            EXPECT_FALSE(announcement.ok());
            EXPECT_EQ(announcement.why(), dir.string() + c.why);
            EXPECT_TRUE(ports.empty());  // the planted announcement is not offered either
        }
        // Nothing was written through the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()),
                  planted.parent_path() == elsewhere ? 1 : 0);
    }
}

// In the user's own directory, only the user's own regular files count as announcements.
TEST(PortAnnouncement, ThePortListReadsOnlyTheUsersOwnRegularFiles) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& entry, const fs::path& elsewhere)> plant;
        bool listed;
    };
    std::vector<Case> cases = {
        {"a regular file for the user alone",
         [](const fs::path& entry, const fs::path&) {
             writeAnnouncement(entry);
             fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write,
                             fs::perm_options::replace);
         },
         true},
        {"a regular file others may read",
         [](const fs::path& entry, const fs::path&) {
             writeAnnouncement(entry);
             fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
                             fs::perm_options::replace);
         },
         true},
        {"a symbolic link to an announcement elsewhere",
         [](const fs::path& entry, const fs::path& elsewhere) {
             writeAnnouncement(elsewhere / "announcement");
             fs::create_symlink(elsewhere / "announcement", entry);
         },
         false},
        {"a directory", [](const fs::path& entry, const fs::path&) { fs::create_directory(entry); }, false},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's regular file",
                         [](const fs::path& entry, const fs::path&) {
                             writeAnnouncement(entry);
                             EXPECT_EQ(::chown(entry.c_str(), kOtherUser, kOtherUser), 0);
                         },
                         false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WithoutRuntimeDirectory shell;
        makeOwnDirectory(announcementDirectory());
        const fs::path elsewhere = shell.temp.path() / "elsewhere";
        makeOwnDirectory(elsewhere);
        c.plant(announcementDirectory() / "1.port", elsewhere);
        const auto ports = listAnnouncedPorts();
        ASSERT_EQ(ports.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(ports[0].description, "planted");
        }
    }
}

TEST(PortAnnouncement, APlantedFifoDoesNotHoldThePortList) {
    test::WithoutRuntimeDirectory shell;
    makeOwnDirectory(announcementDirectory());
    test::FifoTrap fifo(announcementDirectory() / "1.port");
    EXPECT_TRUE(listAnnouncedPorts().empty());
    EXPECT_FALSE(fifo.blocked());
}

// What lies at the announcement's own names beforehand: nothing is written through a link, and a file of
// another user is never replaced.
TEST(PortAnnouncement, WhatLiesAtItsNamesIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* name;  // the file's name after the process id
        std::function<void(const fs::path& entry, const fs::path& victim)> plant;
        std::string why;  // after the entry's path; empty when the port is announced
    };
    const auto linkToVictim = [](const fs::path& entry, const fs::path& victim) {
        fs::create_symlink(victim, entry);
    };
    std::vector<Case> cases = {
        {"a link at the temporary name", ".port.tmp", linkToVictim, ""},
        {"a link at the announcement's name", ".port", linkToVictim, ""},
        {"a dangling link at the temporary name", ".port.tmp",
         [](const fs::path& entry, const fs::path& victim) {
             fs::create_symlink(victim.string() + "-new", entry);
         },
         ""},
        {"a file an earlier process left at the temporary name", ".port.tmp",
         [](const fs::path& entry, const fs::path&) { std::ofstream(entry) << "/dev/pts/99\n"; }, ""},
    };
    if (::geteuid() == 0) {
        const auto othersFile = [](const fs::path& entry, const fs::path&) {
            std::ofstream(entry) << "theirs\n";
            EXPECT_EQ(::chown(entry.c_str(), kOtherUser, kOtherUser), 0);
        };
        cases.push_back(
            {"another user's file at the temporary name", ".port.tmp", othersFile, ": File exists"});
        cases.push_back({"another user's file at the announcement's name", ".port", othersFile,
                         " belongs to user 65534"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WithoutRuntimeDirectory shell;
        makeOwnDirectory(announcementDirectory());
        const fs::path victim = shell.temp.path() / "victim";
        std::ofstream(victim) << "the user's data\n";
        const fs::path entry = announcementDirectory() / (std::to_string(::getpid()) + c.name);
        c.plant(entry, victim);
        const std::string before = test::readFileText(entry);
        {
            PortAnnouncement announcement("/dev/null", "Vessari simulated expander");
            EXPECT_EQ(test::readFileText(victim), "the user's data\n");
            EXPECT_FALSE(fs::exists(victim.string() + "-new"));
            const auto ports = listAnnouncedPorts();
            if (c.why.empty()) {
                ASSERT_TRUE(announcement.ok()) << announcement.why();
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ownAnnouncementFile())));
                ASSERT_EQ(ports.size(), 1u);
                EXPECT_EQ(ports[0].description, "Vessari simulated expander");
            } else {
                EXPECT_FALSE(announcement.ok());
                EXPECT_EQ(announcement.why(), entry.string() + c.why);
                EXPECT_EQ(test::readFileText(entry), before);
                EXPECT_TRUE(ports.empty());
            }
        }
        EXPECT_EQ(test::readFileText(victim), "the user's data\n");
    }
}

}  // namespace
}  // namespace vessari

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "memory_gauge.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <limits>

#include "exceptions.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

using testing::TempDir;
using testing::writeBytes;
namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A /proc and a /sys/fs/cgroup made of the files the gauge reads.
class PreparedSystem {
  public:
    PreparedSystem() {
        fs::create_directories(proc() + "/self");
        fs::create_directories(cgroup());
        file(proc() + "/meminfo",
             "MemTotal:       24000000 kB\nMemFree:  100 kB\n"
             "MemAvailable:    8388608 kB\nBuffers: 5 kB\n");
        file(proc() + "/self/cgroup", "0::/\n");
    }
    std::string proc() const { return dir_.file("proc"); }
    std::string cgroup() const { return dir_.file("cgroup"); }
    static void file(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        writeBytes(path, text);
    }
    std::size_t available() const { return SystemMemory(proc(), cgroup()).availableBytes(); }

  private:
    TempDir dir_;
};

TEST(SystemMemory, isWhatTheKernelCountsAvailableLessAControlGroupsRoom) {
    struct Case {
        const char* name;
        const char* membership;
        std::vector<std::pair<const char*, const char*>> files;  // under the cgroup folder
        std::size_t available;
    };
    const std::vector<Case> cases = {
        {"no limit anywhere", "0::/\n", {{"memory.max", "max\n"}}, 8192 * kMiB},
        {"unified hierarchy, own group",
         "0::/app\n",
         {{"app/memory.max", "1073741824\n"},
          {"app/memory.current", "536870912\n"},
          {"app/memory.stat", "anon 1\ninactive_file 134217728\nactive_file 9\n"}},
         (1024 - 512 + 128) * kMiB},
        {"unified hierarchy, a tighter group above",
         "0::/outer/app\n",
         {{"outer/memory.max", "268435456\n"},
          {"outer/memory.current", "134217728\n"},
          {"outer/app/memory.max", "max\n"}},
         128 * kMiB},
        {"memory controller of the first hierarchy",
         "12:cpu,cpuacct:/x\n4:memory:/box\n",
         {{"memory/box/memory.limit_in_bytes", "2147483648\n"},
          {"memory/box/memory.usage_in_bytes", "1610612736\n"},
          {"memory/box/memory.stat", "cache 5\ntotal_inactive_file 268435456\n"}},
         768 * kMiB},
        {"first hierarchy without a limit",
         "4:memory:/\n",
         {{"memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/memory.usage_in_bytes", "1035440128\n"}},
         8192 * kMiB},
        {"used beyond the limit",
         "0::/\n",
         {{"memory.max", "1000\n"}, {"memory.current", "5000\n"}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedSystem system;
        PreparedSystem::file(system.proc() + "/self/cgroup", c.membership);
        for (const auto& [name, text] : c.files) {
            PreparedSystem::file(system.cgroup() + "/" + name, text);
        }
        EXPECT_EQ(system.available(), c.available);
    }
}

TEST(SystemMemory, anAddressSpaceLimitLeavesWhatItHasNotUsed) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    if (before.rlim_cur != RLIM_INFINITY) {
        GTEST_SKIP() << "an address-space limit is already set";
    }
    PreparedSystem system;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    PreparedSystem::file(system.proc() + "/self/statm",
                         std::to_string(1024 * kMiB / page) + " 10 5 1 0 2 0\n");
    rlimit limit = before;
    limit.rlim_cur = 1536 * kMiB;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    const std::size_t available = system.available();
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_EQ(available, 512 * kMiB);
}

TEST(SystemMemory, ofThisSystemIsSomethingAndNotEverything) {
    const std::size_t available = systemMemory().availableBytes();
    EXPECT_GT(available, 0u);
    EXPECT_LT(available, std::numeric_limits<std::size_t>::max());
}

TEST(RequireMemory, failsWithWhatIsNeededAndWhatIsThere) {
    class Fixed : public MemoryGauge {
      public:
        std::size_t availableBytes() const override { return 300 * kMiB; }
    } gauge;
    EXPECT_NO_THROW(requireMemory(gauge, 300 * kMiB));
    try {
        requireMemory(gauge, 300 * kMiB + 1);
        ADD_FAILURE() << "nothing was raised";
    } catch (const Exception& error) {
        EXPECT_STREQ(
            error.what(),
            "Not enough memory: the list needs about 301 MB more, and 300 MB are available");
    }
}

}  // namespace
}  // namespace quorvel

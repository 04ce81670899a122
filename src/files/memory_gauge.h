// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

// How much more memory the program can take. Linux promises memory it may not have and kills a
// process that uses too much of it, so a command that is about to hold a big text asks first
// instead of finding out from the out-of-memory killer.
class MemoryGauge {
  public:
    virtual ~MemoryGauge() = default;
    virtual std::size_t availableBytes() const = 0;
};

// The system's answer: what the kernel counts as available, less what a memory limit of the
// program's control group or its address-space limit leaves.
class SystemMemory : public MemoryGauge {
  public:
    // The folders are /proc and /sys/fs/cgroup, given otherwise only to read prepared files.
    explicit SystemMemory(std::string procFolder = "/proc",
                          std::string cgroupFolder = "/sys/fs/cgroup");
    std::size_t availableBytes() const override;

  private:
    std::string procFolder_;
    std::string cgroupFolder_;
};

const MemoryGauge& systemMemory();

// Raises Exception, with what is needed and what is there, when bytes are more than the gauge
// says can be taken.
void requireMemory(const MemoryGauge& gauge, std::size_t bytes);

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvel::testing {

// A program a test starts, found on PATH unless named with a slash, with one of its outputs
// (STDOUT_FILENO or STDERR_FILENO) read through a pipe and its input written through another. A
// child still running when this goes is killed.
class ChildProcess {
  public:
    ChildProcess(std::vector<std::string> arguments, int captured);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int signal) const;
    // Waits for the next byte of the output, for at most two minutes; 0 when none came.
    char readByte() const;
    // The output up to the next line feed, without it; what came when the output ends or two
    // minutes pass without a byte.
    std::string readLine() const;
    // Writes a byte to the child's input.
    bool tell(char byte) const;
    // Waits for the end, for at most two minutes (a bound for a hung child only), and returns
    // its wait status; a child that has not ended by then is killed, and reported as not ended.
    bool waitForEnd(int& status);
    // The output from here to its end; call once the child has ended.
    std::string readRest() const;

  private:
    pid_t pid_ = 0;
    int output_ = -1;
    int input_ = -1;
};

}  // namespace quorvel::testing

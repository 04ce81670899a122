// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "wait_for.h"

namespace quorvel::testing {

// Starts a program with its input and one chosen output tied to pipes, then lets a test exchange
// bytes with it, signal it and wait for its end. The process id is the shared state: above zero
// from a successful spawn until waitForEnd reaps the child and sets it to 0, so that no later
// signal or kill can hit a process that was given the same id. The pipe ends kept here stay open
// until destruction, so output can still be read after the end.
ChildProcess::ChildProcess(std::vector<std::string> arguments, int captured) {
    int pipe[2];
    int in[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps these two ends and
    // no others.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], captured);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    ::close(in[0]);
    output_ = pipe[0];
    input_ = in[1];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
        ::close(output_);
    }
    if (input_ >= 0) {
        ::close(input_);
    }
}

void ChildProcess::signal(int signal) const {
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

char ChildProcess::readByte() const {
    pollfd ready{output_, POLLIN, 0};
    char said = 0;
    // At the end of the output poll also reports 1, and the read then gets no byte.
    if (::poll(&ready, 1, 120'000) == 1 && ::read(output_, &said, 1) == 1) {
        return said;
    }
    return 0;
}

std::string ChildProcess::readLine() const {
    std::string line;
    for (char c = readByte(); c != 0 && c != '\n'; c = readByte()) {
        line += c;
    }
    return line;
}

bool ChildProcess::tell(char byte) const {
    return input_ >= 0 && ::write(input_, &byte, 1) == 1;
}

bool ChildProcess::waitForEnd(int& status) {
    if (pid_ <= 0) {
        return false;
    }
    const bool ended = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; });
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    return ended;
}

std::string ChildProcess::readRest() const {
    std::string rest;
    char buffer[4096];
    ssize_t got = 0;
    // Ends only when no process holds the write end any more, so a running child would block it.
    while ((got = ::read(output_, buffer, sizeof buffer)) > 0) {
        rest.append(buffer, static_cast<std::size_t>(got));
    }
    return rest;
}

}  // namespace quorvel::testing

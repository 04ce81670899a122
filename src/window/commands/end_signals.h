// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvel {

// SIGTERM, SIGHUP and SIGINT (kill, the end of a session, Ctrl+C in a terminal) as a call on the
// event loop's thread: the handler only writes the signal's number to a pipe the loop watches, as
// nothing else is safe inside a handler. While it lives, those signals no longer end the process
// at once; onSignal is called with the number of each, and the program ends itself.
class EndSignals : public QObject {
  public:
    explicit EndSignals(std::function<void(int signal)> onSignal);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The first signal received, or 0.
    int received() const { return received_; }

  private:
    void readSignals();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "character_blocks.h"

// Scintilla's loader: a document built from bytes away from the window's thread, then handed to
// a view whole. QScintilla does not ship the header that declares it, so it is declared here as
// the library declares it: same name, same three methods in the same order.
class ILoader {
  public:
    virtual int Release() = 0;
    // 0 when the bytes were taken; otherwise a Scintilla status (2: out of memory).
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    // The document, with one reference the caller owns; the loader is gone afterwards.
    virtual void* ConvertToDocument() = 0;
};

namespace quorvel {

// Feeds a Scintilla loader on a thread of its own, so that whoever produces the text goes on
// while the document takes it, and counts its characters there for the view (CharacterBlocks). At
// most a few pieces wait at a time, so memory stays bounded. Taking a piece can take a while (the
// document grows by copying what it holds), so the waits for the loader call stopPoint now and
// then: what it throws ends the wait. Destroying a loader waits for the piece being taken.
class DocumentLoader {
  public:
    explicit DocumentLoader(ILoader* loader, std::function<void()> stopPoint = {});
    ~DocumentLoader();
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;

    // Waits while the queue is full. Throws what adding an earlier piece ran into.
    void add(std::string piece);
    // Waits until every piece is in, then gives the document (one reference, the caller's) and
    // its characters.
    struct Loaded {
        void* document = nullptr;
        CharacterBlocks characters;
    };
    Loaded finish();

  private:
    void run();
    // Waits under lock until ready(), calling stopPoint now and then.
    template <typename Ready>
    void waitUntil(std::unique_lock<std::mutex>& lock, Ready ready);

    ILoader* loader_;
    std::function<void()> stopPoint_;
    CharacterBlocks characters_;  // the loader's thread's, until it has run
    bool ran_ = false;            // the thread has taken its last piece
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace quorvel

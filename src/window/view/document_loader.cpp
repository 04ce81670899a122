// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "document_loader.h"

#include <chrono>
#include <new>

namespace quorvel {
namespace {

constexpr std::size_t kMostWaiting = 4;

}  // namespace

DocumentLoader::DocumentLoader(ILoader* loader, std::function<void()> stopPoint)
    : loader_(loader), stopPoint_(std::move(stopPoint)) {
    if (loader_ == nullptr) {
        throw std::bad_alloc();
    }
    thread_ = std::thread([this] { run(); });
}

DocumentLoader::~DocumentLoader() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (loader_ != nullptr) {
        loader_->Release();
    }
}

template <typename Ready>
void DocumentLoader::waitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (!stopPoint_) {
        changed_.wait(lock, ready);
        return;
    }
    while (!changed_.wait_for(lock, std::chrono::milliseconds(5), ready)) {
        lock.unlock();
        stopPoint_();
        lock.lock();
    }
}

void DocumentLoader::add(std::string piece) {
    std::unique_lock lock(mutex_);
    waitUntil(lock, [this] { return waiting_.size() < kMostWaiting || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    waiting_.push_back(std::move(piece));
    lock.unlock();
    changed_.notify_all();
}

DocumentLoader::Loaded DocumentLoader::finish() {
    {
        std::unique_lock lock(mutex_);
        ending_ = true;
        changed_.notify_all();
        waitUntil(lock, [this] { return ran_; });
    }
    thread_.join();
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    void* document = loader_->ConvertToDocument();
    loader_ = nullptr;
    return {document, std::move(characters_)};
}

void DocumentLoader::run() {
    for (;;) {
        std::string piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
            if (waiting_.empty()) {
                ran_ = true;
                changed_.notify_all();
                return;
            }
            piece = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all();
        bool taken = false;
        try {
            characters_.append(piece);
            taken = loader_->AddData(piece.data(), static_cast<std::ptrdiff_t>(piece.size())) == 0;
        } catch (const std::bad_alloc&) {
            // told as the loader's own shortage is
        }
        if (!taken) {
            std::lock_guard lock(mutex_);
            failure_ = std::make_exception_ptr(std::bad_alloc());
            waiting_.clear();
            ran_ = true;
            changed_.notify_all();
            return;
        }
    }
}

}  // namespace quorvel

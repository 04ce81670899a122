// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// A fresh folder for one test, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // A folder no file can be created in: a read-only folder of this one, or /proc for a user
    // such as root that writes into any folder whatever its permissions.
    std::filesystem::path unwritableFolder() const;

  private:
    std::filesystem::path path_;
};

// Makes a folder the current directory for as long as it lives.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::filesystem::path& folder);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

// A folder inside another whose path is the given length (or the other's, if longer), which may
// be past what the system takes in one path (PATH_MAX): it is made and entered a name at a time. It
// is the current directory for as long as this lives, so that files in it can be made by their
// names.
class DeepFolderEntered {
  public:
    DeepFolderEntered(const std::filesystem::path& base, std::size_t length);
    ~DeepFolderEntered();
    DeepFolderEntered(const DeepFolderEntered&) = delete;
    DeepFolderEntered& operator=(const DeepFolderEntered&) = delete;

    const std::string& path() const { return path_; }

  private:
    int previous_;
    std::string path_;
};

std::string readBytes(const std::string& path);
// The names in a folder, sorted: a save must leave no file of its own behind.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);
void writeBytes(const std::string& path, std::string_view bytes);

}  // namespace quorvel::testing

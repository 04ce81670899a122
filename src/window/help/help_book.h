// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// The help book: a folder of HTML topics named by their help context number ("100.html"),
// each with a <title> and a <meta name="keywords"> list for the index.
class HelpBook {
  public:
    struct Topic {
        int context;
        QString title;
        QStringList keywords;
        QString path;
    };
    struct IndexEntry {
        QString keyword;
        int context;
    };

    explicit HelpBook(QString folder);

    const QString& folder() const { return folder_; }
    bool empty() const { return topics_.empty(); }
    // Topics in context order.
    const std::map<int, Topic>& topics() const { return topics_; }
    const Topic* topic(int context) const;
    // Every keyword of every topic, sorted without regard to case.
    std::vector<IndexEntry> index() const;

  private:
    QString folder_;
    std::map<int, Topic> topics_;
};

// Where the full edition takes its help book from, fixed at start-up: "help" beside the
// program when it runs from the build tree, else the installed data folder.
QString helpBookFolder(const QString& programFolder);

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_book.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace quorvel {
namespace {

QString firstMatch(const QString& html, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(html);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

}  // namespace

HelpBook::HelpBook(QString folder) : folder_(std::move(folder)) {
    static const QRegularExpression titlePattern(
        QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywordsPattern(
        QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        bool isNumber = false;
        const int context = QFileInfo(name).completeBaseName().toInt(&isNumber);
        QFile file(dir.filePath(name));
        if (!isNumber || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString html = QString::fromUtf8(file.readAll());
        Topic topic{context, firstMatch(html, titlePattern), {}, dir.filePath(name)};
        for (const QString& keyword :
             firstMatch(html, keywordsPattern).split(u',', Qt::SkipEmptyParts)) {
            topic.keywords << keyword.trimmed();
        }
        if (topic.title.isEmpty()) {
            topic.title = QStringLiteral("Topic %1").arg(context);
        }
        topics_.emplace(context, std::move(topic));
    }
}

const HelpBook::Topic* HelpBook::topic(int context) const {
    const auto found = topics_.find(context);
    return found == topics_.end() ? nullptr : &found->second;
}

std::vector<HelpBook::IndexEntry> HelpBook::index() const {
    std::vector<IndexEntry> entries;
    for (const auto& [context, topic] : topics_) {
        for (const QString& keyword : topic.keywords) {
            entries.push_back({keyword, context});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return QString::compare(a.keyword, b.keyword, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString helpBookFolder(const QString& programFolder) {
    const QDir beside(programFolder + QStringLiteral("/help"));
    if (beside.exists()) {
        return beside.absolutePath();
    }
    return QDir(programFolder + QStringLiteral("/" QUORVEL_HELP_FROM_PROGRAM)).absolutePath();
}

}  // namespace quorvel

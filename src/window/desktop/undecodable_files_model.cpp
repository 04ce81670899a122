// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "undecodable_files_model.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "file_name.h"

namespace quorvel {
namespace {

// What the user sees of a name: each byte that is not UTF-8 as U+FFFD.
QString shownName(QString name) {
    for (QChar& c : name) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return name;
}

// True when shownName has nothing to replace in the name.
bool keptWhole(const QString& name) {
    return shownName(name) == name;
}

std::vector<QRegularExpression> namePatterns(const QStringList& filters, bool caseSensitive) {
    std::vector<QRegularExpression> patterns;
    for (const QString& filter : filters) {
        // The converted wildcard is anchored at both ends, so "*.html" has to match the whole name
        // and does not let "page.html.bak" through.
        patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(filter),
                              caseSensitive ? QRegularExpression::NoPatternOption
                                            : QRegularExpression::CaseInsensitiveOption);
    }
    return patterns;
}

bool passes(const std::vector<QRegularExpression>& patterns, const QString& name) {
    // No filters at all let every name pass; otherwise one matching pattern is enough.
    return patterns.empty() ||
           std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& pattern) {
               return pattern.match(name).hasMatch();
           });
}

}  // namespace

UndecodableFilesModel::UndecodableFilesModel(QObject* parent) : QIdentityProxyModel(parent) {}

QFileSystemModel* UndecodableFilesModel::files() const {
    return qobject_cast<QFileSystemModel*>(sourceModel());
}

void UndecodableFilesModel::setSourceModel(QAbstractItemModel* model) {
    // The added rows go before the base class resets the model, so that nothing asked during the
    // change counts them against the wrong source. That reset tells the views, so no row signals
    // are needed here.
    added_.clear();
    folder_ = QPersistentModelIndex();
    QIdentityProxyModel::setSourceModel(model);
    if (QFileSystemModel* source = files()) {
        connect(source, &QFileSystemModel::rootPathChanged, this, [this] { refresh(); });
        // The source reports each folder it has read; only the one on show can change the added
        // rows.
        connect(source, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
            if (path == files()->rootPath()) {
                refresh();
            }
        });
        connect(source, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    }
    refresh();
}

std::vector<UndecodableFilesModel::File> UndecodableFilesModel::listFolder(
    const QString& folder) const {
    std::vector<File> found;
    const QDir::Filters filter = files()->filter();
    // A dialog set to list no files gets no added ones either.
    if (!filter.testFlag(QDir::Files)) {
        return found;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(fileNameBytes(folder).c_str()),
                                                      &::closedir);
    // A folder that cannot be opened simply adds no rows.
    if (!listing) {
        return found;
    }
    const std::vector<QRegularExpression> patterns =
        namePatterns(files()->nameFilters(), filter.testFlag(QDir::CaseSensitive));
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string bytes = entry->d_name;
        const QString name = fileNameText(bytes);
        // The patterns are tried on the shown name because a lone surrogate is not valid UTF-16,
        // which a regular expression refuses to match.
        if (keptWhole(name) || (bytes[0] == '.' && !filter.testFlag(QDir::Hidden)) ||
            !passes(patterns, shownName(name))) {
            continue;  // Qt lists the first itself; the others the dialog does not show
        }
        struct stat info {};
        // Flag 0 follows links: a link to a regular file is listed with its target's size and
        // time, while a broken link, a folder or a pipe is left out.
        if (::fstatat(::dirfd(listing.get()), bytes.c_str(), &info, 0) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        found.push_back({bytes, name, static_cast<qint64>(info.st_size),
                         QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec)});
    }
    // readdir promises no order, and refresh compares the old and new lists position by position,
    // so both must be sorted the same way.
    std::sort(found.begin(), found.end(),
              [](const File& a, const File& b) { return a.bytes < b.bytes; });
    return found;
}

// Lists the folder on show again and replaces the added rows only if the folder or the names
// differ. Without a source model or a root path the new list is empty, which removes any rows
// left.
void UndecodableFilesModel::refresh() {
    QFileSystemModel* source = files();
    const QString root = source ? source->rootPath() : QString();
    const QModelIndex folder = root.isEmpty() ? QModelIndex() : source->index(root);
    std::vector<File> list = folder.isValid() ? listFolder(root) : std::vector<File>();
    const bool sameNames =
        std::equal(list.begin(), list.end(), added_.begin(), added_.end(),
                   [](const File& a, const File& b) { return a.bytes == b.bytes; });
    // The rows stay in place and no row signal is sent, so a selection in the views survives the
    // refresh.
    if (QModelIndex(folder_) == folder && sameNames) {
        added_ = std::move(list);  // sizes and times may have changed
        return;
    }
    // The removal is announced while folder_ is still the old folder, since firstAddedRow and the
    // parent index depend on it. With 10 source rows and 3 added ones, rows 10 to 12 go.
    if (!added_.empty() && folder_.isValid()) {
        const int first = firstAddedRow();
        beginRemoveRows(mapFromSource(folder_), first, first + static_cast<int>(added_.size()) - 1);
        added_.clear();
        endRemoveRows();
    }
    // Rows can be left here only when folder_ is no longer valid, as after a reset of the source;
    // there is then no parent to announce their removal under.
    added_.clear();
    // Set before firstAddedRow is called below, which counts the source's rows in this folder.
    folder_ = folder;
    if (!list.empty()) {
        const int first = firstAddedRow();
        beginInsertRows(mapFromSource(folder_), first, first + static_cast<int>(list.size()) - 1);
        // The list changes between the begin and end calls, as Qt requires, so that rowCount
        // agrees with the signals at each moment.
        added_ = std::move(list);
        endInsertRows();
    }
}

int UndecodableFilesModel::firstAddedRow() const {
    // The source's count is asked, not this model's, which already includes the added rows.
    return sourceModel()->rowCount(folder_);
}

bool UndecodableFilesModel::isAddedRow(const QModelIndex& index) const {
    // The other indexes carry the source's internal pointers, so the address of this model's own
    // member tells the added rows apart.
    return index.isValid() && index.model() == this && index.internalPointer() == &addedRowTag_;
}

// The added rows hang under the folder's first column only. They are ruled out before mapToSource,
// which has no source index for them.
bool UndecodableFilesModel::isFolderOnShow(const QModelIndex& parent) const {
    return folder_.isValid() && parent.isValid() && !isAddedRow(parent) && parent.column() == 0 &&
           QIdentityProxyModel::mapToSource(parent) == folder_;
}

const UndecodableFilesModel::File* UndecodableFilesModel::addedFile(
    const QModelIndex& index) const {
    if (!isAddedRow(index)) {
        return nullptr;
    }
    // The place in the list follows from the row: with 10 source rows, row 11 is added_[1]. An
    // index kept from before a refresh may fall outside the list and gives null.
    const int at = index.row() - firstAddedRow();
    return at >= 0 && at < static_cast<int>(added_.size()) ? &added_[static_cast<std::size_t>(at)]
                                                           : nullptr;
}

QModelIndex UndecodableFilesModel::index(int row, int column, const QModelIndex& parent) const {
    if (isAddedRow(parent)) {
        return {};
    }
    // With 10 source rows and 3 added ones, rows 10 to 12 are made here, row 13 gives an invalid
    // index and rows 0 to 9 go to the base class.
    if (isFolderOnShow(parent) && row >= firstAddedRow() && column >= 0 &&
        column < columnCount(parent)) {
        if (row - firstAddedRow() >= static_cast<int>(added_.size())) {
            return {};
        }
        // The pointer is only a mark for isAddedRow to compare; the row number picks the file.
        return createIndex(row, column, const_cast<int*>(&addedRowTag_));
    }
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex UndecodableFilesModel::parent(const QModelIndex& child) const {
    return isAddedRow(child) ? mapFromSource(folder_) : QIdentityProxyModel::parent(child);
}

QModelIndex UndecodableFilesModel::sibling(int row, int column, const QModelIndex& index) const {
    // The proxy's own version asks the source model, which cannot give an added row as a
    // neighbour, so this goes through index and parent instead.
    return this->index(row, column, parent(index));
}

int UndecodableFilesModel::rowCount(const QModelIndex& parent) const {
    if (isAddedRow(parent)) {
        return 0;
    }
    // Other folders keep the source's count, even when they hold such files, since only the root
    // folder is listed.
    const int added = isFolderOnShow(parent) ? static_cast<int>(added_.size()) : 0;
    return QIdentityProxyModel::rowCount(parent) + added;
}

int UndecodableFilesModel::columnCount(const QModelIndex& parent) const {
    // An added row would map to an invalid source index, which stands for the top of the tree, so
    // passing it on would give the top's answer. The guards in the next three methods prevent the
    // same mix-up.
    return isAddedRow(parent) ? 0 : QIdentityProxyModel::columnCount(parent);
}

bool UndecodableFilesModel::hasChildren(const QModelIndex& parent) const {
    return !isAddedRow(parent) && QIdentityProxyModel::hasChildren(parent);
}

bool UndecodableFilesModel::canFetchMore(const QModelIndex& parent) const {
    return !isAddedRow(parent) && QIdentityProxyModel::canFetchMore(parent);
}

void UndecodableFilesModel::fetchMore(const QModelIndex& parent) {
    if (!isAddedRow(parent)) {
        QIdentityProxyModel::fetchMore(parent);
    }
}

QModelIndex UndecodableFilesModel::mapToSource(const QModelIndex& index) const {
    // Code that maps an added row to the source gets an invalid index and must check isAddedRow
    // first if it needs the file.
    return isAddedRow(index) ? QModelIndex() : QIdentityProxyModel::mapToSource(index);
}

QModelIndex UndecodableFilesModel::buddy(const QModelIndex& index) const {
    // The base class finds the buddy through the source, which would lose an added row.
    return isAddedRow(index) ? index : QIdentityProxyModel::buddy(index);
}

Qt::ItemFlags UndecodableFilesModel::flags(const QModelIndex& index) const {
    if (isAddedRow(index)) {
        // Without the editable flag, views offer no renaming of these rows.
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return QIdentityProxyModel::flags(index);
}

QMap<int, QVariant> UndecodableFilesModel::itemData(const QModelIndex& index) const {
    // The proxy's own asks the source model, which has no such row: the base one asks data().
    return isAddedRow(index)
               ? QAbstractItemModel::itemData(index)  // NOLINT(bugprone-parent-virtual-call)
               : QIdentityProxyModel::itemData(index);
}

bool UndecodableFilesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Renaming in the dialog would go through Qt's lossy names: not for the added rows.
    return !isAddedRow(index) && QIdentityProxyModel::setData(index, value, role);
}

QModelIndexList UndecodableFilesModel::match(const QModelIndex& start, int role,
                                             const QVariant& value, int hits,
                                             Qt::MatchFlags flags) const {
    // The proxy's own searches the source model's rows only; the base one searches this model's.
    return QAbstractItemModel::match(  // NOLINT(bugprone-parent-virtual-call)
        start, role, value, hits, flags);
}

QVariant UndecodableFilesModel::data(const QModelIndex& index, int role) const {
    // An added index whose file is gone gives null too; the base class then maps it to an invalid
    // source index and finds no data.
    const File* file = addedFile(index);
    return file ? addedFileData(*file, index.column(), role)
                : QIdentityProxyModel::data(index, role);
}

QVariant UndecodableFilesModel::addedFileData(const File& file, int column, int role) const {
    const QString shown = shownName(file.name);
    if (role == Qt::ToolTipRole) {
        return QStringLiteral("%1: this name is not UTF-8, so some of its letters cannot be shown")
            .arg(shown);
    }
    // The columns of Qt's model: name, size, type, date modified.
    switch (column) {
        case 0:
            return nameData(file, role);
        case 1:
            if (role == Qt::TextAlignmentRole) {
                return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
            }
            return role == Qt::DisplayRole ? QLocale().formattedDataSize(file.size) : QVariant();
        case 2: {
            // Taken from the shown name, as this text is for display: a name ending in ".html"
            // gives "html File", one without an extension "File".
            const QString suffix = QFileInfo(shown).suffix();
            if (role != Qt::DisplayRole) {
                return {};
            }
            return suffix.isEmpty() ? QStringLiteral("File")
                                    : QStringLiteral("%1 File").arg(suffix);
        }
        case 3:
            return role == Qt::DisplayRole ? QLocale().toString(file.modified, QLocale::ShortFormat)
                                           : QVariant();
        default:
            return {};
    }
}

QVariant UndecodableFilesModel::nameData(const File& file, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return shownName(file.name);
        case Qt::EditRole:
        case QFileSystemModel::FileNameRole:
            return file.name;  // whole: the dialog returns what it reads here
        // The added files all lie in the root folder. The root "/" already ends with a slash, so
        // another one would give "//name".
        case QFileSystemModel::FilePathRole: {
            const QString folder = files()->rootPath();
            return folder.endsWith(u'/') ? folder + file.name : folder + u'/' + file.name;
        }
        case Qt::DecorationRole:
            // The plain file icon is used, with no lookup by name, and a source without an icon
            // provider gives none.
            if (files()->iconProvider() != nullptr) {
                return files()->iconProvider()->icon(QAbstractFileIconProvider::File);
            }
            return {};
        default:
            return {};
    }
}

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QString>
#include <string>
#include <vector>

class QFileSystemModel;

namespace quorvel {

// Qt's file system model leaves out every file whose name is not UTF-8 (a Latin-1 name from an
// old disk or an archive), as it cannot make such a name text and back. This model is the file
// dialog's own, with those files of the folder on show added after Qt's rows: their names as
// fileNameText gives them (U+FFFD on screen), so the dialog can list them and return them whole.
// Only regular files: Qt could not enter such a folder anyway.
class UndecodableFilesModel : public QIdentityProxyModel {
  public:
    explicit UndecodableFilesModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;

    // Reads the folder on show again: after its name filter or the hidden files' choice changed.
    void refresh();

    bool isAddedRow(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QModelIndex mapToSource(const QModelIndex& index) const override;
    QModelIndex buddy(const QModelIndex& index) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The dialog finds a typed name's row with match(): the added rows must be searched too.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

  private:
    struct File {
        std::string bytes;
        QString name;  // fileNameText(bytes)
        qint64 size;
        QDateTime modified;
    };

    QFileSystemModel* files() const;
    std::vector<File> listFolder(const QString& folder) const;
    bool isFolderOnShow(const QModelIndex& parent) const;
    const File* addedFile(const QModelIndex& index) const;
    int firstAddedRow() const;
    QVariant addedFileData(const File& file, int column, int role) const;
    QVariant nameData(const File& file, int role) const;

    // Its address marks the added rows' indexes.
    int addedRowTag_ = 0;
    QPersistentModelIndex folder_;  // in the source model
    std::vector<File> added_;
};

}  // namespace quorvel

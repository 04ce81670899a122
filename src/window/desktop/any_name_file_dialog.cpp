// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "any_name_file_dialog.h"

#include <QAction>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>

#include "undecodable_files_model.h"

namespace quorvel {

// The names below are the parts of Qt's dialog as it names them; the dialog is Qt's own, so
// they are there whatever the desktop.
AnyNameFileDialog::AnyNameFileDialog(QWidget* parent) : QFileDialog(parent) {
    // This comes first because the proxy model and the child widgets looked up below belong to
    // Qt's widget dialog, not to a native one.
    setOption(QFileDialog::DontUseNativeDialog, true);
    model_ = new UndecodableFilesModel(this);
    setProxyModel(model_);
    list_ = findChild<QListView*>(QStringLiteral("listView"));
    details_ = findChild<QTreeView*>(QStringLiteral("treeView"));
    name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    Q_ASSERT(list_ != nullptr && details_ != nullptr && name_ != nullptr);

    // The two views share one selection model, set anew by setProxyModel.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { nameChosenRow(); });
    // The added rows come from the model's own listing of the folder, so it must list again when
    // another filter is picked.
    connect(this, &QFileDialog::filterSelected, model_, [this] { model_->refresh(); });
    // The model refreshes itself on a new root, a loaded folder or a reset, but not on this
    // switch. A dialog without the action simply goes without the refresh.
    if (auto* hidden = findChild<QAction*>(QStringLiteral("qt_show_hidden_action"))) {
        connect(hidden, &QAction::triggered, model_, [this] { model_->refresh(); });
    }
    // Key presses reach the view and mouse events its viewport, so opensAddedRow needs the filter
    // on both.
    for (QAbstractItemView* view : {list_, details_}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
}

// filterSelected reports the user's choice of a filter, so filters set from code need a refresh of
// their own.
void AnyNameFileDialog::useNameFilters(const QStringList& filters) {
    setNameFilters(filters);
    model_->refresh();
}

void AnyNameFileDialog::nameChosenRow() {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Not while the user types: the box completes from the list.
    if (rows.size() == 1 && model_->isAddedRow(rows.first()) && !name_->hasFocus()) {
        name_->setText(rows.first().data(QFileSystemModel::FileNameRole).toString());
    }
}

bool AnyNameFileDialog::eventFilter(QObject* watched, QEvent* event) {
    // True from opensAddedRow consumes the event, so Qt's dialog does not also open the row in its
    // own way.
    return opensAddedRow(watched, event) || QFileDialog::eventFilter(watched, event);
}

bool AnyNameFileDialog::opensAddedRow(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The cast gives null for a viewport, whose key presses are left to Qt.
        if (view == nullptr || (key != Qt::Key_Return && key != Qt::Key_Enter) ||
            !model_->isAddedRow(view->currentIndex())) {
            return false;
        }
        // The name goes into the box before accept, which reads the chosen file from there.
        nameChosenRow();
        accept();
        return true;
    }
    const bool opensOnSingleClick =
        event->type() == QEvent::MouseButtonRelease &&
        style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this) != 0;
    if (event->type() != QEvent::MouseButtonDblClick && !opensOnSingleClick) {
        return false;
    }
    // Here the watched object is the viewport, whose parent is the view; its click position is
    // already in the coordinates indexAt expects.
    auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
    const auto* click = static_cast<QMouseEvent*>(event);
    if (view == nullptr || click->button() != Qt::LeftButton) {
        return false;
    }
    const QModelIndex row = view->indexAt(click->position().toPoint());
    if (!model_->isAddedRow(row)) {
        return false;
    }
    // nameChosenRow reads the selection and wants exactly one row, so the clicked row is made the
    // whole selection first.
    view->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    nameChosenRow();
    accept();
    return true;
}

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFileDialog>

class QAbstractItemView;
class QLineEdit;

namespace quorvel {

class UndecodableFilesModel;

// Qt's own file dialog that also lists, and returns, files whose names are not UTF-8: such a
// name comes back as fileNameText gives it, so fileNameBytes finds the file. The desktop's
// native dialogs hand names over as UTF-8 text and lose those bytes, so this one is always Qt's.
class AnyNameFileDialog : public QFileDialog {
  public:
    explicit AnyNameFileDialog(QWidget* parent);

    // setNameFilters, with the files the first one lets through listed at once.
    void useNameFilters(const QStringList& filters);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Qt's dialog takes a row it cannot map to a file for the top folder: a chosen added row
    // must put its name in the name box, and opening it must accept the dialog.
    void nameChosenRow();
    bool opensAddedRow(QObject* watched, QEvent* event);

    UndecodableFilesModel* model_ = nullptr;
    QAbstractItemView* list_ = nullptr;
    QAbstractItemView* details_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quorvel {

// One of the form's two file dialogs: how it is set up, and the name it last returned.
struct FileDialog {
    enum class Mode { Open, Save };
    Mode mode;
    QStringList nameFilters;  // in Qt's form, "HTML Files (*.html *.htm)"
    QString defaultSuffix;    // added to a name typed without an extension
    QString FileName;
};

// Shows a file dialog and returns the full path the user confirmed, or nothing when cancelled.
// The program uses Qt's dialog; tests script the answers.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> choose(QWidget* parent, const FileDialog& dialog) = 0;
};

class QtFileChooser : public FileChooser {
  public:
    std::optional<QString> choose(QWidget* parent, const FileDialog& dialog) override;
};

// The name with ".suffix" added when its file name part has no extension.
QString withDefaultSuffix(const QString& path, const QString& suffix);

// Linux names tell letter case apart, so a default extension added in the case the dialog gives
// it ("page.HTML") may miss the file the user meant ("page.html"). When path ends with ".suffix"
// and names no file, the existing file of that name whose extension differs only in letter case
// (the all lower case one first); otherwise path.
QString withExistingSuffixCase(const QString& path, const QString& suffix);

}  // namespace quorvel

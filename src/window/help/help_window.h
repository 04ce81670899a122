// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include "help_book.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace quorvel {

// The help window: a topic of the help book by its context number, or the book's contents, with
// an index to type into beside it. A missing book or topic is said in the window itself.
class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(const QString& bookFolder);

    void showTopic(int context);
    void showContents();

    // What the window shows: a topic's context number, kContents, or kNotFound.
    static constexpr int kContents = -1;
    static constexpr int kNotFound = -2;
    int shownContext() const { return shownContext_; }
    QString shownText() const;
    QLineEdit* indexFilter() const { return indexFilter_; }
    QListWidget* indexList() const { return indexList_; }

  protected:
    // Escape, or the desktop's Close key (Ctrl+W), closes the window, as in every help viewer;
    // the keys come here when the focused control has no use for them.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fillIndex(const QString& typed);
    void showMessage(const QString& message);
    void present();

    HelpBook book_;
    QTabWidget* tabs_;
    QListWidget* contentsList_;
    QLineEdit* indexFilter_;
    QListWidget* indexList_;
    QTextBrowser* browser_;
    int shownContext_ = kNotFound;
};

// The program's help: one help window, made at the first request and reused after; quit()
// closes it when the program ends.
class HelpService {
  public:
    explicit HelpService(QString bookFolder);
    ~HelpService();

    void showTopic(int context);
    void showContents();
    void quit();

    HelpWindow* window() const { return window_.get(); }
    const QString& bookFolder() const { return bookFolder_; }

  private:
    HelpWindow& ensureWindow();

    QString bookFolder_;
    std::unique_ptr<HelpWindow> window_;
};

}  // namespace quorvel

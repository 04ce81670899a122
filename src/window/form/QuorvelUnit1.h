// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QEvent>
#include <QMainWindow>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "edition.h"
#include "file_chooser.h"
#include "form_extract_view.h"
#include "list_edit.h"
#include "memory_gauge.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quorvel {

class CommandDispatcher;
class HelpService;

// The program's one window: a text view, a status line and the menu, with a handler per menu
// command. The scan and the conversion see its view and status line through FormExtractView.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // help is the full edition's help; the lean edition has none. memory tells whether a big
    // list fits before the view takes it.
    TForm1(const Edition& edition, CommandDispatcher& dispatcher, FileChooser& fileChooser,
           HelpService* help = nullptr, const MemoryGauge& memory = systemMemory(),
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Handlers.
    void Button1Click();  // "Open HTML"
    void ConverttoCSV1Click();
    void SaveasCSV1Click();
    void Button2Click();  // "Close"
    void Contents1Click();
    void About1Click();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // "Open HTML" on a page dropped on the window, as if the open dialog had returned it.
    void OpenDroppedPage(const QString& path);
    // "Open HTML" on the page the program was started with, as a file manager's "Open With"
    // gives it.
    void OpenGivenPage(const QString& path);

    void ScanAnchors();
    static std::string_view ExtractAttrValue(std::string_view key, std::string_view& line);

    // The view and the status line, as the scan and the conversion use them.
    FormExtractView& view() { return *view_; }
    const FormExtractView& view() const { return *view_; }
    QString statusText() const { return view_->statusText(); }

    // True while a menu command runs; other commands and a close request wait for its end.
    bool commandRunning() const { return commandRunning_; }
    const Edition& edition() const { return edition_; }
    // The bar at the right of the status line that shows how far a command has come (reading its
    // input, then sorting, then writing a file, each from the start), once the command has run
    // for shownAfter (half a second), brought up to date every `every` (a tenth of a second).
    QProgressBar* progressBar() const { return progressBar_; }
    void setProgressTiming(std::chrono::milliseconds shownAfter, std::chrono::milliseconds every);
    // Beside the bar while it shows: ends the running command, as Escape does.
    QPushButton* cancelButton() const { return cancelButton_; }
    // Asks the running command to stop: it ends as a failed one does, without an error box, and
    // everything is as it was before it. Nothing happens when no command runs.
    void cancelCommand();
    // The program is asked to end (logout, a signal): the running command is cancelled and the
    // window closes once it has ended.
    void cancelAndClose();

    // Components.
    ListEdit* Memo1 = nullptr;
    QLabel* StatusBar1;
    FileDialog OpenDialog1;
    FileDialog SaveDialog1;
    QMenu* File1;
    QAction* OpenHTML1;
    QAction* N1;
    QAction* ConverttoCSV1;
    QAction* SaveasCSV1;
    QAction* N2;
    QAction* Close1;
    QMenu* Options1 = nullptr;  // full edition only
    QAction* Sort1 = nullptr;   // full edition only; checking it is the whole of its handler
    QMenu* N3;                  // "?"
    QAction* Contents1;
    QAction* N4;
    QAction* About1;

  protected:
    void showEvent(QShowEvent* event) override;
    // A new palette (a dark or high-contrast colour scheme chosen while the program runs) is the
    // view's too.
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The view's text, background, caret and selection in the window's palette: the view draws
    // them itself, and its caret would otherwise stay black on any background.
    void applyPaletteToView();
    void createView();
    void createMenu();
    void createStatusBar();
    void place();
    // Runs a handler, every step of it, through the one place that shows errors, with the
    // status line up to date before an error is shown.
    void connectCommand(QAction* action, void (TForm1::*handler)());
    void runCommand(const std::function<void()>& handler);
    // The long part of a command: on a thread of its own, with the busy pointer, while the window
    // goes on painting and answering. The view's new text is in the widget when it returns; when
    // it fails, the text it had not completed is dropped and the user's stays.
    void runInBackground(bool loadAsAppended, const std::function<void()>& work);
    bool execute(FileDialog& dialog);
    // The dialog's file name for the path the user gave it.
    static void take(FileDialog& dialog, const QString& path);
    void setUpHelp();
    // An error an event handler raised, shown as a command's would be, once no command runs; a
    // view that failed to paint its list is emptied first.
    void eventFailed(QObject* receiver, QEvent::Type event, const std::exception_ptr& error);
    // While a command's long part runs: the bar's value, and the bar once the command has run for
    // progressShownAfter_.
    void startProgress();
    void showProgress();
    void endProgress();

    Edition edition_;
    CommandDispatcher& dispatcher_;
    FileChooser& fileChooser_;
    HelpService* help_;
    std::unique_ptr<FormExtractView> view_;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    std::chrono::steady_clock::time_point commandStarted_;
    std::chrono::milliseconds progressShownAfter_{500};
    bool placed_ = false;
    bool commandRunning_ = false;
    bool workRunning_ = false;  // the long part of a command, during which closing waits
    bool closeRequested_ = false;
    bool eventFailureWaiting_ = false;
    std::deque<std::function<void()>> waitingCommands_;
};

}  // namespace quorvel

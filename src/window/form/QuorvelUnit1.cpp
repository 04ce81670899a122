// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuorvelUnit1.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "accessibility.h"
#include "anchor_scan.h"
#include "background_work.h"
#include "command_dispatcher.h"
#include "exceptions.h"
#include "file_name.h"
#include "guarded_application.h"
#include "help_keys.h"
#include "help_window.h"
#include "link_conversion.h"
#include "list_edit.h"
#include "page_drop.h"
#include "stop_request.h"

namespace quorvel {
namespace {

constexpr QSize kOuterSize(480, 367);

// What the progress bar says it is doing, before how far it has come.
QString stepName(FormExtractView::Step step) {
    switch (step) {
        case FormExtractView::Step::Reading:
            return QStringLiteral("Reading");
        case FormExtractView::Step::Sorting:
            return QStringLiteral("Sorting");
        case FormExtractView::Step::Showing:
            return QStringLiteral("Showing");
        case FormExtractView::Step::Writing:
            return QStringLiteral("Writing");
        case FormExtractView::Step::None:
            break;
    }
    return QStringLiteral("Starting");
}

}  // namespace

TForm1::TForm1(const Edition& edition, CommandDispatcher& dispatcher, FileChooser& fileChooser,
               HelpService* help, const MemoryGauge& memory, QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1{FileDialog::Mode::Open,
                  {QStringLiteral("HTML Files (*.html *.htm)")},
                  QStringLiteral("HTML"),
                  {}},
      SaveDialog1{FileDialog::Mode::Save,
                  {QStringLiteral("Comma Separated File (*.csv)"), QStringLiteral("All files (*)")},
                  QStringLiteral("csv"),
                  {}},
      edition_(edition),
      dispatcher_(dispatcher),
      fileChooser_(fileChooser),
      help_(edition.hasHelp ? help : nullptr) {
    setWindowTitle(edition_.caption);
    installAccessibleInterfaces();
    createView();
    createMenu();
    createStatusBar();
    // The byte view gives the widget its documents: plain text, without a style byte per
    // character, which would cost as much again as a big list.
    view_ = std::make_unique<FormExtractView>(*Memo1, *StatusBar1, memory);
    setUpHelp();
    // A child of the form; the view's own drops of text stay its own.
    new PageDrop(
        {this, Memo1->viewport()}, [this](const QString& path) { OpenDroppedPage(path); }, this);
    resize(kOuterSize);
    if (GuardedApplication* application = GuardedApplication::instance()) {
        application->setFailureHandler(
            [this](QObject* receiver, QEvent::Type event, const std::exception_ptr& error) {
                eventFailed(receiver, event, error);
            });
    }
}

TForm1::~TForm1() {
    if (GuardedApplication* application = GuardedApplication::instance()) {
        application->setFailureHandler({});
    }
}

void TForm1::eventFailed(QObject* receiver, QEvent::Type event, const std::exception_ptr& error) {
    // Failures that come before the first is dealt with are taken as the same again: a view that
    // cannot paint its list fails at every paint until it is emptied.
    if (eventFailureWaiting_) {
        return;
    }
    const bool viewPaint = event == QEvent::Paint && receiver != nullptr &&
                           (receiver == Memo1 || receiver == Memo1->viewport());
    // Dealt with as a command, out of the handler that failed: the view changed and the box shown
    // between commands, the status line as the last command left it.
    QTimer::singleShot(0, this, [this, viewPaint, error] {
        runCommand([this, viewPaint, error] {
            eventFailureWaiting_ = false;
            if (viewPaint) {
                view_->showEmptyList();
            }
            try {
                std::rethrow_exception(error);
            } catch (const std::exception&) {
                throw;
            } catch (...) {
                throw Exception("An unknown error occurred");
            }
        });
    });
    eventFailureWaiting_ = true;
}

void TForm1::createView() {
    Memo1 = new ListEdit(this);
    Memo1->setAccessibleName(QStringLiteral("Links"));
    Memo1->setWrapMode(QsciScintilla::WrapNone);
    Memo1->setMarginWidth(0, 0);
    Memo1->setMarginWidth(1, 0);
    Memo1->setMarginWidth(2, 0);
    // A character height of 13 pixels; the view takes its size in points.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13.0 * 72.0 / Memo1->logicalDpiY());
    Memo1->setFont(font);
    // No annotations: the widget shows them by default, and so walks every line of a text each
    // time one is put in it, which for a big list is most of the time that takes.
    Memo1->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE,
                         static_cast<unsigned long>(QsciScintillaBase::ANNOTATION_HIDDEN));
    Memo1->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 1UL);
    Memo1->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(Memo1);
    applyPaletteToView();
    Memo1->setFocus();  // the window shows with the view focused
}

void TForm1::applyPaletteToView() {
    const QPalette& colours = palette();
    Memo1->setPaper(colours.color(QPalette::Active, QPalette::Base));
    Memo1->setColor(colours.color(QPalette::Active, QPalette::Text));
    Memo1->setCaretForegroundColor(colours.color(QPalette::Active, QPalette::Text));
    Memo1->setSelectionBackgroundColor(colours.color(QPalette::Active, QPalette::Highlight));
    Memo1->setSelectionForegroundColor(colours.color(QPalette::Active, QPalette::HighlightedText));
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && Memo1 != nullptr) {
        applyPaletteToView();
    }
}

void TForm1::createMenu() {
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    OpenHTML1 = File1->addAction(QStringLiteral("&Open HTML"));
    N1 = File1->addSeparator();
    ConverttoCSV1 = File1->addAction(QStringLiteral("Convert &to CSV"));
    SaveasCSV1 = File1->addAction(QStringLiteral("&Save as CSV"));
    N2 = File1->addSeparator();
    Close1 = File1->addAction(QStringLiteral("&Close"));
    connectCommand(OpenHTML1, &TForm1::Button1Click);
    connectCommand(ConverttoCSV1, &TForm1::ConverttoCSV1Click);
    connectCommand(SaveasCSV1, &TForm1::SaveasCSV1Click);
    connectCommand(Close1, &TForm1::Button2Click);

    if (edition_.extract.hasSortStep) {
        Options1 = menuBar()->addMenu(QStringLiteral("&Options"));
        Sort1 = Options1->addAction(QStringLiteral("&Sort"));
        // A checkable action inverts its own check mark when chosen; the mark is the option.
        Sort1->setCheckable(true);
        connect(Sort1, &QAction::toggled, this, [this](bool checked) {
            view_->setSortChecked(checked);
            announceChecked(*Sort1);
        });
    }

    N3 = menuBar()->addMenu(QStringLiteral("?"));
    Contents1 = N3->addAction(QStringLiteral("&Contents"));
    N4 = N3->addSeparator();
    About1 = N3->addAction(QStringLiteral("&About"));
    connectCommand(Contents1, &TForm1::Contents1Click);
    connectCommand(About1, &TForm1::About1Click);
}

void TForm1::createStatusBar() {
    StatusBar1 = new QLabel(this);
    markAsStatusLine(*StatusBar1);
    statusBar()->setAccessibleName(QStringLiteral("Status line"));
    statusBar()->addPermanentWidget(StatusBar1, 1);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(120);
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    progressBar_->hide();
    statusBar()->addPermanentWidget(progressBar_);
    // A push button, drawn as one: the status line is low, so it is only as high as the line.
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Escape is the keyboard's way; the view keeps the focus.
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->setAutoDefault(false);
    cancelButton_->setMaximumHeight(19);
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &TForm1::cancelCommand);
    statusBar()->addPermanentWidget(cancelButton_);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TForm1::showProgress);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setFixedHeight(19);
}

void TForm1::connectCommand(QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
}

void TForm1::runCommand(const std::function<void()>& handler) {
    if (commandRunning_) {
        // Chosen while another command ran (input waits meanwhile, so only a program does
        // this): it runs once that one has ended.
        waitingCommands_.push_back(handler);
        return;
    }
    commandRunning_ = true;
    dispatcher_.run(this, [this, handler] {
        // The status line shows how the command ended before an error box can cover it.
        const auto showStatus = qScopeGuard([this] { view_->showStatus(); });
        handler();
    });
    commandRunning_ = false;
    if (!waitingCommands_.empty()) {
        auto next = std::move(waitingCommands_.front());
        waitingCommands_.pop_front();
        QTimer::singleShot(0, this, [this, next = std::move(next)] { runCommand(next); });
    } else if (closeRequested_) {
        closeRequested_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TForm1::runInBackground(bool loadAsAppended, const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    workRunning_ = true;
    startProgress();
    const auto restore = qScopeGuard([this] {
        endProgress();
        workRunning_ = false;
        QApplication::restoreOverrideCursor();
    });
    view_->prepareCommand(loadAsAppended);
    const InputDuringWork allowed{cancelButton_, [this] { cancelCommand(); }};
    runServicingWindow(
        [this, &work] {
            try {
                work();
                view_->finishCommand(FormExtractView::Outcome::Succeeded);
            } catch (const PartlyWritten& stopped) {
                // Cancelled all the same, but what went down a pipe stays gone: the status line
                // says how much.
                view_->finishCommand(FormExtractView::Outcome::Cancelled);
                view_->setStatusText(stopped.what());
                throw;
            } catch (const CommandCancelled&) {
                view_->finishCommand(FormExtractView::Outcome::Cancelled);
                throw;
            } catch (...) {
                view_->finishCommand(FormExtractView::Outcome::Failed);
                throw;
            }
        },
        allowed);
}

void TForm1::cancelCommand() {
    if (workRunning_) {
        view_->requestStop();
    }
}

void TForm1::cancelAndClose() {
    cancelCommand();
    waitingCommands_.clear();
    if (commandRunning_) {
        // A dialog the command waits on is dismissed; the window closes once the command ends.
        closeRequested_ = true;
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
        return;
    }
    close();
}

void TForm1::setProgressTiming(std::chrono::milliseconds shownAfter,
                               std::chrono::milliseconds every) {
    progressShownAfter_ = shownAfter;
    progressTimer_->setInterval(every);
}

void TForm1::startProgress() {
    commandStarted_ = std::chrono::steady_clock::now();
    progressTimer_->start();
}

void TForm1::showProgress() {
    if (std::chrono::steady_clock::now() - commandStarted_ < progressShownAfter_) {
        return;
    }
    // The step is named on the bar and to screen readers, so that a bar starting again from 0
    // says why.
    const QString step = stepName(view_->step());
    if (progressBar_->accessibleDescription() != step) {
        progressBar_->setFormat(step + QStringLiteral(" %p%"));
        progressBar_->setAccessibleDescription(step);
    }
    progressBar_->setValue(static_cast<int>(view_->progress() * 100));
    progressBar_->show();
    cancelButton_->show();
}

void TForm1::endProgress() {
    progressTimer_->stop();
    progressBar_->hide();
    progressBar_->reset();
    progressBar_->setFormat(QStringLiteral("%p%"));
    progressBar_->setAccessibleDescription(QString());
    cancelButton_->hide();
}

void TForm1::setUpHelp() {
    if (help_ == nullptr) {
        return;
    }
    const std::pair<QAction*, int> contexts[] = {
        {File1->menuAction(), 200}, {OpenHTML1, 200}, {ConverttoCSV1, 300},
        {SaveasCSV1, 400},          {Close1, 500},    {N3->menuAction(), 100},
        {Contents1, 100},           {About1, 9999},
    };
    for (const auto& [action, context] : contexts) {
        action->setProperty("HelpContext", context);
    }
    if (Options1 != nullptr) {
        Options1->menuAction()->setProperty("HelpContext", 600);
        Sort1->setProperty("HelpContext", 600);
    }
    // A child of the form, which it lives and dies with.
    new HelpKeys(*this, {Memo1}, {File1, Options1, N3}, *help_, edition_.keyPreview,
                 [this](int key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
}

// The lean edition has no help: its help handlers do nothing.
void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    if (key == Qt::Key_F1 && help_ != nullptr) {
        help_->showTopic(100);
    }
}

void TForm1::Contents1Click() {
    if (help_ != nullptr) {
        help_->showContents();
    }
}

void TForm1::About1Click() {
    if (help_ != nullptr) {
        help_->showTopic(9999);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (workRunning_) {
        // The window closes once the command has ended, so that a save asked for is made. Asked
        // again meanwhile (a write that waits on a stuck reader, a user in a hurry), the command
        // is cancelled first.
        if (std::exchange(closeRequested_, true)) {
            cancelCommand();
        }
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (help_ != nullptr && event->isAccepted()) {
        help_->quit();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        place();
    }
}

void TForm1::place() {
    if (edition_.centred) {
        QRect frame(QPoint(), kOuterSize);
        frame.moveCenter(screen()->geometry().center());
        move(frame.topLeft());
    } else {
        move(edition_.designedPosition);
    }
    // The size is the window's outer size; the frame is known only once the window manager
    // has framed the window.
    QTimer::singleShot(0, this, [this] {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.width() > 0 || frame.height() > 0) {
            resize(kOuterSize - frame);
        }
    });
}

bool TForm1::execute(FileDialog& dialog) {
    const std::optional<QString> chosen = fileChooser_.choose(this, dialog);
    if (!chosen) {
        return false;
    }
    take(dialog, *chosen);
    return true;
}

void TForm1::take(FileDialog& dialog, const QString& path) {
    // A name typed without an extension gets the dialog's, whichever dialog took it, in the letter
    // case of a file that has it.
    dialog.FileName =
        withExistingSuffixCase(withDefaultSuffix(path, dialog.defaultSuffix), dialog.defaultSuffix);
}

void TForm1::Button1Click() {
    if (execute(OpenDialog1)) {
        // The scan empties the view itself, once the page is open: a page that cannot be
        // opened leaves the user's list alone.
        ScanAnchors();
    }
    Memo1->setFocus();
}

void TForm1::OpenDroppedPage(const QString& path) {
    // Dropped while a command runs, it waits for that one's end as a chosen command does.
    runCommand([this, path] {
        take(OpenDialog1, path);
        ScanAnchors();
        Memo1->setFocus();
    });
}

void TForm1::OpenGivenPage(const QString& path) {
    runCommand([this, path] {
        // The file's own path: nothing typed, so no extension is added.
        OpenDialog1.FileName = path;
        ScanAnchors();
        Memo1->setFocus();
    });
}

void TForm1::ScanAnchors() {
    const std::string path = fileNameBytes(OpenDialog1.FileName);
    // Sorted records replace the scanned ones at the end, so these are not loaded as they come.
    const bool sorting = edition_.extract.hasSortStep && view_->sortChecked();
    runInBackground(!sorting, [this, &path] { scanAnchors(*view_, path, edition_.extract); });
}

std::string_view TForm1::ExtractAttrValue(std::string_view key, std::string_view& line) {
    return quorvel::ExtractAttrValue(key, line);
}

void TForm1::ConverttoCSV1Click() {
    view_->requireCurrentWorkingFile();
    runInBackground(true, [this] { convertToCsv(*view_, edition_.extract); });
}

void TForm1::SaveasCSV1Click() {
    if (execute(SaveDialog1)) {
        const std::string path = fileNameBytes(SaveDialog1.FileName);
        runInBackground(false, [this, &path] { view_->saveViewText(path); });
    }
}

void TForm1::Button2Click() {
    close();
}

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr int kContextRole = Qt::UserRole;

}  // namespace

HelpWindow::HelpWindow(const QString& bookFolder) : book_(bookFolder) {
    setWindowTitle(QStringLiteral("Quorvel Help"));
    // The help window never keeps the program running once its main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 480);

    contentsList_ = new QListWidget;
    for (const auto& [context, topic] : book_.topics()) {
        auto* item = new QListWidgetItem(topic.title, contentsList_);
        item->setData(kContextRole, context);
    }

    auto* indexPage = new QWidget;
    indexFilter_ = new QLineEdit;
    indexFilter_->setPlaceholderText(QStringLiteral("Type a word to find"));
    indexList_ = new QListWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(indexList_);
    fillIndex({});

    tabs_ = new QTabWidget;
    tabs_->addTab(contentsList_, QStringLiteral("Contents"));
    tabs_->addTab(indexPage, QStringLiteral("Index"));
    // On the index, typing goes straight into the word to find.
    connect(tabs_, &QTabWidget::currentChanged, this, [this, indexPage](int) {
        if (tabs_->currentWidget() == indexPage) {
            indexFilter_->setFocus();
        }
    });

    browser_ = new QTextBrowser;
    browser_->setOpenLinks(true);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    const auto openItem = [this](QListWidgetItem* item) {
        showTopic(item->data(kContextRole).toInt());
    };
    connect(contentsList_, &QListWidget::itemActivated, this, openItem);
    connect(contentsList_, &QListWidget::itemClicked, this, openItem);
    connect(indexList_, &QListWidget::itemActivated, this, openItem);
    connect(indexList_, &QListWidget::itemClicked, this, openItem);
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this] {
        if (indexList_->count() > 0) {
            showTopic(indexList_->item(0)->data(kContextRole).toInt());
        }
    });
}

void HelpWindow::fillIndex(const QString& typed) {
    indexList_->clear();
    const QString wanted = typed.trimmed();
    for (const HelpBook::IndexEntry& entry : book_.index()) {
        if (entry.keyword.contains(wanted, Qt::CaseInsensitive)) {
            auto* item = new QListWidgetItem(entry.keyword, indexList_);
            item->setData(kContextRole, entry.context);
        }
    }
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showTopic(int context) {
    if (book_.empty()) {
        showMessage(QStringLiteral("The help book was not found in %1.").arg(book_.folder()));
        return;
    }
    const HelpBook::Topic* topic = book_.topic(context);
    if (topic == nullptr) {
        showMessage(QStringLiteral("The help book in %1 has no topic %2.")
                        .arg(book_.folder())
                        .arg(context));
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(topic->path));
    shownContext_ = context;
    present();
}

void HelpWindow::showContents() {
    if (book_.empty()) {
        showMessage(QStringLiteral("The help book was not found in %1.").arg(book_.folder()));
        return;
    }
    QString html = QStringLiteral(
        "<h1>Quorvel Help</h1><p>Choose a topic, or type a word into "
        "the index.</p><ul>");
    for (const auto& [context, topic] : book_.topics()) {
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(QUrl::fromLocalFile(topic.path).toString(), topic.title.toHtmlEscaped());
    }
    html += QStringLiteral("</ul>");
    browser_->setHtml(html);
    tabs_->setCurrentWidget(contentsList_);
    shownContext_ = kContents;
    present();
}

QString HelpWindow::shownText() const {
    return browser_->toPlainText();
}

void HelpWindow::showMessage(const QString& message) {
    browser_->setPlainText(message);
    shownContext_ = kNotFound;
    present();
}

void HelpWindow::present() {
    show();
    raise();
    activateWindow();
}

HelpService::HelpService(QString bookFolder) : bookFolder_(std::move(bookFolder)) {}

HelpService::~HelpService() = default;

HelpWindow& HelpService::ensureWindow() {
    if (!window_) {
        window_ = std::make_unique<HelpWindow>(bookFolder_);
    }
    return *window_;
}

void HelpService::showTopic(int context) {
    ensureWindow().showTopic(context);
}

void HelpService::showContents() {
    ensureWindow().showContents();
}

void HelpService::quit() {
    window_.reset();
}

}  // namespace quorvel

#include "app/MessageBoxOlderADBServerQuestion.h"

#include "interface/AppLanguageManager.h"

#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QWindow>

#include <memory>

void MessageBoxOlderADBServerQuestion::setWindow(QWindow* window) {
    window_ = window;
}

Task<OlderADBServerChoice> MessageBoxOlderADBServerQuestion::askToStopOlderServer() {
    // Owned by this frame, so a cancelled question closes its box.
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Pavrel"));
    box->setTextFormat(Qt::PlainText);
    box->setText(localizedText(olderADBServerMessage()));
    box->setInformativeText(localizedText(olderADBServerInformativeText()));
    QPushButton* stopButton = box->addButton(
        localizedText(QStringLiteral("Остановить сервер"), QStringLiteral("Stop Server")),
        QMessageBox::AcceptRole);
    QPushButton* keepButton = box->addButton(
        localizedText(QStringLiteral("Не останавливать"), QStringLiteral("Keep Running")),
        QMessageBox::RejectRole);
    box->setDefaultButton(stopButton);
    box->setEscapeButton(keepButton);

    const QUuid id = QUuid::createUuid();
    QMessageBox* shown = box.get();
    connect(shown, &QMessageBox::finished, this, [this, id, shown, stopButton] {
        answers_.resume(id, shown->clickedButton() == stopButton ? OlderADBServerChoice::stop
                                                                 : OlderADBServerChoice::keep);
    });
    box->setWindowModality(Qt::ApplicationModal);
    if (window_) {
        box->winId();
        box->windowHandle()->setTransientParent(window_);
    }
    box->show();
    co_return co_await answers_.wait(id);
}

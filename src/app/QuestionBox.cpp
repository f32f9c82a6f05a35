/*
 * Builds a plain-text message box with two buttons for each question and shows it
 * application-modal over the set window. The asking task is suspended on answers_ under a fresh
 * UUID. The box's finished signal resumes that UUID with whether the accept button was the one
 * clicked.
 */
#include "app/QuestionBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QWindow>

#include <memory>

void QuestionBox::setWindow(QWindow* window) {
    window_ = window;
}

Task<bool> QuestionBox::ask(QuestionBoxTexts texts) {
    // Owned by this frame, so a cancelled question closes its box.
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Pavrel"));
    box->setTextFormat(Qt::PlainText);
    box->setText(texts.text);
    box->setInformativeText(texts.informativeText);
    // Qt 6.4 leaves the informative text's own label to guess its format.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
    }
    QPushButton* acceptButton = box->addButton(texts.acceptButton, QMessageBox::AcceptRole);
    QPushButton* rejectButton = box->addButton(texts.rejectButton, QMessageBox::RejectRole);
    box->setDefaultButton(acceptButton);
    box->setEscapeButton(rejectButton);

    // A new UUID per question keeps concurrent questions apart, because answers_ refuses a second
    // waiter under an identifier that is already waiting.
    const QUuid id = QUuid::createUuid();
    QMessageBox* shown = box.get();
    connect(shown, &QMessageBox::finished, this, [this, id, shown, acceptButton] {
        // Escape clicks the escape button, which is rejectButton, so it compares unequal and
        // answers false.
        answers_.resume(id, shown->clickedButton() == acceptButton);
    });
    box->setWindowModality(Qt::ApplicationModal);
    if (window_) {
        // winId() creates the native window, so windowHandle() is non-null before the transient
        // parent is set on it.
        box->winId();
        box->windowHandle()->setTransientParent(window_);
    }
    box->show();
    co_return co_await answers_.wait(id);
}

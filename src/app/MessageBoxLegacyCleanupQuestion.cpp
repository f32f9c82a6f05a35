#include "app/MessageBoxLegacyCleanupQuestion.h"

#include "interface/AppLanguageManager.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QWindow>

#include <memory>

MessageBoxLegacyCleanupQuestion::MessageBoxLegacyCleanupQuestion(QWindow* window)
    : QObject(window), window_(window) {}

Task<LegacyCleanupChoice>
MessageBoxLegacyCleanupQuestion::askToRemoveLegacyCopy(const QString& oldCopyPath) {
    // Owned by this frame, so a cancelled question closes its box.
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Pavrel"));
    box->setText(localizedText(legacyCleanupMessage()));
    box->setInformativeText(
        localizedText(legacyCleanupInformativeText(QFileInfo(oldCopyPath).absolutePath())));
    QPushButton* moveButton = box->addButton(
        localizedText(QStringLiteral("Переместить в Корзину"), QStringLiteral("Move to Trash")),
        QMessageBox::AcceptRole);
    QPushButton* keepButton = box->addButton(
        localizedText(QStringLiteral("Оставить"), QStringLiteral("Keep")), QMessageBox::RejectRole);
    box->setDefaultButton(moveButton);
    box->setEscapeButton(keepButton);

    const QUuid id = QUuid::createUuid();
    QMessageBox* shown = box.get();
    connect(shown, &QMessageBox::finished, this, [this, id, shown, moveButton] {
        answers_.resume(id, shown->clickedButton() == moveButton ? LegacyCleanupChoice::moveToTrash
                                                                 : LegacyCleanupChoice::keep);
    });
    box->setWindowModality(Qt::ApplicationModal);
    if (window_) {
        box->winId();
        box->windowHandle()->setTransientParent(window_);
    }
    box->show();
    co_return co_await answers_.wait(id);
}

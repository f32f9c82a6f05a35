/*
 * Shows the cleanup question in a message box over the window, with the localized message, the
 * informative text and two buttons, and turns the box's answer into a choice.
 */
#include "app/MessageBoxLegacyCleanupQuestion.h"

#include "interface/AppLanguageManager.h"

#include <QFileInfo>
#include <QWindow>

MessageBoxLegacyCleanupQuestion::MessageBoxLegacyCleanupQuestion(QWindow* window)
    : QObject(window) {
    box_.setWindow(window);
}

Task<LegacyCleanupChoice>
MessageBoxLegacyCleanupQuestion::askToRemoveLegacyCopy(const QString& oldCopyPath) {
    // QFileInfo::absolutePath gives the folder that holds the copy, so a copy at "/opt/X.app" is
    // described as being in "/opt".
    QuestionBoxTexts texts{
        localizedText(legacyCleanupMessage()),
        localizedText(legacyCleanupInformativeText(QFileInfo(oldCopyPath).absolutePath())),
        localizedText(QStringLiteral("Переместить в Корзину"), QStringLiteral("Move to Trash")),
        localizedText(QStringLiteral("Оставить"), QStringLiteral("Keep")),
    };
    // A confirmed box means the first button, which moves the copy to the Trash; any other answer
    // keeps it.
    const bool moves = co_await box_.ask(std::move(texts));
    co_return moves ? LegacyCleanupChoice::moveToTrash : LegacyCleanupChoice::keep;
}

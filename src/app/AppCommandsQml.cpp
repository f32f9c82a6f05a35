/*
 * Exposes one AppCommands instance to every QML engine as a singleton. It is created on first use
 * and parented to the application object, and each engine is told not to delete it.
 */
#include "app/AppCommandsQml.h"

#include "settings/UpdateDialogModel.h"

#include <QCoreApplication>
#include <QQmlEngine>

AppCommands& applicationCommands() {
    static auto* commands = new AppCommands(
        applicationUpdateChecker(), AppLanguageManager::shared(), QCoreApplication::instance());
    return *commands;
}

AppCommands* AppCommandsInQml::create(QQmlEngine*, QJSEngine*) {
    AppCommands* commands = &applicationCommands();
    QQmlEngine::setObjectOwnership(commands, QQmlEngine::CppOwnership);
    return commands;
}

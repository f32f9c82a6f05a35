// The application's menu commands as the QML singleton AppCommands of the module Pavrel: one
// process-wide instance, which QML never owns.
#pragma once

#include "app/AppCommands.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

struct AppCommandsInQml {
    Q_GADGET
    QML_FOREIGN(AppCommands)
    QML_NAMED_ELEMENT(AppCommands)
    QML_SINGLETON

public:
    static AppCommands* create(QQmlEngine*, QJSEngine*);
};

// The commands of the application menu, over the application's update check.
AppCommands& applicationCommands();

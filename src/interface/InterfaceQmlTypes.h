// The interface objects as the singletons of the QML module Pavrel.Interface: LanguageManager,
// Theme and Icons, each the one process-wide instance, which QML never owns.
#pragma once

#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "platform/SymbolIcons.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

struct LanguageManagerInQml {
    Q_GADGET
    QML_FOREIGN(AppLanguageManager)
    QML_NAMED_ELEMENT(LanguageManager)
    QML_SINGLETON

public:
    static AppLanguageManager* create(QQmlEngine*, QJSEngine*);
};

struct ThemeInQml {
    Q_GADGET
    QML_FOREIGN(AppThemeManager)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    static AppThemeManager* create(QQmlEngine*, QJSEngine*);
};

struct IconsInQml {
    Q_GADGET
    QML_FOREIGN(SymbolIcons)
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON

public:
    static SymbolIcons* create(QQmlEngine*, QJSEngine*);
};

// The question about an old copy of the application as a modal message box over the window,
// awaited without a nested event loop.
#pragma once

#include "app/LegacyCopyCleanup.h"
#include "async/OneShotWaiters.h"

#include <QObject>
#include <QPointer>

class QWindow;

class MessageBoxLegacyCleanupQuestion : public QObject, public LegacyCleanupQuestion {
    Q_OBJECT

public:
    // Lives as long as `window`, its parent.
    explicit MessageBoxLegacyCleanupQuestion(QWindow* window);

    Task<LegacyCleanupChoice> askToRemoveLegacyCopy(const QString& oldCopyPath) override;

private:
    QPointer<QWindow> window_;
    OneShotWaiters<LegacyCleanupChoice> answers_;
};

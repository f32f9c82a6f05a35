// The question about an old copy of the application as a modal message box over the window.
#pragma once

#include "app/LegacyCopyCleanup.h"
#include "app/QuestionBox.h"

#include <QObject>

class QWindow;

class MessageBoxLegacyCleanupQuestion : public QObject, public LegacyCleanupQuestion {
    Q_OBJECT

public:
    // Lives as long as `window`, its parent.
    explicit MessageBoxLegacyCleanupQuestion(QWindow* window);

    Task<LegacyCleanupChoice> askToRemoveLegacyCopy(const QString& oldCopyPath) override;

private:
    QuestionBox box_;
};

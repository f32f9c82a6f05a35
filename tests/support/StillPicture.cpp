#include "StillPicture.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>

QImage stillPicture(QQuickWindow* window) {
    QImage shown = window->grabWindow();
    QElapsedTimer unchanged;
    unchanged.start();
    // Still means unchanged over a few animation frames; something that keeps moving is
    // taken as it stands when the time is up.
    const bool still = QTest::qWaitFor(
        [&] {
            QImage next = window->grabWindow();
            if (next != shown) {
                shown = std::move(next);
                unchanged.restart();
            }
            return unchanged.elapsed() >= 60;
        },
        350);
    Q_UNUSED(still);
    return shown;
}

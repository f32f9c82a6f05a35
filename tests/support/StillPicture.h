// What a window shows once fades and transitions have run after a change, for screenshots.
#pragma once

#include <QImage>

class QQuickWindow;

// The window's picture once it has stayed the same for a few animation frames, or as it
// stands after a third of a second when something keeps moving (a spinner).
QImage stillPicture(QQuickWindow* window);

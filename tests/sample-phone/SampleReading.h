// What the sample phone tests share: where the built tree is, and colours of pictures.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

QString samplePhonePath(const QString& relativePath = {});

// The mean colour of `area` (relative: 0…1 of width and height) of `image`.
QColor meanColour(const QImage& image, const QRectF& area);

// The largest difference of one channel between two colours.
int colourDistance(const QColor& left, const QColor& right);

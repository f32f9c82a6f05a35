/*
 * Keeps the map camera as a centre in Web Mercator's 0…1 square plus a fractional zoom, at which
 * the world spans 256 × 2^zoom view pixels. showRegion, pan and zoomAround move that camera and
 * emit changed; tiles and viewPoint then read it to place tiles and positions on screen. Longitude
 * wraps around the world, while the centre's latitude stays within the projection's square.
 */
#include "photo/MapViewport.h"

#include "photo/MapTiles.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Web Mercator ends at about 85.05° north and south.
constexpr double latitudeLimit = 85.0511;

double mercatorX(double longitude) {
    // Longitude −180…180 maps to 0…1 from west to east; 0° gives 0.5.
    return (longitude + 180.0) / 360.0;
}

double mercatorY(double latitude) {
    // North is 0 and south 1, the equator 0.5; clamping keeps tan finite at the poles.
    const double radians =
        std::clamp(latitude, -latitudeLimit, latitudeLimit) * std::numbers::pi / 180.0;
    return (1.0 - std::asinh(std::tan(radians)) / std::numbers::pi) / 2.0;
}

double wrapped(double x) {
    // Wraps x into 0…1 so the centre crosses the date line: −0.25 becomes 0.75.
    return x - std::floor(x);
}
} // namespace

void MapViewport::setViewWidth(double width) {
    if (width != width_) {
        width_ = width;
        emit changed();
    }
}

void MapViewport::setViewHeight(double height) {
    if (height != height_) {
        height_ = height;
        emit changed();
    }
}

double MapViewport::worldSize() const {
    // At zoom 1 the world is 512 pixels wide; each whole step doubles it.
    return tileSize * std::exp2(zoom_);
}

double MapViewport::centerLatitude() const {
    // The inverse of mercatorY: centerY_ 0.5 gives latitude 0.
    return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * centerY_))) * 180.0 /
           std::numbers::pi;
}

double MapViewport::centerLongitude() const {
    return centerX_ * 360.0 - 180.0;
}

void MapViewport::showRegion(double latitude, double longitude, double latitudeSpan,
                             double longitudeSpan) {
    centerX_ = wrapped(mercatorX(longitude));
    centerY_ = mercatorY(latitude);
    const double spanX = longitudeSpan / 360.0;
    // The latitude span is measured in projected units, so the same span needs more room nearer
    // the poles.
    const double spanY =
        std::abs(mercatorY(latitude - latitudeSpan / 2) - mercatorY(latitude + latitudeSpan / 2));
    // With no laid-out view or a zero span the zoom stays and only the centre moves.
    if (width_ > 0 && height_ > 0 && spanX > 0 && spanY > 0) {
        // Example: a 1000-pixel-wide view showing 10° of longitude needs a world 36 000 pixels
        // wide, zoom log2(36000 / 256) ≈ 7.1, unless the height allows less.
        const double fittingWorld = std::min(width_ / spanX, height_ / spanY);
        zoom_ = std::clamp(std::log2(fittingWorld / tileSize), minimumZoom, maximumZoom);
    }
    emit changed();
}

void MapViewport::pan(double dx, double dy) {
    // A drag to the right (positive dx) moves the centre west by dx world pixels.
    centerX_ = wrapped(centerX_ - dx / worldSize());
    centerY_ = std::clamp(centerY_ - dy / worldSize(), 0.0, 1.0);
    emit changed();
}

void MapViewport::zoomAround(double factor, double x, double y) {
    if (factor <= 0) {
        return;
    }
    // The map point under (x, y) before the zoom is put back under (x, y) after it.
    const double pointX = centerX_ + (x - width_ / 2) / worldSize();
    const double pointY = centerY_ + (y - height_ / 2) / worldSize();
    zoom_ = std::clamp(zoom_ + std::log2(factor), minimumZoom, maximumZoom);
    centerX_ = wrapped(pointX - (x - width_ / 2) / worldSize());
    centerY_ = std::clamp(pointY - (y - height_ / 2) / worldSize(), 0.0, 1.0);
    emit changed();
}

QPointF MapViewport::viewPoint(double latitude, double longitude) const {
    double dx = mercatorX(longitude) - centerX_;
    // The copy of the world nearest the centre.
    dx -= std::round(dx);
    return {width_ / 2 + dx * worldSize(),
            height_ / 2 + (mercatorY(latitude) - centerY_) * worldSize()};
}

QVariantList MapViewport::tiles() const {
    QVariantList result;
    if (width_ <= 0 || height_ <= 0) {
        return result;
    }
    // Tiles of the nearest whole zoom level, scaled to the fractional zoom.
    const int level = static_cast<int>(std::lround(zoom_));
    const double count = std::exp2(level);
    // At zoom 7.6, level-8 tiles are drawn 256 × 2^−0.4 ≈ 194 pixels wide.
    const double size = worldSize() / count;
    const double left = centerX_ - width_ / 2 / worldSize();
    const double top = centerY_ - height_ / 2 / worldSize();
    // Columns may run below 0 or past count − 1 across the date line and are wrapped only for the
    // address; rows are cut to the map instead.
    const auto firstX = static_cast<qint64>(std::floor(left * count));
    const auto lastX = static_cast<qint64>(std::floor((left + width_ / worldSize()) * count));
    const auto firstY = std::max<qint64>(0, static_cast<qint64>(std::floor(top * count)));
    const auto lastY =
        std::min<qint64>(static_cast<qint64>(count) - 1,
                         static_cast<qint64>(std::floor((top + height_ / worldSize()) * count)));
    for (qint64 y = firstY; y <= lastY; ++y) {
        for (qint64 x = firstX; x <= lastX; ++x) {
            // A modulo that stays non-negative: column −1 at level 3 becomes 7.
            const auto column =
                static_cast<int>(((x % static_cast<qint64>(count)) + static_cast<qint64>(count)) %
                                 static_cast<qint64>(count));
            result.append(QVariantMap{
                {QStringLiteral("source"), mapTileURL(level, column, static_cast<int>(y))},
                {QStringLiteral("x"), (static_cast<double>(x) / count - left) * worldSize()},
                {QStringLiteral("y"), (static_cast<double>(y) / count - top) * worldSize()},
                {QStringLiteral("size"), size},
            });
        }
    }
    return result;
}

/*
 * Loads up to two pictures through the shared image cache and paints one of them. Setting an
 * address starts a detached coroutine that carries the number of its load; when the answer comes,
 * it is stored only if the item still exists and no newer load has begun. The picture and the
 * fallback load independently, each with its own counter, and the status follows the main picture
 * alone. paint() chooses between the two by that status, so each change of picture, status or
 * shape ends in update().
 */
#include "core/util/image_cache/CachedImage.h"

#include <QPainter>

#include <QPainterPath>
#include <QPointer>
#include <algorithm>

#include "core/async/Detach.h"
#include "core/util/image_cache/ImageCache.h"

namespace {

// The part of `image` that covers `target` (cropping the overflow), or the rectangle inside
// `target` that shows all of it.
QRectF cropSource(const QSize& image, const QSizeF& target) {
    // The larger ratio makes both sides cover the target. A 200x100 picture on 50x50 gives
    // max(0.25, 0.5) = 0.5, so a 100x100 part is shown, starting at (50, 0). Neither the picture
    // nor the target may be empty, since both sizes are divided by.
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(
        QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
}

QRectF fitTarget(const QSize& image, const QRectF& target) {
    // The whole picture is centred: 200x100 in a 50x50 target at the origin becomes 50x25 at (0,
    // 12.5).
    const QSizeF fitted = QSizeF(image).scaled(target.size(), Qt::KeepAspectRatio);
    return QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

}  // namespace

CachedImage::CachedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CachedImage::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void CachedImage::setFallback(const QUrl& fallback) {
    if (fallback == m_fallback)
        return;
    m_fallback = fallback;
    emit fallbackChanged();
    loadFallback();
}

void CachedImage::setCircle(bool circle) {
    if (circle == m_circle)
        return;
    m_circle = circle;
    emit circleChanged();
    update();
}

void CachedImage::setCornerRadius(qreal radius) {
    // The comparison is relative, so next to a radius of 0 only an exact 0 counts as unchanged.
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit circleChanged();
    update();
}

void CachedImage::setStatus(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void CachedImage::load() {
    // Raising the number first makes any load still under way obsolete, also when the new source
    // is empty and nothing is loaded in its place.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Status::Null);
        return;
    }
    // This must come before the coroutine is started: it runs at once, and a picture the cache
    // still holds can set Ready before load() returns.
    setStatus(Status::Loading);
    QPointer<CachedImage> self(this);
    detach(
        [](QPointer<CachedImage> self, QUrl url, quint64 generation) -> QCoro::Task<> {
            auto loading = ImageCache::instance()->image(url);
            const std::optional<QImage> image = co_await loading;
            // The item may have been destroyed or given another source during the wait; its
            // members may be touched only after this test.
            if (!self || self->m_generation != generation)
                co_return;
            if (image) {
                // The picture is set before the status, because statusChanged also announces
                // imageSize, which is read from it.
                self->m_image = *image;
                self->setStatus(Status::Ready);
            } else {
                self->setStatus(Status::Failed);
            }
            self->update();
        }(self, m_source, generation),
        "CachedImage::load");
}

void CachedImage::loadFallback() {
    const quint64 generation = ++m_fallbackGeneration;
    m_fallbackImage = QImage();
    update();
    if (m_fallback.isEmpty())
        return;
    QPointer<CachedImage> self(this);
    detach(
        [](QPointer<CachedImage> self, QUrl url, quint64 generation) -> QCoro::Task<> {
            auto loading = ImageCache::instance()->image(url);
            const std::optional<QImage> image = co_await loading;
            // A fallback that cannot be loaded changes no status; the item then simply paints
            // nothing in its place.
            if (!self || self->m_fallbackGeneration != generation || !image)
                co_return;
            self->m_fallbackImage = *image;
            self->update();
        }(self, m_fallback, generation),
        "CachedImage::loadFallback");
}

void CachedImage::paint(QPainter* painter) {
    // The fallback is drawn in the Null, Loading and Failed states alike.
    const QImage& shown = m_status == Status::Ready ? m_image : m_fallbackImage;
    // Keeps zero sizes away from the divisions in cropSource.
    if (shown.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle takes precedence over the corner radius. In an item that is not square the clip
    // is an ellipse.
    if (m_circle) {
        QPainterPath clip;
        clip.addEllipse(bounds);
        painter->setClipPath(clip);
        painter->drawImage(bounds, shown, cropSource(shown.size(), bounds.size()));
    } else {
        const QRectF target = fitTarget(shown.size(), bounds);
        if (m_cornerRadius > 0) {
            QPainterPath clip;
            // The corners are cut from the fitted picture and not from the item, so they stay
            // visible when the picture leaves margins.
            clip.addRoundedRect(target, m_cornerRadius, m_cornerRadius);
            painter->setClipPath(clip);
        }
        painter->drawImage(target, shown);
    }
}

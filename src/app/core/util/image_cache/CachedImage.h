#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

#include "core/Export.h"

// A picture from the image cache, drawn into the item: cropped to a circle for avatars or
// fitted whole (the image viewer, channel icons). The fallback picture shows until the picture has
// loaded and stays when it cannot be loaded.
class PARLORA_APP_EXPORT CachedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl fallback READ fallback WRITE setFallback NOTIFY fallbackChanged)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY circleChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY circleChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)

public:
    enum class Status { Null, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit CachedImage(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QUrl fallback() const { return m_fallback; }
    void setFallback(const QUrl& fallback);
    bool circle() const { return m_circle; }
    void setCircle(bool circle);
    // Fitted pictures are cut to a rectangle with these rounded corners.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    Status status() const { return m_status; }
    // The loaded picture's own size; empty until it has loaded.
    QSize imageSize() const { return m_status == Status::Ready ? m_image.size() : QSize(); }
    // Whether the fallback picture is what shows.
    Q_INVOKABLE bool showsFallback() const { return m_status != Status::Ready; }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void fallbackChanged();
    void circleChanged();
    void statusChanged();

private:
    void load();
    void loadFallback();
    void setStatus(Status status);

    QUrl m_source;
    QUrl m_fallback;
    bool m_circle = false;
    qreal m_cornerRadius = 0;
    Status m_status = Status::Null;
    QImage m_image;
    QImage m_fallbackImage;
    // Each load gets a number; an answer for an older one is dropped.
    quint64 m_generation = 0;
    quint64 m_fallbackGeneration = 0;
};

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>

#include "core/Export.h"

class AbstractTimer;
class TimeSource;

// The one clock of the visitors' times on the site: `now` moves every second while the section
// is on screen and the window is not minimised, and stands still otherwise. Only the cells that
// exist bind to it, so a tick redraws the visible rows and nothing else.
class PARLORA_APP_EXPORT SiteClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SiteClock belongs to the visitor list")
    Q_PROPERTY(double now READ now NOTIFY nowChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr int kTickMs = 1'000;

    explicit SiteClock(TimeSource& time, QObject* parent = nullptr);
    ~SiteClock() override;

    double now() const { return double(m_nowMs); }
    qint64 nowMs() const { return m_nowMs; }
    bool running() const;

    void setSectionShown(bool shown);
    void setWindowMinimised(bool minimised);

    // The time-on-site text of an arrival at `createdAtMs` at `nowMs`.
    Q_INVOKABLE QString timeOnSite(double createdAtMs, double nowMs) const;

signals:
    void nowChanged();
    void runningChanged();

private:
    void update();
    void tick();

    TimeSource& m_time;
    std::unique_ptr<AbstractTimer> m_timer;
    qint64 m_nowMs = 0;
    bool m_sectionShown = false;
    bool m_minimised = false;
};

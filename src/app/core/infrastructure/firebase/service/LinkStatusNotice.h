#pragma once

#include <QObject>

#include <memory>

#include "core/Export.h"

class AbstractTimer;
class DbService;
class TimeSource;

// Tells the operator, through the snackbar, that the live store has lost its link and when it
// is back. While the link stays down the snackbar is shown again before it would leave, so it
// stays on screen for as long as the outage lasts; the return is announced once.
//
// Made once the store is up (the link is up then); lives as a child of the store.
class PARLORA_APP_EXPORT LinkStatusNotice final : public QObject {
    Q_OBJECT

public:
    // Shown again this often while the link is down (the snackbar itself leaves after 5 s).
    static constexpr int kRepeatMs = 4000;

    LinkStatusNotice(DbService& store, TimeSource& time);
    ~LinkStatusNotice() override;

    bool isDown() const { return m_down; }

private:
    void onLost();
    void onRestored();
    void showDown();

    std::unique_ptr<AbstractTimer> m_repeat;
    bool m_down = false;
};

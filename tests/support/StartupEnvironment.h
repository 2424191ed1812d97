#pragma once

#include <QTemporaryDir>

// A throw-away home for tests that run the real start-up: a configuration file whose REST
// address answers nothing, and data and cache folders of its own, so nothing touches the
// user's files. The environment points at it while the object lives.
class StartupEnvironment final {
public:
    StartupEnvironment();
    ~StartupEnvironment();

    // False when the folder or the configuration file could not be made.
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_home;
    bool m_valid = false;
};

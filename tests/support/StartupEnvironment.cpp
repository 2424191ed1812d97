/*
 * Writes a configuration file into a temporary folder and points the process environment at it,
 * for start-up code that runs while the object lives.
 */
#include "support/StartupEnvironment.h"

#include <QFile>

namespace {
const char* const kVariables[] = {"PARLORA_CONFIG", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

StartupEnvironment::StartupEnvironment() {
    if (!m_home.isValid())
        return;
    QFile config(m_home.filePath("parlora.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write("[api]\nbase_url=http://127.0.0.1:9\n");
    config.close();
    qputenv("PARLORA_CONFIG", config.fileName().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", m_home.filePath("cache").toUtf8());
    m_valid = true;
}

StartupEnvironment::~StartupEnvironment() {
    // Runs before m_home is destroyed, so the variables never name a deleted folder.
    for (const char* name : kVariables) qunsetenv(name);
}

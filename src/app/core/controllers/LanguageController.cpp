/*
 * Derives both codes from the locale given at construction; a code that Qt resolves to the C
 * locale makes dates use "ru".
 */
#include "core/controllers/LanguageController.h"

LanguageController::LanguageController(QLocale device, QObject* parent)
    : QObject(parent), m_device(std::move(device)) {}

void LanguageController::setDeviceLanguage() {
    m_languageCode = m_device.name().left(2);
    const QLocale dates(m_languageCode.toLower());
    m_dateLocale = dates.language() == QLocale::C ? QStringLiteral("ru") : m_languageCode.toLower();
    emit languageCodeChanged();
}

#pragma once

#include <QLocale>
#include <QObject>
#include <QQmlEngine>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"

// The device's two-letter language code ("en" from en_US), taken at every start, and the
// language that dates are formatted in.
class PARLORA_APP_EXPORT LanguageController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the application")
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString dateLocale READ dateLocale NOTIFY languageCodeChanged)

public:
    explicit LanguageController(QLocale device = QLocale::system(), QObject* parent = nullptr);

    QString languageCode() const { return m_languageCode; }
    // `languageCode` when dates can be formatted in that language, else "ru".
    QString dateLocale() const { return m_dateLocale; }

    void onInit() override { setDeviceLanguage(); }
    void setDeviceLanguage();

signals:
    void languageCodeChanged();

private:
    QLocale m_device;
    QString m_languageCode;
    QString m_dateLocale;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"
#include "core/util/records/Json.h"
#include "domains/chat/models/Visit.h"

class ChatController;
class Feedback;

// The send-to-CRM dialog's state: name, phone, e-mail and comment, prefilled from the visitor
// and the visit, with the phone numbers and e-mail addresses that the visitor wrote in the
// chat offered as chips (those of later messages first). It belongs to one dialog and goes
// with it, so a prefill still running when the dialog closes changes nothing.
class PARLORA_APP_EXPORT SendCrmModalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat info panel")

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(QStringList phones READ phones NOTIFY phonesChanged)
    Q_PROPERTY(QStringList emails READ emails NOTIFY emailsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    SendCrmModalController(ChatController* chatController, std::optional<api::Visit> visit,
                           Feedback* feedback = nullptr, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    const QString& phone() const { return m_phone; }
    const QString& email() const { return m_email; }
    const QString& comment() const { return m_comment; }
    const QStringList& phones() const { return m_phones; }
    const QStringList& emails() const { return m_emails; }
    bool sending() const { return m_sending; }
    void setName(const QString& value);
    void setPhone(const QString& value);
    void setEmail(const QString& value);
    void setComment(const QString& value);

    // `found` first, then `previous`, each text once at its first place.
    static QStringList withFoundFirst(const QStringList& found, const QStringList& previous);
    // What is sent: name, phone and e-mail trimmed, the comment as typed; none when name,
    // phone and e-mail are all blank.
    static std::optional<Json> crmData(const QString& name, const QString& phone,
                                       const QString& email, const QString& comment);

    // The visitor's name and the visit's contacts at once, then the chips from the messages.
    QCoro::Task<> prefill();
    // Validates, sends with the loader, and asks the dialog to close when it went through.
    Q_INVOKABLE void sendToCrm();
    QCoro::Task<> send();

signals:
    void nameChanged();
    void phoneChanged();
    void emailChanged();
    void commentChanged();
    void phonesChanged();
    void emailsChanged();
    void sendingChanged();
    // The data went to the CRM: the dialog closes.
    void sent();

private:
    Feedback* feedback() const;
    void setSending(bool sending);

    QPointer<ChatController> m_chatController;
    std::optional<api::Visit> m_visit;
    QPointer<Feedback> m_feedback;
    QString m_name;
    QString m_phone;
    QString m_email;
    QString m_comment;
    QStringList m_phones;
    QStringList m_emails;
    bool m_sending = false;
};

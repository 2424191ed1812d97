#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

#include "core/Export.h"
#include "core/time/TimeSource.h"
#include "domains/chat/models/OfflineMessage.h"

// The leads of one page, with every text of the table worked out and every link checked: a
// visitor's address opens only as http or https, and a phone or e-mail only when it reads as
// one, percent-encoded into its "tel:" or "mailto:" link. A new page resets the model.
class PARLORA_APP_EXPORT LeadListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Leads come from their controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        TypeTextRole,
        ContactTypeRole,
        WidgetNameRole,
        MessageRole,
        DateTextRole,
        ClientNameRole,
        PhoneTextRole,
        PhoneLinkRole,
        EmailRole,
        EmailLinkRole,
        PlaceRole,
        PageRole,
        PageLinkRole,
        IpRole,
        ReferrerHostRole,
        ReferrerLinkRole,
        VisitTextRole,
        // What a screen reader says of the row: number, client, phone, e-mail and message.
        SummaryRole,
    };
    Q_ENUM(Role)

    // `time` says when now is for the date texts ("today 10:00").
    explicit LeadListModel(TimeSource& time, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The leads of a page whose first lead has the number `firstNumber`.
    void setLeads(const QList<api::OfflineMessage>& leads, int firstNumber);
    const QList<api::OfflineMessage>& leads() const { return m_leads; }

    // "tel:" + the phone, percent-encoded, or "" when the text is no phone number.
    static QString phoneLink(const QString& phone);
    // "mailto:" + the address, percent-encoded, or "" when the text is no e-mail address.
    static QString emailLink(const QString& email);
    // The address when it may be opened (http or https with a host), else "".
    static QString webLink(const QString& address);

signals:
    void countChanged();

private:
    QString dateText(const std::optional<QString>& value) const;

    TimeSource& m_time;
    QList<api::OfflineMessage> m_leads;
    int m_firstNumber = 1;
};

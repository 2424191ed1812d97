#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "core/Export.h"

class DbService;
namespace fire {
class User;
}

// Operators of the sidebar's operators panel (those online, or those offline), by user key in
// display order. A new list is applied as row inserts, removals and moves, so the panel keeps
// its rows; a user change refreshes that user's row only.
class PARLORA_APP_EXPORT OperatorListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Operator lists come from the sidebar controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { UserKeyRole = Qt::UserRole + 1, NameRole, PhotoRole, OnlineRole, LastActiveRole };
    Q_ENUM(Role)

    using LastActiveText = std::function<QString(const fire::User&)>;

    explicit OperatorListModel(LastActiveText lastActive, QObject* parent = nullptr);

    void setStore(DbService* store);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList& keys() const { return m_keys; }
    void setKeys(const QStringList& keys);
    void userChanged(const QString& userKey);

signals:
    void countChanged();

private:
    LastActiveText m_lastActive;
    QPointer<DbService> m_store;
    QStringList m_keys;
};

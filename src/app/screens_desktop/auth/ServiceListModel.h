#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "core/Export.h"

// The services the operator may choose from after a sign-in that asked for a choice, in the
// order received. Rows are only ever appended.
class PARLORA_APP_EXPORT ServiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ServiceListModel belongs to LoginController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { ServiceIdRole = Qt::UserRole + 1, NameRole, InitialRole };

    struct Row {
        qint64 id = 0;
        QString name;
    };

    using QAbstractListModel::QAbstractListModel;

    void append(const QList<Row>& rows);
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

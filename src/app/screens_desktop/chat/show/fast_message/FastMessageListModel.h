#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"

// The quick replies the panel shows, in order. Roles: "text" (one line: every line break shown
// as a blank) and "fullText" (as stored). A new filter replaces the rows (reset); a created,
// edited or deleted reply touches only its own row.
class PARLORA_APP_EXPORT FastMessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the quick-replies panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { TextRole = Qt::UserRole + 1, FullTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<fire::FireFastMessage>& rows() const { return m_rows; }
    std::optional<fire::FireFastMessage> at(int row) const;

    void setRows(const QList<fire::FireFastMessage>& rows);
    void insertTop(const fire::FireFastMessage& reply);
    // Replaces the row with the reply's key; returns false when no row has it.
    bool replace(const fire::FireFastMessage& reply);
    // Removes the row with that key; returns false when no row has it.
    bool removeKey(qint64 key);

signals:
    void countChanged();

private:
    int rowOf(qint64 key) const;

    QList<fire::FireFastMessage> m_rows;
};

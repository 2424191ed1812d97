#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QVariantList>

#include "core/Export.h"

// The buttons of the paginator under a paged list, for `page` (from 1) of `total` pages: the
// arrows, the first page, a window of up to five pages around the current one, the last page,
// and "..." where pages are left out. QML element `PaginatorWindow`.
class PARLORA_APP_EXPORT PaginatorWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY changed)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY changed)
    // One map per button, left to right: "kind" ("previous", "page", "gap", "next"), "page"
    // (what a click chooses), "current" and "enabled".
    Q_PROPERTY(QVariantList buttons READ buttonList NOTIFY changed)

public:
    struct Button {
        enum class Kind { Previous, Page, Gap, Next };
        Kind kind = Kind::Page;
        int page = 0;
        bool current = false;
        bool enabled = true;

        bool operator==(const Button&) const = default;
    };

    using QObject::QObject;

    static QList<Button> buttons(int page, int total);

    int page() const { return m_page; }
    int total() const { return m_total; }
    void setPage(int page);
    void setTotal(int total);
    QVariantList buttonList() const;

signals:
    void changed();

private:
    int m_page = 1;
    int m_total = 0;
};

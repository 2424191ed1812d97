/*
 * Works out the paginator's row from the page and the total alone, and turns it into maps for QML
 * on each read.
 */
#include "screens/common/paginator/PaginatorWindow.h"

#include <QVariantMap>

QList<PaginatorWindow::Button> PaginatorWindow::buttons(int page, int total) {
    using Kind = Button::Kind;
    // The window of middle pages: offset + 1 to offset + count.
    int count = total >= 5 ? 5 : total;
    // Page 5 gives pages 2 to 6, which follow page 1 directly; page 6 gives 3 to 7, and the gap
    // before them stands for page 2.
    const int offset = page >= 5 ? page - 4 : 1;
    // Near the end the window runs through the last page: page 8 of 10 has offset 4 and count 6,
    // so pages 5 to 10. With a total of 0 the count is negative and the loop adds nothing.
    if (total - page <= 5)
        count = total - offset;
    // For pages from 1 this is the opposite of the test above, so the last page is not added
    // twice.
    const bool tail = total >= 6 && total - page >= 6;

    QList<Button> row;
    row.append({Kind::Previous, page - 1, false, page > 1});
    row.append({Kind::Page, 1, page == 1, page != 1});
    if (total >= 6 && page >= 6)
        row.append({Kind::Gap, 0, false, false});
    for (int i = 1; i <= count; ++i)
        row.append({Kind::Page, offset + i, offset + i == page, offset + i != page});
    if (tail) {
        row.append({Kind::Gap, 0, false, false});
        row.append({Kind::Page, total, page == total, page != total});
    }
    row.append({Kind::Next, page + 1, false, page < total});
    return row;
}

void PaginatorWindow::setPage(int page) {
    if (page == m_page)
        return;
    m_page = page;
    emit changed();
}

void PaginatorWindow::setTotal(int total) {
    if (total == m_total)
        return;
    m_total = total;
    emit changed();
}

QVariantList PaginatorWindow::buttonList() const {
    // Indexed by Button::Kind, so the order must match the enum.
    static const char* const kinds[] = {"previous", "page", "gap", "next"};
    QVariantList list;
    for (const Button& button : buttons(m_page, m_total))
        list.append(QVariantMap{
            {QStringLiteral("kind"), QString::fromLatin1(kinds[int(button.kind)])},
            {QStringLiteral("page"), button.page},
            {QStringLiteral("current"), button.current},
            {QStringLiteral("enabled"), button.enabled},
        });
    return list;
}

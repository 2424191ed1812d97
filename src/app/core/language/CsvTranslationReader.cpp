/*
 * Turns delimited text into texts grouped by locale and key. read() calls rows(), which takes the
 * separator, quote and line end from detect() and then walks the characters once, tracking the
 * open cell, the open row and whether it is inside quotes. read() uses the first row as the header
 * and files later cells under their column's locale. Nothing is kept between calls, and input
 * problems are logged, not thrown.
 */
#include "core/language/CsvTranslationReader.h"

#include <QDebug>

namespace {

// Gives the earliest position of any candidate, or -1 when none occurs. In "key;ru_RU,x" the comma
// is at 9 and the semicolon at 3, so 3 wins whatever the candidates' order.
qsizetype firstOf(const QString& text, QStringView candidates) {
    qsizetype best = -1;
    for (const QChar c : candidates) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

}  // namespace

CsvTranslationReader::Dialect CsvTranslationReader::detect(const QString& text) {
    Dialect dialect;
    if (const qsizetype at = firstOf(text, u",;\t"); at >= 0)
        dialect.separator = text.at(at);
    if (const qsizetype at = firstOf(text, u"\"'\u201D"); at >= 0)
        dialect.quote = text.at(at);
    const qsizetype newline = text.indexOf(u'\n');
    if (newline > 0 && text.at(newline - 1) == u'\r')
        dialect.lineEnd = QStringLiteral("\r\n");
    return dialect;
}

QList<QStringList> CsvTranslationReader::rows(const QString& text) {
    const Dialect dialect = detect(text);
    QList<QStringList> result;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowHasContent = false;

    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
    };
    const auto endRow = [&] {
        endCell();
        // A blank line yields one empty unquoted cell and is dropped; a line holding only "" or a
        // lone separator is kept.
        if (rowHasContent || row.size() > 1 || !row.first().isEmpty())
            result.append(row);
        row.clear();
        rowHasContent = false;
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == dialect.quote) {
                // In "a""b" the second quote is followed by a third, so one quote is added and
                // both are passed; the last one closes the cell, giving a"b.
                if (i + 1 < size && text.at(i + 1) == dialect.quote) {
                    cell.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') {
                // Texts keep their line breaks as "\n", whatever the file's line end.
                cell.append(u'\n');
                ++i;
            } else {
                cell.append(c);
            }
            continue;
        }
        // A quote opens a quoted cell only at the cell's start, so an apostrophe inside an
        // unquoted text stays text.
        if (!dialect.quote.isNull() && c == dialect.quote && cell.isEmpty()) {
            quoted = true;
            rowHasContent = true;
        } else if (c == dialect.separator) {
            endCell();
        } else if (QStringView(text).mid(i).startsWith(dialect.lineEnd)) {
            endRow();
            // The loop's own ++i passes the final character, so "\r\n" adds 1 here and "\n" adds
            // 0.
            i += dialect.lineEnd.size() - 1;
        } else {
            cell.append(c);
        }
    }
    if (quoted)
        qWarning() << "Translation table ends inside a quoted cell";
    // Closes a last row without a line end. After a final line end all three conditions are false,
    // so no extra row appears.
    if (!cell.isEmpty() || !row.isEmpty() || rowHasContent)
        endRow();
    return result;
}

CsvTranslationReader::Table CsvTranslationReader::read(const QString& text) {
    Table table;
    const QList<QStringList> all = rows(text);
    if (all.isEmpty()) {
        qWarning() << "Translation table is empty";
        return table;
    }
    const QStringList& header = all.first();
    QList<QString> columns;  // locale per column; empty for the key column and unnamed ones
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString name = c == 0 ? QString() : header.at(c).trimmed();
        columns.append(name);
        if (!name.isEmpty())
            table.insert(name, {});
    }
    if (table.isEmpty())
        qWarning() << "Translation table has no locale columns";

    for (qsizetype r = 1; r < all.size(); ++r) {
        const QStringList& row = all.at(r);
        const QString key = row.first().trimmed();
        if (key.isEmpty())
            continue;
        // A short row leaves the remaining locales without the key, and cells beyond the header
        // are ignored.
        for (qsizetype c = 1; c < row.size() && c < columns.size(); ++c) {
            if (!columns.at(c).isEmpty() && !row.at(c).isEmpty())
                table[columns.at(c)].insert(key, row.at(c));
        }
    }
    return table;
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/Export.h"

// Reads the translation table: a header row whose first cell heads the key column and whose
// other cells name a locale ("ru_RU", "en_US"), then one row per key with the key's text in
// each locale's column.
//
// The table's dialect is taken from the text itself: the field separator is whichever of ",",
// ";" and a tab comes first, the quote whichever of '"', '\'' and "”" comes first, and the line
// end "\r\n" when the first line ends so, else "\n". Quoted cells may hold separators and line
// ends; a doubled quote inside a quoted cell stands for one quote.
class PARLORA_APP_EXPORT CsvTranslationReader {
public:
    // locale code → (key → text). Empty cells are left out, so a lookup of such a key falls
    // back like a missing key instead of showing a blank label.
    using Table = QHash<QString, QHash<QString, QString>>;

    struct Dialect {
        QChar separator = u',';
        QChar quote;  // null when the text holds none of the quote characters
        QString lineEnd = QStringLiteral("\n");
    };

    static Dialect detect(const QString& text);
    // Splits the text into rows of cells with the detected dialect.
    static QList<QStringList> rows(const QString& text);
    // Rows turned into the table; problems (no header, unterminated quote) go to the log.
    static Table read(const QString& text);
};

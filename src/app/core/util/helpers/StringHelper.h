#pragma once

#include <QString>
#include <QStringList>

#include "core/Export.h"

// The Russian form of a word for `count`: forms[0] for one (1, 21, 101), forms[1] for two to
// four (2, 22, 104), forms[2] for the rest (0, 5, 11 to 19, 25, 111). `forms` holds three texts.
PARLORA_APP_EXPORT QString plural(int count, const QStringList& forms);

// A clock part padded to two characters: 5 gives "05", 12 "12", 123 "123".
PARLORA_APP_EXPORT QString formatNumberToStringWithZero(int n);

// The e-mail addresses in a message text, in text order. Cyrillic letters count as letters of
// an address. Linear in the text's length whatever it holds.
PARLORA_APP_EXPORT QStringList getEmailsFromText(const QString& text);

// The phone numbers in a message text, in text order: an optional "+", then digits, dashes and
// parentheses, beginning and ending with a digit, at least eight characters; a blank ends a
// number. Linear in the text's length whatever it holds.
PARLORA_APP_EXPORT QStringList getPhonesFromText(const QString& text);

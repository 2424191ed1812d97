#pragma once

#include <QString>
#include <QTest>

#include "core/util/records/Json.h"

// QCOMPARE for JSON values (Qt Test has no overload for them), printing both on a mismatch.
#define QCOMPARE_JSON(actual, expected)                                                  \
    do {                                                                                 \
        const Json qcompareActual = (actual);                                            \
        const Json qcompareExpected = (expected);                                        \
        QVERIFY2(qcompareActual == qcompareExpected,                                     \
                 qPrintable(QStringLiteral("%1 != %2")                                   \
                                .arg(QString::fromStdString(qcompareActual.dump()),      \
                                     QString::fromStdString(qcompareExpected.dump())))); \
    } while (false)

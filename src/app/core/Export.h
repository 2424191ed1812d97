/*
 * Exports marked symbols when building the library, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PARLORA_APP_LIBRARY)
#define PARLORA_APP_EXPORT Q_DECL_EXPORT
#else
#define PARLORA_APP_EXPORT Q_DECL_IMPORT
#endif

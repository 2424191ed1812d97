#pragma once

#include <QString>

#include "core/Export.h"

// What a link in message text opens, and opening addresses that come from outside.
namespace link_helper {

// The address for a link's text, by the alternative of the link pattern that found it
// (LinkPattern::Kind): "tel:" + text, "mailto:" + text, or the web address with "https://"
// put in front when the text names no scheme, percent-encoded as a whole address.
PARLORA_APP_EXPORT QString transformLink(const QString& text, int linkKind);
// The same for a text whose kind is not known: the alternative that matches at its start, or
// for a text that is no link of its own, a phone anywhere in it, then an e-mail, else the web.
PARLORA_APP_EXPORT QString transformLink(const QString& text);

// Whether an address may be opened at all: only http, https, mailto and tel.
PARLORA_APP_EXPORT bool isAllowed(const QString& address);
// Opens an address in the system's default handler. An address outside the allow-list is
// refused and logged; one the system cannot open reports "Could not launch <address>" to the
// crash reporter. Nothing is shown to the operator either way.
PARLORA_APP_EXPORT bool openAddress(const QString& address);

}  // namespace link_helper

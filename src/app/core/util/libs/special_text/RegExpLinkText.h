#pragma once

#include "core/Export.h"
#include "core/util/libs/special_text/LinkPattern.h"
#include "core/util/libs/special_text/SpecialText.h"

// Links in message text: e-mail and web addresses, and phone numbers when `phoneLinks` is set.
class PARLORA_APP_EXPORT RegExpLinkText final : public SpecialText {
public:
    explicit RegExpLinkText(bool phoneLinks) : pattern_(phoneLinks) {}

    QList<TextMatch> find(QStringView text) const override { return pattern_.findAll(text); }
    TextSpan finishText(QStringView matched, const TextMatch& match) const override {
        return {TextSpan::Link, matched.toString(), match.alternative};
    }

private:
    LinkPattern pattern_;
};

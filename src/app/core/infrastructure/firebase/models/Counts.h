#pragma once

#include "core/util/records/Record.h"

namespace fire {

struct CountsData {
    qint64 my = 0;
    qint64 others = 0;
    qint64 lost = 0;
    qint64 unreadMessages = 0;
    qint64 visitors = 0;
};

// The chat and visitor counters that the live store recomputes for the tabs, the sidebar and
// the badge. Never read from JSON.
class PARLORA_APP_EXPORT Counts : public Record<Counts, CountsData> {
public:
    using Data = CountsData;
    static constexpr const char* kName = "Counts";

    static constexpr auto fields() {
        using record_ops::field;
        return std::tuple{
            field("my", &Data::my),
            field("others", &Data::others),
            field("lost", &Data::lost),
            field("unreadMessages", &Data::unreadMessages),
            field("visitors", &Data::visitors),
        };
    }

    using Record::copyWith;
    using Record::Record;

    qint64 my() const { return data().my; }
    qint64 others() const { return data().others; }
    qint64 lost() const { return data().lost; }
    qint64 unreadMessages() const { return data().unreadMessages; }
    qint64 visitors() const { return data().visitors; }
};

}  // namespace fire

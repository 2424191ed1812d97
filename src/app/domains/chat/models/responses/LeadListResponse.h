/*
 * Carries a page of leads together with a total, both required in the answer. The total is read
 * from its own key and is not worked out from the list.
 */
#pragma once

#include <QList>

#include "core/util/records/Record.h"
#include "domains/chat/models/OfflineMessage.h"

namespace api {

struct LeadListResponseData {
    QList<OfflineMessage> offlineMessages;
    // Can exceed the size of offlineMessages: with 45 matches and 20 leads on the page, it is 45.
    qint64 quant = 0;
};

// One page of leads and the number of leads that match the filter over all pages.
class PARLORA_APP_EXPORT LeadListResponse : public Record<LeadListResponse, LeadListResponseData> {
public:
    using Data = LeadListResponseData;
    static constexpr const char* kName = "LeadListResponse";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("offlineMessages", "offline_messages", &Data::offlineMessages,
                  required<asRecordList<OfflineMessage>>),
            field("quant", "quant", &Data::quant, required<asTruncatedInt>),
        };
    }

    using Record::Record;

    const QList<OfflineMessage>& offlineMessages() const { return data().offlineMessages; }
    qint64 quant() const { return data().quant; }
};

}  // namespace api

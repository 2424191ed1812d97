#pragma once

#include "core/util/records/Record.h"

namespace api {

struct AccountData {
    bool useLocalBase = false;
};

// The operator's account settings. `useLocalBase` selects the chat-server backend of the
// realtime engine; only a JSON true sets it.
class PARLORA_APP_EXPORT Account : public Record<Account, AccountData> {
public:
    using Data = AccountData;
    static constexpr const char* kName = "Account";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("useLocalBase", "use_local_base", &Data::useLocalBase, lenientBool),
        };
    }

    using Record::Record;

    bool useLocalBase() const { return data().useLocalBase; }
};

}  // namespace api

/*
 * Turns a missing online-visitors value into 0 before integer parsing is tried.
 */
#include "domains/chat/models/ChatWidget.h"

#include "core/util/records/ModelHelpers.h"

namespace api {

qint64 ChatWidget::onlineVisitorsEnabledFromJson(const FieldInput& in) {
    return in.isMissing() ? 0 : intFromJson(in);
}

}  // namespace api

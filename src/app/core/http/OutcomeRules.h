#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "core/Export.h"
#include "core/http/DataResponse.h"
#include "core/http/HttpAnswer.h"

// How a call turns the outcome of its request into a DataResponse: which answers count as
// success, whether a 422 is read as field messages, and which message an error carries.

using SuccessTest = bool (*)(const HttpAnswer&);

PARLORA_APP_EXPORT bool isStatus200(const HttpAnswer& answer);
PARLORA_APP_EXPORT bool isStatus200Or201(const HttpAnswer& answer);

// The reader of calls whose success carries nothing but itself: true.
PARLORA_APP_EXPORT bool answerAccepted(const HttpAnswer& answer);

enum class ErrorMessage {
    // "Error".
    Fixed,
    // The answer's reason phrase, absent when it has none.
    StatusText,
    // The body's "message" as text when the body is an object holding it, else "Error".
    BodyMessage,
};

struct OutcomeRules {
    SuccessTest success = &isStatus200;
    bool readsEntityError = false;
    ErrorMessage message = ErrorMessage::Fixed;
};

PARLORA_APP_EXPORT std::optional<QString> errorMessageOf(ErrorMessage rule,
                                                         const HttpAnswer& answer);

// The field messages of a 422 answer; a body that is not a JSON object carries none.
PARLORA_APP_EXPORT EntityErrorResponse entityErrorOf(const HttpAnswer& answer);

// No answer: ConnectivityError. The success test passes: Success with what `read` makes of the
// answer (a reader that rejects the body throws, and the call fails). A 422 where the rules
// read it: EntityError. Anything else: Error with the rules' message.
template <class T, class Read>
DataResponse<T> toDataResponse(const std::optional<HttpAnswer>& answer, const OutcomeRules& rules,
                               Read&& read) {
    DataResponse<T> response;
    if (!answer) {
        response.status = Status::ConnectivityError;
    } else if (rules.success(*answer)) {
        response.status = Status::Success;
        response.data = std::optional<T>(std::forward<Read>(read)(*answer));
    } else if (rules.readsEntityError && answer->status == 422) {
        response.status = Status::EntityError;
        response.entityError = entityErrorOf(*answer);
    } else {
        response.status = Status::Error;
        response.message = errorMessageOf(rules.message, *answer);
    }
    return response;
}

/*
 * Supplies the success tests and the readers that turn a rejected answer into an error text or
 * field messages. toDataResponse applies the rules' success test first and calls one of the two
 * readers only when that fails.
 */
#include "core/http/OutcomeRules.h"

bool isStatus200(const HttpAnswer& answer) {
    return answer.status == 200;
}

bool isStatus200Or201(const HttpAnswer& answer) {
    return answer.status == 200 || answer.status == 201;
}

bool answerAccepted(const HttpAnswer&) {
    return true;
}

std::optional<QString> errorMessageOf(ErrorMessage rule, const HttpAnswer& answer) {
    switch (rule) {
        case ErrorMessage::Fixed:
            break;
        case ErrorMessage::StatusText:
            return answer.statusText;
        case ErrorMessage::BodyMessage:
            if (answer.body.is_object()) {
                const auto found = answer.body.find("message");
                if (found != answer.body.end()) {
                    if (found->is_string())
                        return QString::fromStdString(found->get<std::string>());
                    // A message that is not text is given as JSON: 42 becomes "42" and null
                    // becomes "null".
                    return QString::fromStdString(found->dump());
                }
            }
            break;
    }
    return QStringLiteral("Error");
}

EntityErrorResponse entityErrorOf(const HttpAnswer& answer) {
    if (!answer.body.is_object())
        return EntityErrorResponse();
    return EntityErrorResponse::fromJson(answer.body);
}

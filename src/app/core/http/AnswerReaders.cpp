/*
 * Checks that an answer's body is an object before its keys are read, and picks the node to read
 * from.
 */
#include "core/http/AnswerReaders.h"

#include "core/util/records/JsonReader.h"
#include "core/util/records/ParsedJson.h"
#include "core/util/records/RecordError.h"

const Json& bodyObject(const HttpAnswer& answer, const char* what) {
    if (!answer.body.is_object()) {
        throw RecordError(QString::fromLatin1(what), {}, QStringLiteral("an object"),
                          jsonKindName(&answer.body));
    }
    return answer.body;
}

// The parsed document's root is preferred; `body` serves when there is none.
JsonNode HttpAnswer::bodyNode() const {
    return document ? document->root() : JsonNode(body);
}

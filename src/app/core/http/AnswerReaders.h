#pragma once

#include "core/Export.h"
#include "core/http/HttpAnswer.h"
#include "core/time/TimeSource.h"
#include "core/util/records/JsonReader.h"

// Reading of answer bodies shared by the calls. Each raises RecordError (naming `what`) when
// the body does not have the shape the call relies on.

// The body as a JSON object.
PARLORA_APP_EXPORT const Json& bodyObject(const HttpAnswer& answer, const char* what);

// One key of the body object, read by `Read` (a reader of JsonReader.h).
template <auto Read>
auto readBodyField(const HttpAnswer& answer, const char* what, const char* key) {
    const Json& body = bodyObject(answer, what);
    const auto found = body.find(key);
    const ReadContext context{TimeSource::system()};
    return Read(FieldInput(found == body.end() ? nullptr : &*found, what, key, context));
}

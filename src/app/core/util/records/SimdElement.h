#pragma once

#include <simdjson.h>

#include <bit>

#include "core/util/records/JsonNode.h"

// Between a JsonNode on a parsed document and simdjson's own element: the element is the
// document and a place on its tape, nothing more. For the sources of the records folder only,
// so that simdjson's large header stays out of everything else.
namespace simd_element {

static_assert(sizeof(simdjson::dom::element) == sizeof(simdjson::internal::tape_ref));

inline simdjson::dom::element of(const void* document, std::size_t index) {
    return std::bit_cast<simdjson::dom::element>(
        simdjson::internal::tape_ref(static_cast<const simdjson::dom::document*>(document), index));
}

// Copies, not references into a temporary result: a range-for over one would dangle.
inline simdjson::dom::object objectOf(const void* document, std::size_t index) {
    simdjson::dom::object object;
    (void)of(document, index).get_object().get(object);
    return object;
}

inline simdjson::dom::array arrayOf(const void* document, std::size_t index) {
    simdjson::dom::array array;
    (void)of(document, index).get_array().get(array);
    return array;
}

inline JsonNode node(const simdjson::dom::element& element) {
    const auto place = std::bit_cast<simdjson::internal::tape_ref>(element);
    return JsonNode::fromTape(place.doc, place.json_index);
}

}  // namespace simd_element

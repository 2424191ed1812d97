/*
 * Compares and hashes free JSON by content, descending through nested objects and arrays, for the
 * records that hold such values. The two functions must change together: whatever equals accepts
 * as equal has to hash alike under the same seed, or hash lookups would miss equal records.
 */
#include "core/util/records/Record.h"

namespace record_ops {

bool ValueOps<Json>::equals(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (const auto& [key, value] : a.items()) {
            // Looked up by key, so member order doesn't matter.
            const auto other = b.find(key);
            if (other == b.end() || !equals(value, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!equals(a[i], b[i]))
                return false;
        }
        return true;
    }
    // Scalars and mixed kinds end here; 1 equals 1.0.
    return a == b;
}

std::size_t ValueOps<Json>::hash(const Json& value, std::size_t seed) {
    switch (value.type()) {
        case Json::value_t::object: {
            // Order-independent, like the equality.
            std::size_t sum = 0;
            // The key's hash seeds its element's, tying the two: {"a":1,"b":2} and {"a":2,"b":1}
            // add up different terms.
            for (const auto& [key, element] : value.items())
                sum += hash(element, qHash(QByteArrayView(key.data(), qsizetype(key.size()))));
            return hashCombine(hashCombine(seed, value.size()), sum);
        }
        case Json::value_t::array:
            // Without the length, [[1],2] and [[1,2]] would mix in the same sequence.
            seed = hashCombine(seed, value.size());
            for (const Json& element : value) seed = hash(element, seed);
            return seed;
        case Json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            return qHash(QByteArrayView(text.data(), qsizetype(text.size())), seed);
        }
        case Json::value_t::boolean:
            return qHash(value.get<bool>(), seed);
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // Equal numbers of different kinds (1 and 1.0) compare equal, so hash the value.
            return qHash(value.get<double>(), seed);
        default:
            return hashCombine(seed, 0);
    }
}

}  // namespace record_ops

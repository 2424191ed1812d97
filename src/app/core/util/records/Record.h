#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/util/OrderedMap.h"
#include "core/util/records/JsonReader.h"
#include "core/util/records/RareOptional.h"
#include "core/util/records/RecordError.h"

// The one description of a record's fields, from which every record gets its reader, writer,
// equality, hash and text form.
//
// A record keeps its values in a plain `Data` struct and lists its fields once:
//
//   struct LastMessageData { std::optional<QString> key; QString sender; ... };
//   class LastMessage : public Record<LastMessage, LastMessageData> {
//   public:
//       static constexpr const char* kName = "LastMessage";
//       static constexpr auto fields() {
//           return std::tuple{field("key", &Data::key, readers::optional<readers::asText>), ...};
//       }
//       using Record::Record;
//       const std::optional<QString>& key() const { return data().key; }
//   };
//
// Each field has the name of the text form, its JSON key (the name unless given) and the rule
// that reads it. The reader walks the fields in order, the writer writes every key in the same
// order with absent values as null, equality and hash cover the record's kind and all fields,
// and the text form is "Name(field: value, ...)". A record is immutable: it hands out const
// references only and changes by copyWith into a new record; copies share the values.

namespace record_ops {

// What the reader of a field of type T gives: the value itself, or for a rarely held optional
// the std::optional that the readers make.
template <class T>
struct ReadResult {
    using type = T;
};
template <class T>
struct ReadResult<RareOptional<T>> {
    using type = std::optional<T>;
};
template <class T>
using ReadResultOf = typename ReadResult<T>::type;

template <class Data, class T>
struct Field {
    const char* name;
    const char* key;
    T Data::*member;
    ReadResultOf<T> (*read)(const FieldInput&);  // nullptr for a record never read from JSON
};

template <class Data, class T>
constexpr Field<Data, T> field(
    const char* name, T Data::*member,
    std::type_identity_t<ReadResultOf<T> (*)(const FieldInput&)> read = nullptr) {
    return {name, name, member, read};
}

template <class Data, class T>
constexpr Field<Data, T> field(
    const char* name, const char* key, T Data::*member,
    std::type_identity_t<ReadResultOf<T> (*)(const FieldInput&)> read = nullptr) {
    return {name, key, member, read};
}

inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class T>
concept IsRecord = requires(const T& value) {
    T::kName;
    T::fields();
    value.data();
};

// Equality, hash, text form and JSON form of one field value, by its type.
template <class T>
struct ValueOps;

template <class T>
requires std::is_integral_v<T>
struct ValueOps<T> {
    static bool equals(T a, T b) { return a == b; }
    static std::size_t hash(T value, std::size_t seed) { return qHash(value, seed); }
    static QString text(T value) {
        if constexpr (std::is_same_v<T, bool>)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        else
            return QString::number(value);
    }
    static Json toJson(T value) { return value; }
};

template <WireEnum E>
struct ValueOps<E> {
    static bool equals(E a, E b) { return a == b; }
    static std::size_t hash(E value, std::size_t seed) { return qHash(int(value), seed); }
    static QString text(E value) { return enumText(value); }
    static Json toJson(E value) { return wireName(value).toStdString(); }
};

template <>
struct ValueOps<QString> {
    static bool equals(const QString& a, const QString& b) { return a == b; }
    static std::size_t hash(const QString& value, std::size_t seed) { return qHash(value, seed); }
    static QString text(const QString& value) { return value; }
    static Json toJson(const QString& value) { return value.toStdString(); }
};

// Free JSON (an integration chat's external data): objects compare and hash by content.
template <>
struct PARLORA_APP_EXPORT ValueOps<Json> {
    static bool equals(const Json& a, const Json& b);
    static std::size_t hash(const Json& value, std::size_t seed);
    static QString text(const Json& value) { return jsonText(value); }
    static Json toJson(const Json& value) { return value; }
};

// An absent value is null; a present one is written, compared and hashed as its value.
template <class Optional, class T>
struct OptionalValueOps {
    static bool equals(const Optional& a, const Optional& b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || ValueOps<T>::equals(*a, *b);
    }
    static std::size_t hash(const Optional& value, std::size_t seed) {
        return value ? ValueOps<T>::hash(*value, hashCombine(seed, 1)) : hashCombine(seed, 0);
    }
    static QString text(const Optional& value) {
        return value ? ValueOps<T>::text(*value) : QStringLiteral("null");
    }
    static Json toJson(const Optional& value) {
        return value ? ValueOps<T>::toJson(*value) : Json(nullptr);
    }
};

template <class T>
struct ValueOps<std::optional<T>> : OptionalValueOps<std::optional<T>, T> {};

template <class T>
struct ValueOps<RareOptional<T>> : OptionalValueOps<RareOptional<T>, T> {};

template <class T>
struct ValueOps<QList<T>> {
    static bool equals(const QList<T>& a, const QList<T>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!ValueOps<T>::equals(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    static std::size_t hash(const QList<T>& list, std::size_t seed) {
        seed = hashCombine(seed, std::size_t(list.size()));
        for (const T& element : list) seed = ValueOps<T>::hash(element, seed);
        return seed;
    }
    static QString text(const QList<T>& list) {
        QString result = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                result += u", ";
            result += ValueOps<T>::text(list.at(i));
        }
        return result + u']';
    }
    static Json toJson(const QList<T>& list) {
        Json result = Json::array();
        for (const T& element : list) result.push_back(ValueOps<T>::toJson(element));
        return result;
    }
};

template <class K, class V>
struct ValueOps<OrderedMap<K, V>> {
    using Map = OrderedMap<K, V>;
    static bool equals(const Map& a, const Map& b) {
        if (a.size() != b.size())
            return false;
        for (const auto& [key, value] : a) {
            const V* other = b.find(key);
            if (!other || !ValueOps<V>::equals(value, *other))
                return false;
        }
        return true;
    }
    // Order-independent, like the equality: the entries' hashes are summed.
    static std::size_t hash(const Map& map, std::size_t seed) {
        std::size_t sum = 0;
        for (const auto& [key, value] : map)
            sum += ValueOps<V>::hash(value, ValueOps<K>::hash(key, 0));
        return hashCombine(hashCombine(seed, std::size_t(map.size())), sum);
    }
    static QString text(const Map& map) {
        QString result = QStringLiteral("{");
        bool first = true;
        for (const auto& [key, value] : map) {
            if (!first)
                result += u", ";
            first = false;
            result += ValueOps<K>::text(key) + QStringLiteral(": ") + ValueOps<V>::text(value);
        }
        return result + u'}';
    }
    // Keys are written as texts; integer keys as their decimal form.
    static Json toJson(const Map& map) {
        Json result = Json::object();
        for (const auto& [key, value] : map)
            result[ValueOps<K>::text(key).toStdString()] = ValueOps<V>::toJson(value);
        return result;
    }
};

template <IsRecord R>
struct ValueOps<R> {
    static bool equals(const R& a, const R& b) { return a == b; }
    static std::size_t hash(const R& value, std::size_t seed) { return qHash(value, seed); }
    static QString text(const R& value) { return value.toString(); }
    static Json toJson(const R& value) { return value.toJson(); }
};

}  // namespace record_ops

template <class Derived, class Data>
class Record {
public:
    using DataType = Data;

    Record() = default;
    explicit Record(Data data) : m_data(std::make_shared<const Data>(std::move(data))) {}

    const Data& data() const { return m_data ? *m_data : emptyData(); }

    // Reads a JSON object field by field; raises RecordError on the first field that fails.
    static Derived fromJson(const Json& json, const TimeSource& time = TimeSource::system()) {
        return read(JsonNode(json), nullptr, KeyRule::Replace, time);
    }
    static Derived fromJson(const JsonNode& json, const TimeSource& time = TimeSource::system()) {
        return read(json, nullptr, KeyRule::Replace, time);
    }
    // The same for an entry of a map whose key names the record: the entry's "key" member when
    // it has one (even a null one), else `key`.
    static Derived fromJson(const JsonNode& json, const JsonNode& key,
                            const TimeSource& time = TimeSource::system()) {
        return read(json, &key, KeyRule::Fallback, time);
    }

    // This record with the members of `patch` read into their fields, each by the field's own
    // reader, and every other field kept: a partial update without a trip through the whole
    // record's JSON. Only the keys in `keys` are taken when any are given. Raises RecordError
    // when `patch` is no object or on the first taken field (in field order) that fails.
    Derived patchedWith(const JsonNode& patch, std::span<const std::string_view> keys = {},
                        const TimeSource& time = TimeSource::system()) const {
        if (!patch.isObject()) {
            throw RecordError(QString::fromLatin1(Derived::kName), {}, QStringLiteral("an object"),
                              jsonKindName(&patch));
        }
        auto values = sortMembers(patch);
        if (!keys.empty()) {
            static constexpr auto fieldNames = fieldKeys();
            const auto taken = [&](std::string_view name) {
                return std::any_of(keys.begin(), keys.end(),
                                   [&](std::string_view key) { return sameKey(key, name); });
            };
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i] && !taken(fieldNames[i]))
                    values[i].reset();
            }
        }
        const ReadContext context{time};
        Data data = this->data();
        readFields(values, context, data, true);
        return Derived(std::move(data));
    }

    // Every key in field order, absent values as null.
    Json toJson() const {
        Json result = Json::object();
        std::apply(
            [&](const auto&... field) {
                ((result[field.key] =
                      record_ops::ValueOps<std::remove_cvref_t<decltype(data().*(field.member))>>::
                          toJson(data().*(field.member))),
                 ...);
            },
            fieldList());
        return result;
    }

    // "Name(first: value, second: value)", for logs.
    QString toString() const {
        QString result = QString::fromLatin1(Derived::kName) + u'(';
        bool first = true;
        std::apply(
            [&](const auto&... field) {
                ((result +=
                  (first ? QString() : QStringLiteral(", ")) + QString::fromLatin1(field.name) +
                  QStringLiteral(": ") +
                  record_ops::ValueOps<std::remove_cvref_t<decltype(data().*(field.member))>>::text(
                      data().*(field.member)),
                  first = false),
                 ...);
            },
            fieldList());
        return result + u')';
    }

    friend bool operator==(const Derived& a, const Derived& b) {
        if (a.m_data == b.m_data)
            return true;
        return std::apply(
            [&](const auto&... field) {
                return (
                    record_ops::ValueOps<std::remove_cvref_t<decltype(a.data().*(field.member))>>::
                        equals(a.data().*(field.member), b.data().*(field.member)) &&
                    ...);
            },
            fieldList());
    }

    friend std::size_t qHash(const Derived& value, std::size_t seed = 0) {
        seed = record_ops::hashCombine(seed, qHash(QLatin1StringView(Derived::kName)));
        std::apply(
            [&](const auto&... field) {
                ((seed = record_ops::
                      ValueOps<std::remove_cvref_t<decltype(value.data().*(field.member))>>::hash(
                          value.data().*(field.member), seed)),
                 ...);
            },
            fieldList());
        return seed;
    }

protected:
    // A new record equal to this one except for what `edit` changes in its copy of the data.
    // Records whose kind offers copyWith make it public with `using Record::copyWith;`.
    template <class Edit>
    Derived copyWith(Edit&& edit) const {
        Data data = this->data();
        std::forward<Edit>(edit)(data);
        return Derived(std::move(data));
    }

    // Reads a realtime-database child record: its value as if its "key" member were `key`
    // (replacing any), without copying the value.
    static Derived fromSnapshotJson(const Json& value, const Json& key, const TimeSource& time) {
        const JsonNode keyNode(key);
        return read(JsonNode(value), &keyNode, KeyRule::Replace, time);
    }
    static Derived fromSnapshotJson(const JsonNode& value, const JsonNode& key,
                                    const TimeSource& time) {
        return read(value, &key, KeyRule::Replace, time);
    }

private:
    enum class KeyRule { Replace, Fallback };
    // Evaluated inside member functions only: the record class is incomplete where this
    // template's class body is instantiated.
    static constexpr std::size_t fieldCount() {
        return std::tuple_size_v<decltype(Derived::fields())>;
    }

    // The field list as one constant: built once at compile time rather than on every read.
    static const auto& fieldList() {
        static constexpr auto list = Derived::fields();
        return list;
    }

    static constexpr auto fieldKeys() {
        return std::apply(
            [](const auto&... field) {
                return std::array<std::string_view, sizeof...(field)>{
                    std::string_view(field.key)...};
            },
            Derived::fields());
    }

    static constexpr std::size_t keyField() {
        const auto keys = fieldKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == "key")
                return i;
        }
        return keys.size();
    }

    // The object's members sorted into the fields in one pass; a repeated key's last value
    // wins, as in parseJson.
    static auto sortMembers(const JsonNode& json) {
        constexpr std::size_t kFieldCount = fieldCount();
        static constexpr auto keys = fieldKeys();
        std::array<std::optional<JsonNode>, kFieldCount> values;
        if constexpr (kFieldCount == 0)
            return values;
        std::size_t next = 0;  // members usually come in field order: look there first
        json.forEachWrittenMember([&](std::string_view name, const JsonNode& value) {
            for (std::size_t step = 0, i = next; step < kFieldCount; ++step) {
                if (sameKey(keys[i], name)) {
                    values[i] = value;
                    next = i + 1 == kFieldCount ? 0 : i + 1;
                    return;
                }
                i = i + 1 == kFieldCount ? 0 : i + 1;
            }
        });
        return values;
    }

    // The fields read in their order, so the first that fails is the one reported whatever the
    // order of the document; with `onlyPresent`, the absent ones are left as they are.
    template <class Values>
    static void readFields(const Values& values, const ReadContext& context, Data& data,
                           bool onlyPresent) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            const auto& fields = fieldList();
            ((onlyPresent && !values[I] ? void()
                                        : readField(std::get<I>(fields), values[I], context, data)),
             ...);
        }
        (std::make_index_sequence<fieldCount()>());
    }

    static Derived read(const JsonNode& json, const JsonNode* key, KeyRule rule,
                        const TimeSource& time) {
        static_assert(
            std::apply([](const auto&... field) { return ((field.read != nullptr) && ...); },
                       Derived::fields()),
            "every field of a record read from JSON needs a reader");
        const ReadContext context{time};
        if (!json.isObject()) {
            throw RecordError(QString::fromLatin1(Derived::kName), {}, QStringLiteral("an object"),
                              jsonKindName(&json));
        }
        auto values = sortMembers(json);
        constexpr std::size_t kKeyField = keyField();
        if constexpr (kKeyField < fieldCount()) {
            if (key && (rule == KeyRule::Replace || !values[kKeyField]))
                values[kKeyField] = *key;
        }
        // Read in place into the shared values rather than into a Data moved there afterwards:
        // bulk loads read tens of thousands of records.
        auto data = std::make_shared<Data>();
        readFields(values, context, *data, false);
        Derived record;
        record.m_data = std::move(data);
        return record;
    }

    template <class Field>
    static void readField(const Field& field, const std::optional<JsonNode>& value,
                          const ReadContext& context, Data& data) {
        data.*(field.member) =
            field.read(FieldInput(value ? &*value : nullptr, Derived::kName, field.key, context));
    }

    static const Data& emptyData() {
        static const Data empty;
        return empty;
    }

    // Shared by every copy: a record never changes, so a copy (into the store, an event, a
    // model row) costs one reference and never the values.
    std::shared_ptr<const Data> m_data;
};

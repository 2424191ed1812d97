#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/util/OrderedMap.h"
#include "core/util/records/JsonReader.h"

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
// references only and changes by copyWith into a new record.

namespace record_ops {

template <class Data, class T>
struct Field {
    const char* name;
    const char* key;
    T Data::*member;
    T (*read)(const FieldInput&);  // nullptr for a record that is never read from JSON
};

template <class Data, class T>
constexpr Field<Data, T> field(const char* name, T Data::*member,
                               std::type_identity_t<T (*)(const FieldInput&)> read = nullptr) {
    return {name, name, member, read};
}

template <class Data, class T>
constexpr Field<Data, T> field(const char* name, const char* key, T Data::*member,
                               std::type_identity_t<T (*)(const FieldInput&)> read = nullptr) {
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

template <class T>
struct ValueOps<std::optional<T>> {
    static bool equals(const std::optional<T>& a, const std::optional<T>& b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || ValueOps<T>::equals(*a, *b);
    }
    static std::size_t hash(const std::optional<T>& value, std::size_t seed) {
        return value ? ValueOps<T>::hash(*value, hashCombine(seed, 1)) : hashCombine(seed, 0);
    }
    static QString text(const std::optional<T>& value) {
        return value ? ValueOps<T>::text(*value) : QStringLiteral("null");
    }
    static Json toJson(const std::optional<T>& value) {
        return value ? ValueOps<T>::toJson(*value) : Json(nullptr);
    }
};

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
    explicit Record(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    // Reads a JSON object field by field; raises RecordError on the first field that fails.
    static Derived fromJson(const Json& json, const TimeSource& time = TimeSource::system()) {
        return read(json, nullptr, time);
    }

    // Every key in field order, absent values as null.
    Json toJson() const {
        Json result = Json::object();
        std::apply(
            [&](const auto&... field) {
                ((result[field.key] =
                      record_ops::ValueOps<std::remove_cvref_t<decltype(m_data.*(field.member))>>::
                          toJson(m_data.*(field.member))),
                 ...);
            },
            Derived::fields());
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
                  record_ops::ValueOps<std::remove_cvref_t<decltype(m_data.*(field.member))>>::text(
                      m_data.*(field.member)),
                  first = false),
                 ...);
            },
            Derived::fields());
        return result + u')';
    }

    friend bool operator==(const Derived& a, const Derived& b) {
        return std::apply(
            [&](const auto&... field) {
                return (
                    record_ops::ValueOps<std::remove_cvref_t<decltype(a.data().*(field.member))>>::
                        equals(a.data().*(field.member), b.data().*(field.member)) &&
                    ...);
            },
            Derived::fields());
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
            Derived::fields());
        return seed;
    }

protected:
    // A new record equal to this one except for what `edit` changes in its copy of the data.
    // Records whose kind offers copyWith make it public with `using Record::copyWith;`.
    template <class Edit>
    Derived copyWith(Edit&& edit) const {
        Data data = m_data;
        std::forward<Edit>(edit)(data);
        return Derived(std::move(data));
    }

    // Reads a realtime-database child record: its value as if its "key" member were `key`
    // (replacing any), without copying the value.
    static Derived fromSnapshotJson(const Json& value, const Json& key, const TimeSource& time) {
        return read(value, &key, time);
    }

private:
    static Derived read(const Json& json, const Json* key, const TimeSource& time) {
        static_assert(
            std::apply([](const auto&... field) { return ((field.read != nullptr) && ...); },
                       Derived::fields()),
            "every field of a record read from JSON needs a reader");
        const ReadContext context{time};
        if (!json.is_object()) {
            throw RecordError(QString::fromLatin1(Derived::kName), {}, QStringLiteral("an object"),
                              jsonKindName(&json));
        }
        Data data;
        std::apply([&](const auto&... field) { (readField(json, key, field, context, data), ...); },
                   Derived::fields());
        return Derived(std::move(data));
    }

    template <class Field>
    static void readField(const Json& json, const Json* key, const Field& field,
                          const ReadContext& context, Data& data) {
        const Json* value = nullptr;
        if (key && std::string_view(field.key) == "key") {
            value = key;
        } else {
            const auto found = json.find(field.key);
            value = found == json.end() ? nullptr : &*found;
        }
        data.*(field.member) = field.read(FieldInput(value, Derived::kName, field.key, context));
    }

    Data m_data;
};

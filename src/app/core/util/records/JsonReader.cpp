/*
 * Turns one JSON field into a Qt or integer value, or raises RecordError. A reader gets a
 * FieldInput and checks the kind of its JsonNode. Text bytes then go to textOf, which asks the
 * thread's TextPool for short texts and otherwise builds a QString through decodedText. Decoding
 * and isTextOf both try an ASCII pass first and leave other bytes to Qt. The strict readers need
 * no test for absence, because an absent key holds a null and so fails their kind check;
 * lenientBool and lenientText look at raw() first instead.
 */
#include "core/util/records/JsonReader.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include "core/util/records/TextPool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// `Count` (16, 8 or 4) bytes from `at` in the low bytes of a register.
template <std::size_t Count>
__m128i asciiChunk(const char* at) {
    // Exactly `Count` bytes are read, so the last step never reaches past the text. The 8 and 4
    // byte loads clear the rest of the register, which keeps stray high bits out of the ASCII
    // test.
    if constexpr (Count == 16) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    } else if constexpr (Count == 8) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    } else {
        std::int32_t word;
        // The bytes may sit at any alignment, so they are copied rather than read through a cast
        // pointer.
        std::memcpy(&word, at, sizeof word);
        return _mm_cvtsi32_si128(word);
    }
}

// Checks and widens ASCII bytes `Count` at a time, the last step overlapping the one before it
// instead of a loop over the few bytes left; `size` is at least `Count`.
template <std::size_t Count>
bool widenAsciiBy(const char* in, std::size_t size, char16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const auto step = [&](std::size_t at) {
        const __m128i bytes = asciiChunk<Count>(in + at);
        // The mask collects the top bit of each byte, which is set exactly from 0x80 up, so one
        // non-ASCII byte makes it nonzero.
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        // Interleaving with zero bytes makes each byte the low half of a 16-bit character: 0x41
        // becomes 0x0041.
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        // Four characters fill only 8 bytes; a full 16-byte store would run past the end of `out`
        // on the last step.
        if constexpr (Count == 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), low);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), low);
            if constexpr (Count == 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8),
                                 _mm_unpackhi_epi8(bytes, zero));
        }
        return true;
    };
    // Stops while at least one byte is left, so the closing step always has work. With `Count` 8
    // and size 11 the loop runs at 0 and the last step at 3, writing characters 3 to 7 again with
    // the same values. A size below `Count` would wrap `size - Count`.
    for (std::size_t at = 0; at + Count < size; at += Count) {
        if (!step(at))
            return false;
    }
    return step(size - Count);
}

// Compares ASCII bytes with as many characters in the same steps; `size` is at least `Count`.
// Gives 1 when they are equal, 0 when an ASCII byte differs from its character, and -1 at a
// byte that is not ASCII.
template <std::size_t Count>
int compareAsciiBy(const char* in, std::size_t size, const char16_t* chars) {
    const __m128i zero = _mm_setzero_si128();
    const auto step = [&](std::size_t at) {
        const __m128i bytes = asciiChunk<Count>(in + at);
        if (_mm_movemask_epi8(bytes) != 0)
            return -1;
        const auto* held = reinterpret_cast<const __m128i*>(chars + at);
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        // Only the low 8 bytes hold the four characters, hence the short load and the 0xFF mask.
        if constexpr (Count == 4)
            return (_mm_movemask_epi8(_mm_cmpeq_epi16(low, _mm_loadl_epi64(held))) & 0xFF) == 0xFF
                       ? 1
                       : 0;
        // Each equal character sets two mask bits, so 0xFFFF means that all eight match; for 16
        // bytes the second half must match too.
        int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(low, _mm_loadu_si128(held)));
        if constexpr (Count == 16)
            equal &= _mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_loadu_si128(held + 1)));
        return equal == 0xFFFF ? 1 : 0;
    };
    for (std::size_t at = 0; at + Count < size; at += Count) {
        // A 0 can be final here: all bytes up to the end of this block are ASCII, so byte and
        // character positions still line up, and later bytes cannot make the texts equal.
        if (const int result = step(at); result != 1)
            return result;
    }
    return step(size - Count);
}
#endif

// Widens ASCII bytes into `out`; false at a byte that is not ASCII (what `out` then holds is
// unspecified).
bool widenAscii(std::string_view text, char16_t* out) {
#if defined(__SSE2__)
    // Takes the widest step the text can fill, so 11 bytes go by 8. Texts under 4 bytes, and all
    // texts without SSE2, use the plain loop.
    if (text.size() >= 16)
        return widenAsciiBy<16>(text.data(), text.size(), out);
    if (text.size() >= 8)
        return widenAsciiBy<8>(text.data(), text.size(), out);
    if (text.size() >= 4)
        return widenAsciiBy<4>(text.data(), text.size(), out);
#endif
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        *out++ = static_cast<unsigned char>(c);
    }
    return true;
}

// A text of its own, whatever pool serves the thread; inlined into textOf, which takes it for
// every text a record reads outside a pool.
[[gnu::always_inline]] inline QString decodedText(std::string_view utf8) {
    // Nearly every text from the servers is ASCII (keys, ids, addresses, names): those are
    // checked and widened in one pass, a fraction of what the general decoder costs to set up
    // for a short text. Any other text goes to the decoder.
    if (!utf8.empty()) {
        // One character per byte is the right length for ASCII only. When widening fails, this
        // half-written string is dropped and the whole text is decoded afresh.
        QString text(qsizetype(utf8.size()), Qt::Uninitialized);
        if (widenAscii(utf8, reinterpret_cast<char16_t*>(text.data())))
            return text;
    }
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

// A default-constructed Json is null, so value() gives a null node for an absent key; m_present is
// what tells it from an explicit null.
const Json FieldInput::kAbsent;

bool isTextOf(const QString& text, std::string_view utf8) {
    // ASCII bytes are compared with their characters several at a time, as they were widened;
    // anything else goes through Qt's comparison of UTF-8 with UTF-16.
    if (text.size() == qsizetype(utf8.size())) {
        // Position by position works only at equal lengths. "é" is two bytes but one character, so
        // that pair goes straight to Qt's comparison.
        const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
        // Stays -1 when a byte that is not ASCII turns up, which leaves the decision to Qt; 0 and
        // 1 are final.
        int ascii = -1;
#if defined(__SSE2__)
        if (utf8.size() >= 16)
            ascii = compareAsciiBy<16>(utf8.data(), utf8.size(), chars);
        else if (utf8.size() >= 8)
            ascii = compareAsciiBy<8>(utf8.data(), utf8.size(), chars);
        else if (utf8.size() >= 4)
            ascii = compareAsciiBy<4>(utf8.data(), utf8.size(), chars);
        else
#endif
        {
            // A mismatch before the first non-ASCII byte settles the answer. An empty text equals
            // an empty string without a single pass.
            std::size_t i = 0;
            for (; i < utf8.size(); ++i) {
                const auto byte = static_cast<unsigned char>(utf8[i]);
                if (byte >= 0x80)
                    break;
                if (chars[i] != byte)
                    return false;
            }
            if (i == utf8.size())
                return true;
        }
        if (ascii >= 0)
            return ascii == 1;
    }
    return QAnyStringView::equal(QUtf8StringView(utf8.data(), qsizetype(utf8.size())), text);
}

void FieldInput::failKind(const QString& expected) const {
    // raw() rather than value(), so that an absent key is reported as "nothing" and an explicit
    // null as "null".
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), expected,
                      jsonKindName(raw()));
}
void FieldInput::failFormat(const QString& expected) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), expected,
                      QStringLiteral("a text that is none"));
}

void FieldInput::fail(const QString& message) const {
    throw RecordError(QString::fromLatin1(m_record), QString::fromLatin1(m_field), message);
}

QString jsonKindName(const Json* value) {
    if (!value)
        return QStringLiteral("nothing");
    switch (value->type()) {
        case Json::value_t::null:
            return QStringLiteral("null");
        case Json::value_t::boolean:
            return QStringLiteral("a bool");
        case Json::value_t::string:
            return QStringLiteral("a text");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("an integer");
        case Json::value_t::number_float:
            return QStringLiteral("a fractional number");
        case Json::value_t::object:
            return QStringLiteral("an object");
        case Json::value_t::array:
            return QStringLiteral("a list");
        // Reached by the library's binary and discarded values.
        default:
            return QStringLiteral("an unknown value");
    }
}

QString jsonKindName(const JsonNode* value) {
    if (!value)
        return QStringLiteral("nothing");
    // A node over a Json tree is named by the overload above, so both sources give the same words
    // in errors.
    if (const Json* tree = value->tree())
        return jsonKindName(tree);
    switch (value->kind()) {
        case JsonNode::Kind::Null:
            return QStringLiteral("null");
        case JsonNode::Kind::Bool:
            return QStringLiteral("a bool");
        case JsonNode::Kind::Text:
            return QStringLiteral("a text");
        case JsonNode::Kind::Integer:
            return QStringLiteral("an integer");
        case JsonNode::Kind::Fractional:
            return QStringLiteral("a fractional number");
        case JsonNode::Kind::Object:
            return QStringLiteral("an object");
        case JsonNode::Kind::List:
            return QStringLiteral("a list");
    }
    return QStringLiteral("an unknown value");
}

QString textOf(std::string_view utf8) {
    // The limit counts UTF-8 bytes, not characters. decodedText is handed over as the function
    // that makes a QString from the bytes.
    if (TextPool* pool = TextPool::current();
        pool && !utf8.empty() && utf8.size() <= TextPool::kLongestShared)
        return pool->text(utf8, decodedText);
    return decodedText(utf8);
}

QString uniqueTextOf(std::string_view utf8) {
    return decodedText(utf8);
}

QString jsonText(const Json& value) {
    if (value.is_string())
        return textOf(value.get_ref<const std::string&>());
    // -1 keeps the output on one line and false leaves non-ASCII characters unescaped. With
    // `replace`, invalid UTF-8 inside the value becomes U+FFFD, where the default handler would
    // throw.
    return textOf(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const JsonNode& value) {
    if (value.isText())
        return textOf(value.text());
    // Uses the existing tree when there is one; only other nodes pay for building a Json first.
    if (const Json* tree = value.tree())
        return jsonText(*tree);
    return jsonText(value.toJson());
}

std::optional<qint64> truncateToInt64(double value) {
    // -2^63 and 2^63 are exact doubles; a whole part outside [-2^63, 2^63) has no 64-bit form,
    // and casting it would be undefined behaviour.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN compares false with both limits, so the range test alone would let it through to the
    // cast.
    if (!std::isfinite(value))
        return std::nullopt;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(value);
    if (whole < -kLimit || whole >= kLimit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<qint64> parseInt64(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus but no plus, so the plus is stepped over: "+42" reads as 42.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || (*begin == '-' && begin + 1 == end))
        return std::nullopt;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // A number beyond 64 bits sets `error`, and `stop` short of `end` means trailing characters,
    // so "12a" and "12 " give nothing instead of 12.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

namespace readers {

qint64 asTruncatedInt(const FieldInput& in) {
    const JsonNode& value = in.value();
    if (value.isInteger()) {
        // An integer may still have no qint64 form; the empty result then becomes an error rather
        // than a wrapped value.
        if (const auto result = value.integer())
            return *result;
        in.failKind(QStringLiteral("an integer within 64 bits"));
    }
    if (value.isFractional()) {
        if (const auto result = truncateToInt64(value.number()))
            return *result;
        in.failKind(QStringLiteral("a number within the 64-bit integer range"));
    }
    // The fail methods are [[noreturn]] and throw, so no branch falls into the next and no return
    // is needed here.
    in.failKind(QStringLiteral("a number"));
}

qint64 asCount(const FieldInput& in) {
    const qint64 count = asTruncatedInt(in);
    // The fraction is already cut, so -0.5 counts as 0 and passes, while -1 fails.
    if (count < 0 || count > kMaxCount)
        in.fail(QStringLiteral("a count from 0 to %1").arg(kMaxCount));
    return count;
}

qint64 asInteger(const FieldInput& in) {
    const JsonNode& value = in.value();
    // The kind decides, so a fractional number fails here where asTruncatedInt would cut it.
    if (!value.isInteger())
        in.failKind(QStringLiteral("an integer"));
    if (const auto result = value.integer())
        return *result;
    in.failKind(QStringLiteral("an integer within 64 bits"));
}

QString asText(const FieldInput& in) {
    if (!in.value().isText())
        in.failKind(QStringLiteral("a text"));
    return textOf(in.value().text());
}

QString asUniqueText(const FieldInput& in) {
    if (!in.value().isText())
        in.failKind(QStringLiteral("a text"));
    return uniqueTextOf(in.value().text());
}

bool asBool(const FieldInput& in) {
    if (!in.value().isBool())
        in.failKind(QStringLiteral("a bool"));
    return in.value().boolean();
}

QStringList asTextList(const FieldInput& in) {
    if (!in.value().isList())
        in.failKind(QStringLiteral("a list of texts"));
    QStringList result;
    result.reserve(qsizetype(in.value().size()));
    in.value().forEachElement([&](const JsonNode& element) {
        // with() keeps the record and field names but swaps the value, so the error names the kind
        // of the offending element, not "a list".
        if (!element.isText())
            in.with(element).failKind(QStringLiteral("a list of texts"));
        result.append(textOf(element.text()));
    });
    return result;
}

OrderedMap<QString, QString> asTextMap(const FieldInput& in) {
    if (!in.value().isObject())
        in.failKind(QStringLiteral("a map of texts"));
    OrderedMap<QString, QString> result;
    result.reserve(qsizetype(in.value().size()));
    in.value().forEachMember([&](std::string_view key, const JsonNode& value) {
        if (!value.isText())
            in.with(value).failKind(QStringLiteral("a map of texts"));
        // Keys go through textOf as well, so short ones are shared while a pool is active.
        result.insert(textOf(key), textOf(value.text()));
    });
    return result;
}

Json asObject(const FieldInput& in) {
    if (!in.value().isObject())
        in.failKind(QStringLiteral("an object"));
    return in.value().toJson();
}

QString textOrEmpty(const FieldInput& in) {
    // Only absence and null are forgiven; a number here still fails in asText.
    return in.isMissing() ? QString() : asText(in);
}

bool lenientBool(const FieldInput& in) {
    // raw() is nullptr for an absent key, so it is tested first. The number 1 or the text "true"
    // gives false, not an error.
    return in.raw() && in.raw()->isBool() && in.raw()->boolean();
}

std::optional<QString> lenientText(const FieldInput& in) {
    // Nothing means "no text here", which callers can tell from an empty text that was present.
    if (!in.raw() || !in.raw()->isText())
        return std::nullopt;
    return textOf(in.raw()->text());
}

}  // namespace readers

#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <type_traits>
#include <utility>

// An optional value that a record seldom holds (a messenger visitor's channel, an operator's
// aliases, the people typing in a chat): one pointer while absent, where std::optional keeps
// room for the whole value in every record. A present value lives in a block of its own, shared
// by the copies of the record and copied only when one of them changes it.
//
// It reads like std::optional: tested as a bool, dereferenced, compared with values, optionals
// and std::nullopt, and handed to anything that takes a std::optional.
template <class T>
class RareOptional {
public:
    using value_type = T;

    RareOptional() = default;
    RareOptional(std::nullopt_t) {}
    RareOptional(const std::optional<T>& value) {
        if (value)
            m_block = new Block(*value);
    }
    RareOptional(std::optional<T>&& value) {
        if (value)
            m_block = new Block(std::move(*value));
    }
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> &&
             !std::is_same_v<std::remove_cvref_t<U>, RareOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) RareOptional(U&& value)
        : m_block(new Block(T(std::forward<U>(value)))) {}

    operator std::optional<T>() const {
        return m_block ? std::optional<T>(m_block->value) : std::nullopt;
    }

    bool has_value() const { return bool(m_block); }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return m_block->value; }
    T& operator*() { return m_block->value; }
    const T* operator->() const { return &m_block->value; }
    T* operator->() { return &m_block->value; }

    const T& value() const {
        if (!m_block)
            throw std::bad_optional_access();
        return m_block->value;
    }
    T& value() {
        if (!m_block)
            throw std::bad_optional_access();
        return m_block->value;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return m_block ? m_block->value : T(std::forward<U>(fallback));
    }

    void reset() { m_block.reset(); }
    template <class... Args>
    T& emplace(Args&&... args) {
        m_block = new Block(T(std::forward<Args>(args)...));
        return m_block->value;
    }

private:
    struct Block : QSharedData {
        explicit Block(T v) : value(std::move(v)) {}
        T value;
    };
    // Changed through only by the non-const accessors, which give the record being built a
    // block of its own first.
    QSharedDataPointer<Block> m_block;
};

// Compared as std::optional compares: by value, absent equal to absent and to std::nullopt.
// Templates outside the class, so that a value compared inside them is never taken for an
// optional of its own.
template <class T>
bool operator==(const RareOptional<T>& a, const RareOptional<T>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}
template <class T>
bool operator==(const RareOptional<T>& a, std::nullopt_t) {
    return !a;
}
template <class T>
bool operator==(const RareOptional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}
template <class T, class U>
requires(!std::is_same_v<U, RareOptional<T>> && !std::is_same_v<U, std::nullopt_t> &&
         !std::is_same_v<U, std::optional<T>> && requires(const T& t, const U& u) { t == u; }) bool
operator==(const RareOptional<T>& a, const U& b) {
    return a && *a == b;
}

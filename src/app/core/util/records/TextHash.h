#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A multiply-and-fold hash of a short text's whole words (the last overlapping the one before
// it, so no byte outside the text is read): for the keys of a parsed object and the texts of a
// pool, a fraction of what a general byte-by-byte hash costs. Its low bits pick table slots.
inline std::size_t textHash(std::string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15ULL;
    const auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    std::uint64_t hash = text.size() * kMultiplier;
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    };
    const char* const at = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8) mix(load(at + i, std::uint64_t()));
        mix(load(at + size - 8, std::uint64_t()));
    } else if (size >= 4) {
        mix(load(at, std::uint32_t()) | std::uint64_t(load(at + size - 4, std::uint32_t())) << 32);
    } else {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < size; ++i) word = word << 8 | static_cast<unsigned char>(at[i]);
        mix(word);
    }
    // A multiplication carries bits upwards only: the final folds bring the last bytes (the high
    // bits of the last word) down into the low bits that pick a table slot.
    hash ^= hash >> 33;
    hash *= 0xFF51'AFD7'ED55'8CCDULL;
    hash ^= hash >> 33;
    return std::size_t(hash);
}

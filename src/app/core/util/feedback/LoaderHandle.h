#pragma once

#include <functional>
#include <utility>

#include "core/Export.h"

// Closes one modal loader: the one whose opening returned it, never "the top dialog".
// Closing is idempotent, and the handle closes its loader when it goes out of scope, so a
// caller that keeps it for the length of its action closes the loader on every path.
class PARLORA_APP_EXPORT LoaderHandle final {
public:
    LoaderHandle() = default;
    explicit LoaderHandle(std::function<void()> close) : m_close(std::move(close)) {}
    LoaderHandle(LoaderHandle&& other) noexcept : m_close(std::exchange(other.m_close, {})) {}
    LoaderHandle& operator=(LoaderHandle&& other) noexcept {
        if (this != &other) {
            close();
            m_close = std::exchange(other.m_close, {});
        }
        return *this;
    }
    LoaderHandle(const LoaderHandle&) = delete;
    LoaderHandle& operator=(const LoaderHandle&) = delete;
    ~LoaderHandle() { close(); }

    void close() {
        if (auto close = std::exchange(m_close, {}))
            close();
    }
    bool isOpen() const { return static_cast<bool>(m_close); }

private:
    std::function<void()> m_close;
};

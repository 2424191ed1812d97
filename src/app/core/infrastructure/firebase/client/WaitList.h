#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

// Coroutines waiting for one thing to happen (a token refresh, a collection's first value).
// Releasing resumes every coroutine waiting at that moment, once, from the event loop, and
// only while `context` lives. Unlike awaiting a signal, a release that comes twice before the
// event loop runs resumes nobody twice.
class WaitList final {
public:
    struct Awaiter {
        WaitList& list;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { list.m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{*this}; }
    bool isEmpty() const { return m_waiting.empty(); }

    void releaseAll(QObject* context) {
        if (m_waiting.empty())
            return;
        QTimer::singleShot(0, context, [waiting = std::exchange(m_waiting, {})] {
            for (auto handle : waiting) handle.resume();
        });
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

#pragma once

#include <QString>

#include <functional>

#include "core/util/records/Json.h"

// What a listener of a location's children wants to hear. Every callback is optional; all run
// on the UI thread, never inside the call that attached the listener.
struct ChildListener {
    enum class Mode {
        // The first value reports every existing child as added.
        AllChildren,
        // The first value reports only the newest existing child (the largest key) as added;
        // every child that appears later is reported, however many arrive at once.
        LastChild,
    };
    using ChildCallback = std::function<void(const QString& key, const Json& value)>;

    Mode mode = Mode::AllChildren;
    ChildCallback added;
    ChildCallback changed;
    // Hears, in place of `changed`, of a change that set some members of a child without
    // removing any: with the child's new value and those members with their values, so that a
    // listener holding the child's record can read just them into it.
    std::function<void(const QString& key, const Json& value, const Json& members)> changedMembers;
    // Receives the value the child had.
    ChildCallback removed;
    // After the first value of the location has been reported.
    std::function<void()> ready;
    // The database stopped the listener for good (its access rules now refuse it).
    std::function<void(const QString& reason)> cancelled;
};

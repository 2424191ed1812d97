#pragma once

#include <QString>

#include <optional>

#include "core/Export.h"

// The mask chosen for a phone number: its digits (a country prefix may be added) and the mask
// in which "_" stands for one digit and every other character is copied; an empty mask means
// the number is shown as it was written.
struct PARLORA_APP_EXPORT NumberMask {
    QString digits;
    QString phoneMask;

    bool operator==(const NumberMask&) const = default;
};

// The display form of a phone number: +7(916)123-45-67 for 89161234567; a text with four digits
// or fewer comes back as it is, a null or empty one as "".
PARLORA_APP_EXPORT QString maskPhone(const std::optional<QString>& text);

// The mask for the digits of `text`, chosen by how many there are.
PARLORA_APP_EXPORT NumberMask numberMask(const QString& text);

// The digits set into the mask from the right; digits left over go in front behind a "+".
PARLORA_APP_EXPORT QString mask(const QString& digits, const QString& phoneMask);

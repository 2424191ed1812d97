/*
 * Measures a drag by its straight-line length against one closing distance, shared by fade and
 * dismissal.
 */
#include "screens_desktop/common/image_viewer/SlideGesture.h"

#include <algorithm>
#include <cmath>

namespace {

// A page of 1000 by 500 gives 100; the floor of 1 prevents dividing by zero.
qreal closingDistance(qreal width, qreal height) {
    return std::max<qreal>(1, SlideGesture::dismissShare * std::min(width, height));
}

}  // namespace

qreal SlideGesture::backdropOpacity(qreal dx, qreal dy, qreal width, qreal height) const {
    const qreal distance = std::hypot(dx, dy);
    return std::clamp<qreal>(1 - distance / (2 * closingDistance(width, height)), 0, 1);
}

bool SlideGesture::dismisses(qreal dx, qreal dy, qreal width, qreal height) const {
    return std::hypot(dx, dy) >= closingDistance(width, height);
}

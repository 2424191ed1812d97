/*
 * Builds a visitor from a snapshot and its key, and replaces an empty photo text with the caller's
 * default path.
 */
#include "core/infrastructure/firebase/models/Visitor.h"

namespace fire {

Visitor Visitor::fromSnapshot(const QString& key, const Json& value, const TimeSource& time) {
    return fromSnapshotJson(value, Json(key.toStdString()), time);
}

QString Visitor::getPhoto(const QString& defaultPhotoPath) const {
    return data().photo.isEmpty() ? defaultPhotoPath : data().photo;
}

}  // namespace fire

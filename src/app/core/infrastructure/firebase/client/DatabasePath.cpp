/*
 * Turns slash-joined key paths into the one form the client works with, and into keys or a REST
 * address. The QString helpers go through normalize, so extra slashes make no difference to them.
 */
#include "core/infrastructure/firebase/client/DatabasePath.h"

#include <QUrl>

namespace database_path {

QString normalize(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QString child(const QString& parent, const QString& child) {
    const QString base = normalize(parent);
    const QString rest = normalize(child);
    if (base.isEmpty())
        return rest;
    if (rest.isEmpty())
        return base;
    return base + u'/' + rest;
}

QString lastKey(const QString& path) {
    const QString normal = normalize(path);
    return normal.mid(normal.lastIndexOf(u'/') + 1);
}

std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start)
            out.emplace_back(path.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

QString resource(const QString& path) {
    QString out;
    for (const QString& key : normalize(path).split(u'/', Qt::SkipEmptyParts))
        out += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(key));
    // The slash of "/.json" is kept only for the root: "a/b" gives "/a/b.json", while the empty
    // path gives "/.json". Keys were encoded one by one, so the separators stay plain.
    return out + QStringLiteral("/.json").mid(out.isEmpty() ? 0 : 1);
}

}  // namespace database_path

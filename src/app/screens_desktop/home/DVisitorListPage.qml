import QtQuick
import Parlora

// Visitors on the sites section; its screen comes later.
SectionPlaceholder {
    objectName: "DVisitorListPage"
    heading: LocaleKeys.visitorsOnline
}

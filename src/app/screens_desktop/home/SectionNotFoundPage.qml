import QtQuick
import Parlora

// What the section navigator shows for a route it does not know.
SectionPlaceholder {
    objectName: "SectionNotFoundPage"
    heading: "404"
}

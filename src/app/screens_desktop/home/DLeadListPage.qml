import QtQuick
import Parlora

// The leads section; its screen comes later.
SectionPlaceholder {
    objectName: "DLeadListPage"
    heading: LocaleKeys.leads
}

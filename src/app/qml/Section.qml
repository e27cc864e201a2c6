import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One group of the settings form: a header over rows on a white rounded card.
ColumnLayout {
    id: section
    property string title
    default property alias rows: body.data
    Layout.fillWidth: true
    spacing: 6
    Label {
        text: section.title
        font.pixelSize: 12
        font.bold: true
        color: "#6b7080"
        Accessible.role: Accessible.Heading
        Layout.leftMargin: 10
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 20
        radius: 10
        color: "white"
        border.color: "#e3e1dc"
        // Sized by its rows, not squeezed to the card's last height: the card follows the rows
        // when a text wraps to more lines or a row appears.
        ColumnLayout {
            id: body
            x: 10
            y: 10
            width: parent.width - 20
            height: implicitHeight
            spacing: 8
        }
    }
}

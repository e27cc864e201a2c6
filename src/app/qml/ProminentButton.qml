import QtQuick
import QtQuick.Controls

// The bordered prominent style: filled with the tint, white text, large.
PushButton {
    id: button
    property color tint: ember
    implicitHeight: 36
    Accessible.name: text
    contentItem: Label {
        text: button.text
        color: "white"
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: button.enabled ? 1 : 0.6
    }
    background: Rectangle {
        implicitWidth: 120
        radius: 7
        color: button.tint
        opacity: button.enabled ? (button.down ? 0.8 : 1) : 0.4
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch row whose state always shows the controller's value. However the switch is changed
// (a click, the keyboard, or assistive technology's Toggle or Press action), the new value is
// asked for and the binding comes back at once, so a refused change does not stick.
Switch {
    id: toggle
    property bool value
    signal asked(bool on)
    Layout.fillWidth: true
    checked: value
    Accessible.name: text
    // A switch: a rounded track, the accent when on, with a white knob that slides across.
    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        x: toggle.width - width - toggle.rightPadding
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        radius: height / 2
        color: toggle.checked ? ember : "#d3d1cc"
        opacity: toggle.enabled ? 1 : 0.45
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            color: "white"
            border.color: "#26151a29"
        }
    }
    contentItem: Label {
        text: toggle.text
        color: ink
        opacity: toggle.enabled ? 1 : 0.45
        rightPadding: toggle.indicator.width + 8
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    Accessible.onPressAction: if (toggle.enabled && toggle.visible) toggle.toggle()
    onCheckedChanged: {
        if (checked === value) return
        if (enabled) asked(checked)
        checked = Qt.binding(function() { return toggle.value })
    }
}

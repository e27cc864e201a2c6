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
    Accessible.onPressAction: if (toggle.enabled && toggle.visible) toggle.toggle()
    onCheckedChanged: {
        if (checked === value) return
        if (enabled) asked(checked)
        checked = Qt.binding(function() { return toggle.value })
    }
}

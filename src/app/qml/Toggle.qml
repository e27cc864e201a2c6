import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch row whose state always shows the controller's value: pressing it asks for the new
// value, and the binding comes back at once so a refused change does not stick.
Switch {
    id: toggle
    property bool value
    signal asked(bool on)
    Layout.fillWidth: true
    checked: value
    Accessible.name: text
    onToggled: {
        asked(checked)
        checked = Qt.binding(function() { return toggle.value })
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A permission with its state and, while missing, the button that fixes it.
RowLayout {
    id: row
    property var model: ({})
    property bool inkWhenMissing: false
    property bool headline: false
    signal pressed()
    Layout.fillWidth: true
    Symbol {
        name: row.model.granted ? "checkmark-circle-fill" : (row.inkWhenMissing ? "circle-dashed-ink" : "circle-dashed")
        size: 16
    }
    Label {
        text: row.model.label || ""
        font.bold: row.headline
        color: ink
    }
    Item { Layout.fillWidth: true }
    PushButton {
        visible: row.model.showsButton === true
        text: row.model.buttonLabel || ""
        Accessible.name: row.model.accessibleName || ""
        onClicked: row.pressed()
    }
}

import QtQuick
import QtQuick.Layouts

// One of our symbol icons, by name, at its size also inside a layout.
Image {
    property string name
    property real size: 16
    source: name.length > 0 ? "qrc:/icons/" + name + ".svg" : ""
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    width: size
    height: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}

import QtQuick

// One of our symbol icons, by name.
Image {
    property string name
    property real size: 16
    source: name.length > 0 ? "qrc:/icons/" + name + ".svg" : ""
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Tidewell Host"
    width: 730
    height: 615
    minimumWidth: 730
    maximumWidth: 730
    minimumHeight: 615
    maximumHeight: 615
    color: "white"
    palette.highlight: ember
    palette.window: paper
    palette.base: "white"
    palette.text: ink
    palette.windowText: ink
    palette.buttonText: ink

    Dashboard { anchors.fill: parent }
    HostTour { }
}

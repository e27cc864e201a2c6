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

    // Closing the window takes the dashboard off the screen, which ends any intercom.
    onClosing: host.stopIntercom()

    Dashboard { anchors.fill: parent }
    HostTour { }
}

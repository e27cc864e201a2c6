import QtQuick
import QtQuick.Controls

// Ends a running or waiting intercom exchange; shows nothing otherwise.
PushButton {
    visible: host.showsIntercomStop
    text: "Stop intercom"
    Accessible.name: text
    palette.buttonText: systemRed
    onClicked: host.stopIntercom()
}

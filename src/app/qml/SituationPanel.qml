import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell.Art

// Exactly one of: the pairing request, the invitation with its code, the plain status. Only the
// shown panel takes room, so the column's flexible spaces centre it.
ColumnLayout {
    id: panel
    objectName: "situationPanel"
    spacing: 0

    ColumnLayout {
        objectName: "requestPanel"
        visible: host.situation === "request"
        Layout.fillWidth: true
        spacing: 10
        Symbol { name: "iphone-gen3"; size: 40 }
        WrappedText {
            text: host.requestTitle
            font.pixelSize: 18
            font.bold: true
            color: ink
        }
        Label {
            objectName: "confirmationCode"
            text: host.confirmationCode
            font.pixelSize: 36
            font.bold: true
            font.family: "monospace"
            font.letterSpacing: 4
            color: ink
        }
        WrappedText {
            text: "Check that the numbers match on both devices. An approved device can reconnect whenever sharing is on."
            color: ink
        }
        RowLayout {
            // Side by side, of one height.
            PushButton { text: "Decline"; Layout.preferredHeight: 36; onClicked: host.decline() }
            ProminentButton { text: "Approve"; Layout.preferredHeight: 36; onClicked: host.approve() }
        }
    }

    ColumnLayout {
        objectName: "invitationPanel"
        visible: host.situation === "invitation"
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 212 + 24
            Layout.preferredHeight: 212 + 24
            radius: 16
            color: "white"
            QrCode {
                objectName: "qrCode"
                x: 12
                y: 12
                width: 212
                height: 212
                text: host.pairingCode
                visible: hasImage
            }
        }
        Label {
            text: "Scan with Tidewell"
            font.pixelSize: 18
            font.bold: true
            color: ink
        }
        PushButton {
            objectName: "copyButton"
            text: host.copyLabel
            Accessible.name: text
            ToolTip.visible: hovered
            ToolTip.text: "Keep this code private. Cleared from this computer’s clipboard when pairing ends if unchanged."
            onClicked: host.copyPairingCode()
        }
        RowLayout {
            Layout.fillWidth: true
            // Only the digits are tabular, so the line keeps its width as it counts down.
            Label {
                objectName: "expires"
                text: host.expiresText.replace(/([0-9]+)/, "<font face=\"monospace\">$1</font>")
                textFormat: Text.StyledText
                Accessible.name: host.expiresText
                color: ink
            }
            Item { Layout.fillWidth: true }
            PushButton { text: "Cancel"; onClicked: host.cancelInvite() }
        }
    }

    ColumnLayout {
        objectName: "statusPanel"
        visible: host.situation === "status"
        Layout.fillWidth: true
        spacing: 8
        Item {
            Layout.preferredWidth: 244
            Layout.preferredHeight: 186
            Devices {
                anchors.centerIn: parent
                width: 300 * 0.84
                height: 218 * 0.84
                Accessible.ignored: true
            }
        }
        WrappedText {
            text: host.statusHeadline
            font.pixelSize: 24
            font.bold: true
            color: ink
        }
        WrappedText {
            text: host.statusDetail
            color: "#6b7080"
        }
        RowLayout {
            visible: host.statusActions === "disconnect"
            IntercomStop {}
            PushButton { text: "Disconnect"; onClicked: host.disconnect() }
        }
        PushButton {
            visible: host.statusActions === "pairAnother"
            text: "Pair another device"
            Accessible.name: text
            onClicked: host.pairAnother()
        }
    }
}

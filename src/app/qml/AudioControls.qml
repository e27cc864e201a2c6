import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Computer audio, the intercom and the virtual input that carries the device's microphone.
ColumnLayout {
    id: audio
    objectName: "audioControls"
    spacing: 8

    Toggle {
        text: "Share computer audio"
        value: host.audioAllowed
        onAsked: (on) => host.audioAllowed = on
    }

    Label {
        visible: host.intercomArea === "idle"
        text: host.intercomIdleCaption
        font.pixelSize: 11
        color: "#6b7080"
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: host.intercomArea === "waiting"
        Layout.fillWidth: true
        spacing: 6
        Label {
            text: host.intercomWaitingText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: ink
        }
        PushButton {
            text: "Play on computer speakers"
            Accessible.name: text
            enabled: host.directionButtonsEnabled
            onClicked: host.approveIntercom(true)
        }
        PushButton {
            text: "Send computer microphone"
            Accessible.name: text
            enabled: host.directionButtonsEnabled
            onClicked: host.approveIntercom(false)
        }
    }

    ColumnLayout {
        visible: host.intercomArea === "running"
        spacing: 6
        RowLayout {
            Symbol { name: host.intercomLiveIcon; size: 16 }
            Label { text: host.intercomLiveText; color: "#e8590c" }
        }
        PushButton {
            text: "Stop intercom"
            Accessible.name: text
            onClicked: host.stopIntercom()
        }
    }

    Label {
        visible: host.intercomIssue.length > 0
        text: host.intercomIssue
        font.pixelSize: 11
        color: "#6b7080"
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    PushButton {
        id: disclosure
        objectName: "phoneMicGroup"
        property bool expanded: false
        flat: true
        text: (expanded ? "▾ " : "▸ ") + "Use a phone mic in other computer apps"
        Accessible.name: "Use a phone mic in other computer apps"
        onClicked: expanded = !expanded
    }
    ColumnLayout {
        visible: disclosure.expanded
        Layout.fillWidth: true
        Layout.leftMargin: 12
        spacing: 6
        Label {
            text: "Nearby iPhone? Lock it and choose its microphone in your computer app or Settings → Sound → Input."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: ink
        }
        Label {
            text: "<a href=\"https://support.apple.com/HT204689\">Apple Continuity requirements</a>"
            textFormat: Text.StyledText
            linkColor: ember
            Accessible.role: Accessible.Link
            Accessible.name: "Apple Continuity requirements"
            onLinkActivated: (link) => Qt.openUrlExternally(link)
            Accessible.onPressAction: Qt.openUrlExternally("https://support.apple.com/HT204689")
        }
        Label {
            text: "For remote input, select an installed BlackHole device here and in the destination app. Then start forwarding in Voice."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: ink
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Virtual input"; color: ink }
            Item { Layout.fillWidth: true }
            ComboBox {
                objectName: "virtualInput"
                Layout.preferredWidth: 170
                model: host.inputChoices
                textRole: "label"
                currentIndex: host.inputIndex
                enabled: host.inputPickerEnabled
                Accessible.name: "Virtual input"
                onActivated: (index) => host.chooseInput(index)
            }
        }
        PushButton {
            text: "Refresh audio devices"
            Accessible.name: text
            onClicked: host.refreshAudioDevices()
        }
    }
}

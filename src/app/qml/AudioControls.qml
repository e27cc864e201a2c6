import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Computer audio, the intercom and the virtual input that carries the device's microphone.
// A column, not a layout: its texts wrap to its width at once and it moves what follows them
// whenever they wrap to more lines (a layout missed that and drew the next text over them).
Column {
    id: audio
    objectName: "audioControls"
    spacing: 8

    Toggle {
        width: audio.width
        text: "Share computer audio"
        value: host.audioAllowed
        onAsked: (on) => host.audioAllowed = on
    }

    WrappedText {
        width: audio.width
        visible: host.intercomArea === "idle"
        text: host.intercomIdleCaption
        font.pixelSize: 11
        color: "#6b7080"
    }

    Column {
        visible: host.intercomArea === "waiting"
        width: audio.width
        spacing: 6
        WrappedText {
            width: parent.width
            text: host.intercomWaitingText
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

    Column {
        visible: host.intercomArea === "running"
        width: audio.width
        spacing: 6
        Row {
            spacing: 6
            Symbol { name: host.intercomLiveIcon; size: 16 }
            Label { text: host.intercomLiveText; color: "#e8590c" }
        }
        PushButton {
            text: "Stop intercom"
            Accessible.name: text
            onClicked: host.stopIntercom()
        }
    }

    WrappedText {
        width: audio.width
        visible: host.intercomIssue.length > 0
        text: host.intercomIssue
        font.pixelSize: 11
        color: "#6b7080"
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
    Column {
        visible: disclosure.expanded
        width: audio.width
        leftPadding: 12
        spacing: 6
        WrappedText {
            width: parent.width - parent.leftPadding
            text: "Nearby iPhone? Lock it and choose its microphone in your computer app or Settings → Sound → Input."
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
        WrappedText {
            width: parent.width - parent.leftPadding
            text: "For remote input, select an installed BlackHole device here and in the destination app. Then start forwarding in Voice."
            color: ink
        }
        RowLayout {
            width: parent.width - parent.leftPadding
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

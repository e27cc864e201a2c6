import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The right column: "This computer", "Remote access", "Paired devices", then the red message.
ScrollView {
    id: form
    objectName: "settingsForm"
    clip: true
    contentWidth: availableWidth
    background: Rectangle { color: "#f2f1ee" }

    ColumnLayout {
        width: form.availableWidth
        spacing: 14

        Item { Layout.preferredHeight: 6 }

        Section {
            title: "This computer"
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Toggle {
                objectName: "loginToggle"
                text: "Open Tidewell at login"
                value: host.loginOn
                onAsked: (on) => host.setLogin(on)
            }
            PushButton {
                visible: host.showsReviewLoginItems
                text: "Review Login Items"
                Accessible.name: text
                onClicked: host.reviewLoginItems()
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Display"; color: ink }
                Item { Layout.fillWidth: true }
                ComboBox {
                    objectName: "displayPicker"
                    Layout.preferredWidth: 200
                    model: host.screens
                    textRole: "name"
                    currentIndex: host.displayIndex
                    Accessible.name: "Display"
                    onActivated: (index) => host.chooseDisplay(index)
                }
            }
            PushButton {
                visible: host.showsDeskPad
                text: host.deskPadLabel
                Accessible.name: text
                onClicked: host.extraDisplay()
            }
            Toggle {
                text: "Allow switching to other displays"
                value: host.sharingAll
                onAsked: (on) => host.sharingAll = on
            }
            Toggle {
                text: "Keep computer awake while sharing"
                value: host.awake
                onAsked: (on) => host.awake = on
            }
            PermissionRow {
                objectName: "screenPermission"
                model: host.screenRow
                onPressed: host.pressPermission(0)
            }
            PermissionRow {
                objectName: "inputPermission"
                model: host.inputRow
                onPressed: host.pressPermission(1)
            }
            WrappedText {
                objectName: "screenCaption"
                visible: host.showsScreenCaption
                text: host.screenCaption
                font.pixelSize: 11
                color: "#6b7080"
            }
            WrappedText {
                objectName: "ownWindowsNotice"
                visible: host.showsOwnWindowsNotice
                text: host.ownWindowsNotice
                font.pixelSize: 11
                color: ink
            }
        }

        Section {
            title: "Remote access"
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Toggle {
                objectName: "keyboardToggle"
                text: "Keyboard and pointer"
                value: host.allowed
                enabled: host.inputToggleEnabled
                onAsked: (on) => host.allowed = on
            }
            Toggle {
                text: "Share clipboard text on request"
                value: host.clipboard
                onAsked: (on) => host.clipboard = on
            }
            Toggle {
                text: "Receive files in Downloads/Tidewell"
                value: host.files
                onAsked: (on) => host.files = on
            }
            AudioControls { Layout.fillWidth: true }
        }

        Section {
            title: "Paired devices"
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Label {
                visible: host.showsNoSavedDevices
                text: "No saved devices"
                color: "#6b7080"
            }
            Repeater {
                model: host.peers
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Symbol { name: "iphone"; size: 16 }
                    Label { text: modelData.name; color: ink }
                    Item { Layout.fillWidth: true }
                    PushButton {
                        text: "Revoke"
                        Accessible.name: "Revoke " + modelData.name
                        palette.buttonText: systemRed
                        onClicked: host.revoke(modelData.id)
                    }
                }
            }
        }

        WrappedText {
            objectName: "messageLine"
            visible: host.message.length > 0
            text: host.message
            color: systemRed
            Layout.leftMargin: 20
            Layout.rightMargin: 20
        }

        Item { Layout.preferredHeight: 10 }
    }
}

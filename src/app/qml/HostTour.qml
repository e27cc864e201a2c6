import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell.Art

// The walkthrough, as a sheet over the main window.
Popup {
    id: sheet
    objectName: "hostTour"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 28
    onClosed: tour.dismiss()

    // Follows the walkthrough's own open state; Escape closes it too.
    Connections {
        target: tour
        function onChanged() {
            if (tour.open && !sheet.visible) sheet.open()
            else if (!tour.open && sheet.visible) sheet.close()
        }
    }
    Component.onCompleted: if (tour.open) open()
    background: Rectangle { color: paper; radius: 12 }
    Overlay.modal: Rectangle { color: "#40151a29" }

    property int page: tour.page
    // A page change fades in (ease-in-out, 0.22 s), or at once under Reduce Motion.
    onPageChanged: if (!shell.reduceMotion) pageFade.restart()

    contentItem: RowLayout {
        spacing: 25

        ColumnLayout {
            Layout.preferredWidth: 248
            Layout.alignment: Qt.AlignVCenter
            spacing: 16
            TourScene {
                objectName: "tourScene"
                Layout.preferredWidth: 248
                Layout.preferredHeight: 240
                step: tour.step
                reduced: shell.reduceMotion
                active: sheet.visible && Window.active
                Accessible.ignored: true
            }
            RowLayout {
                visible: tour.showsSummary
                Layout.alignment: Qt.AlignHCenter
                Symbol { name: tour.anyReady ? "checkmark-circle-fill" : "circle-dashed"; size: 15 }
                Label {
                    objectName: "summary"
                    text: tour.summary
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: tour.anyReady ? ink : "#6b7080"
                }
            }
            Label {
                visible: tour.showsNote
                text: "Allow just what you need. Change access later on the dashboard."
                color: "#6b7080"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.preferredWidth: 224
                Layout.alignment: Qt.AlignHCenter
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 338
            Layout.preferredHeight: tour.rightHeight
            Layout.minimumHeight: tour.rightHeight
            Layout.maximumHeight: tour.rightHeight
            Layout.alignment: Qt.AlignTop
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Label { objectName: "stepLine"; text: tour.stepLine; color: "#6b7080" }
                Item { Layout.fillWidth: true }
                PushButton {
                    flat: true
                    text: tour.dismissLabel
                    palette.buttonText: ink
                    Accessible.name: text
                    onClicked: tour.dismiss()
                }
            }

            Label {
                objectName: "tourTitle"
                text: tour.title
                font.pixelSize: 24
                font.bold: true
                color: ink
                Accessible.role: Accessible.Heading
            }

            // Only the current page takes room: hidden items have no size in a layout.
            ColumnLayout {
                id: pages
                objectName: "tourPages"
                Layout.fillWidth: true

                NumberAnimation {
                    id: pageFade
                    target: pages
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 220
                    easing.type: Easing.InOutQuad
                }

                ColumnLayout {
                    objectName: "welcomePage"
                    visible: sheet.page === 1
                    spacing: 12
                    TourText { text: "Use your iPhone or iPad to see and control this computer on the same Wi-Fi." }
                    TourText { text: "First, choose what to share. Then scan a code and confirm the connection on this computer." }
                    RowLayout {
                        Symbol { name: "lock-fill"; size: 14 }
                        Label {
                            text: "Sharing stays off until you start it."
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: ink
                        }
                    }
                }

                ColumnLayout {
                    objectName: "permissionsPage"
                    visible: sheet.page === 2
                    spacing: 12
                    TourText { text: "Open Settings → Privacy & Security. Turn on Tidewell Host for each permission you want. Checks update when you return." }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: card.implicitHeight + 28
                        radius: 16
                        color: "white"
                        ColumnLayout {
                            id: card
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 12
                            ColumnLayout {
                                spacing: 6
                                PermissionRow {
                                    objectName: "screenGrant"
                                    model: tour.screenGrant
                                    headline: true
                                    inkWhenMissing: true
                                    onPressed: tour.pressGrant(0)
                                }
                                Label { text: "See this computer’s display on your device."; color: "#6b7080" }
                            }
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#e3e1dc" }
                            ColumnLayout {
                                spacing: 6
                                PermissionRow {
                                    objectName: "inputGrant"
                                    model: tour.inputGrant
                                    headline: true
                                    inkWhenMissing: true
                                    onPressed: tour.pressGrant(1)
                                }
                                Label { text: "Let this computer accept clicks and typing."; color: "#6b7080" }
                            }
                            Toggle {
                                text: "Keyboard and pointer"
                                value: tour.allowed
                                enabled: tour.inputToggleEnabled
                                ToolTip.visible: hovered
                                ToolTip.text: "Enable remote input after granting Accessibility."
                                onAsked: (on) => tour.allowed = on
                            }
                        }
                    }
                    TourText {
                        objectName: "hint"
                        text: tour.hint
                        font.pixelSize: tour.hintStyle === "callout" ? 12 : 13
                        color: tour.hintStyle === "secondary" ? "#6b7080" : ink
                    }
                }

                ColumnLayout {
                    objectName: "pairingPage"
                    visible: sheet.page === 3
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: "Display"; color: ink }
                        ComboBox {
                            Layout.fillWidth: true
                            model: host.screens
                            textRole: "name"
                            currentIndex: host.displayIndex
                            Accessible.name: "Display"
                            onActivated: (index) => tour.chooseDisplay(index)
                        }
                    }
                    ColumnLayout {
                        visible: tour.showsRouteField
                        Layout.fillWidth: true
                        spacing: 5
                        TextField {
                            Layout.fillWidth: true
                            placeholderText: "Computer hostname or VPN address"
                            text: tour.route
                            Accessible.name: "Computer hostname or VPN address"
                            onTextEdited: tour.route = text
                        }
                        TourText {
                            text: "Keep this name on Wi-Fi. On a private VPN, enter this computer’s VPN address."
                            font.pixelSize: 12
                            color: "#6b7080"
                        }
                    }
                    Repeater {
                        model: tour.pairingLines
                        TourText { required property string modelData; text: modelData }
                    }
                    TourText {
                        objectName: "issueLine"
                        visible: tour.issueLine.length > 0
                        text: tour.issueLine
                        color: systemRed
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.fillWidth: true
                PushButton {
                    visible: tour.showsBack
                    text: "Back"
                    implicitHeight: 36
                    Accessible.name: text
                    onClicked: tour.back()
                }
                Item { Layout.fillWidth: true }
                ProminentButton {
                    objectName: "tourPrimary"
                    text: tour.primaryTitle
                    tint: ink
                    enabled: tour.primaryEnabled
                    Accessible.name: text
                    onClicked: tour.advance()
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible && tour.primaryEnabled
        onActivated: tour.advance()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell.Art

// The main window's content: the situation on the left, every setting on the right.
RowLayout {
    id: dashboard
    spacing: 0

    Rectangle {
        objectName: "leftColumn"
        Layout.preferredWidth: 310
        Layout.fillHeight: true
        color: paper

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 28
            spacing: 18

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Image {
                    source: "qrc:/icons/TidewellMark.svg"
                    sourceSize.width: 76
                    sourceSize.height: 76
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    Accessible.ignored: true
                }
                Label {
                    text: "Tidewell"
                    font.pixelSize: 24
                    font.bold: true
                    color: ink
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 18
                    elide: Text.ElideNone
                    Layout.fillWidth: !host.showsReplay
                }
                Item { Layout.fillWidth: true; visible: host.showsReplay }
                ToolButton {
                    objectName: "replayButton"
                    visible: host.showsReplay
                    icon.source: "qrc:/icons/questionmark-circle.svg"
                    icon.width: 22
                    icon.height: 22
                    icon.color: "transparent"
                    ToolTip.visible: hovered
                    ToolTip.text: "Replay introduction"
                    Accessible.name: "Replay introduction"
                    Accessible.onPressAction: if (visible) clicked()
                    onClicked: host.replay()
                }
            }

            Item { Layout.fillHeight: true }
            SituationPanel { Layout.fillWidth: true }
            Item { Layout.fillHeight: true }

            ColumnLayout {
                visible: host.showsRouteBlock
                Layout.fillWidth: true
                spacing: 4
                TextField {
                    objectName: "routeField"
                    Layout.fillWidth: true
                    placeholderText: "Computer hostname or VPN address"
                    text: host.route
                    enabled: host.routeEnabled
                    Accessible.name: "Computer hostname or VPN address"
                    onTextEdited: host.route = text
                }
                Label {
                    text: "Address for new pairings"
                    font.pixelSize: 11
                    color: "#6b7080"
                }
            }

            ProminentButton {
                objectName: "primaryButton"
                Layout.fillWidth: true
                text: host.primaryLabel
                Accessible.name: text
                onClicked: host.primary()
            }
        }
    }

    SettingsForm {
        Layout.preferredWidth: 420
        Layout.fillHeight: true
    }
}

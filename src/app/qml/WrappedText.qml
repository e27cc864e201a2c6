import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A text that wraps to the width it is given, in a layout or a column.
Label {
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}

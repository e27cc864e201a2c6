import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Body text of the walkthrough: wraps, with a little extra line spacing.
WrappedText {
    lineHeightMode: Text.FixedHeight
    lineHeight: font.pixelSize + 6
    color: ink
}

import QtQuick
import QtQuick.Controls

// A button that assistive technology can press too: its Press action reaches the same handler
// as a click, and does nothing while the button is disabled or hidden.
Button {
    id: button
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled && button.visible) button.clicked()
}

/*
 * Reads and writes the desktop clipboard and counts its changes. Changes arrive through Qt's
 * dataChanged signal, except that putSecret() counts its own write and changed() then skips the
 * signal for it.
 */
#include "linux/common/session/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tidewell::common {
namespace {

// Under a plain QCoreApplication, or with no application, the cast gives null and callers do
// without a clipboard.
QClipboard* desktopClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

}  // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent) {
    if (QClipboard* clipboard = desktopClipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, &QtClipboard::changed);
    }
}

bool QtClipboard::putSecret(const std::string& text) {
    QClipboard* clipboard = desktopClipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    data->setData(secretHint, "secret");
    // Set before setMimeData(), which can raise dataChanged while it runs; changed() must already
    // know the data by then.
    written_ = data;
    ++changes_;  // counted here; the clipboard's own signal for this write is not counted again
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

void QtClipboard::clear() {
    if (QClipboard* clipboard = desktopClipboard()) clipboard->clear(QClipboard::Clipboard);
}

std::optional<std::string> QtClipboard::text() {
    QClipboard* clipboard = desktopClipboard();
    if (!clipboard) return std::nullopt;
    const QString text = clipboard->text();
    // A null string means no text, while an empty one is returned as text.
    if (text.isNull()) return std::nullopt;
    return text.toStdString();
}

void QtClipboard::changed() {
    QClipboard* clipboard = desktopClipboard();
    if (clipboard && written_ && clipboard->ownsClipboard() && clipboard->mimeData() == written_.data()) return;
    ++changes_;
}

}  // namespace tidewell::common

/*
 * Keeps the login setting purely in one desktop entry file: status() derives the answer from the
 * file each time, and setEnabled() writes it anew or deletes it. Nothing is cached, so edits made
 * by other programs count at the next status() call.
 */
#include "app/login_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tidewell::app {

LoginItem::LoginItem(QString program) : program_(std::move(program)) {}

QString LoginItem::entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/autostart/tidewell-host.desktop";
}

tidewell::LoginStatus LoginItem::status() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return tidewell::LoginStatus::notRegistered;
    // Desktop entries are key=value lines; only Hidden matters here.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // `mid(7)` skips the seven characters of "Hidden=", so "Hidden= true" matches too.
        if (line.startsWith("Hidden=") && line.mid(7).trimmed() == "true")
            return tidewell::LoginStatus::notRegistered;
    }
    return tidewell::LoginStatus::enabled;
}

namespace {
// Desktop entry Exec quoting: the path in double quotes with the reserved characters escaped,
// then the value's own escaping (backslashes doubled) and field codes (%) neutralised.
QString quotedExec(const QString& program) {
    QString quoted;
    for (QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // Backslashes are doubled only after quoting, so those added above are doubled as well:
    // /opt/a$b becomes "/opt/a\\$b", and /opt/5% becomes "/opt/5%%".
    return quoted.replace("\\", "\\\\").replace("%", "%%");
}
}  // namespace

std::optional<QString> LoginItem::setEnabled(bool on) {
    const QString path = entryPath();
    if (!on) {
        // An entry that is already absent counts as success.
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("Couldn’t remove the login item: ") + path;
        return std::nullopt;
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("Couldn’t create the autostart folder.");
    // QSaveFile writes to a temporary file, so a failure leaves the old entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return file.errorString();
    const QString entry = QStringLiteral(
        "[Desktop Entry]\nType=Application\nName=Tidewell Host\nExec=%1\nTerminal=false\n"
        "X-GNOME-Autostart-enabled=true\n").arg(quotedExec(program_));
    file.write(entry.toUtf8());
    // Also reports an earlier failed write, which is why write() is not checked.
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace tidewell::app

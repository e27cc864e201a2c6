/*
 * Asks the Linux desktop about reduced motion and opens its settings, running external programs
 * for both and answering false when none helps.
 */
#include "app/desktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tidewell::app {

bool reduceMotion() {
    const QByteArray gtk = qgetenv("GTK_ENABLE_ANIMATIONS");
    // A variable that is set decides alone, so a value of 1 gives false without asking gsettings.
    if (!gtk.isEmpty()) return gtk == "0" || gtk.toLower() == "false";
    const QString gsettings = QStandardPaths::findExecutable("gsettings");
    if (gsettings.isEmpty()) return false;
    QProcess query;
    query.start(gsettings, {"get", "org.gnome.desktop.interface", "enable-animations"});
    if (!query.waitForFinished(1000)) {
        // Ends the query before its QProcess is destroyed; the two waits together last about 1.2
        // seconds at most.
        query.kill();
        query.waitForFinished(200);
        return false;
    }
    return query.exitCode() == 0 && query.readAllStandardOutput().trimmed() == "false";
}

bool openSettings(tidewell::HostGrant grant) {
    for (const auto& command : tidewell::settingsCommands(grant)) {
        const QString program =
            QStandardPaths::findExecutable(QString::fromUtf8(command.front().data(), qsizetype(command.front().size())));
        if (program.isEmpty()) continue;
        QStringList arguments;
        for (std::size_t i = 1; i < command.size(); ++i)
            arguments << QString::fromUtf8(command[i].data(), qsizetype(command[i].size()));
        // True means the program started, not that it showed a page; a failed start moves on to
        // the next command.
        if (QProcess::startDetached(program, arguments)) return true;
    }
    return false;
}

}  // namespace tidewell::app

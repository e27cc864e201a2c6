#pragma once
// "Open Tidewell at login" as an XDG autostart entry in $XDG_CONFIG_HOME/autostart. The entry
// counts as enabled when it exists and is not marked Hidden. Linux asks nobody to approve an
// autostart entry, so the status is never requiresApproval here.
#include <QString>
#include <optional>

#include "core/ui/shell.h"

namespace tidewell::app {

class LoginItem {
public:
    // program: what the entry starts.
    explicit LoginItem(QString program);

    static QString entryPath();
    tidewell::LoginStatus status() const;
    // Writes or removes the entry; the error text when that failed.
    std::optional<QString> setEnabled(bool on);

private:
    QString program_;
};

}  // namespace tidewell::app

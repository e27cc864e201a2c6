#include "linux/common/session/xdg_url_opener.h"

#include <QProcess>
#include <QUrl>

namespace tidewell::common {

bool XdgUrlOpener::open(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "https" && address.scheme() != "http")) return false;
    return QProcess::startDetached(QString::fromStdString(program_), {address.toString(QUrl::FullyEncoded)});
}

}  // namespace tidewell::common

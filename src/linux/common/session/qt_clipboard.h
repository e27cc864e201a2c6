#pragma once
// The desktop clipboard through QClipboard. Qt keeps no change count, so this seam counts every
// change it sees, its own writes once each.
#include <QObject>
#include <QPointer>

#include "core/platform/clipboard.h"

class QMimeData;

namespace tidewell::common {

class QtClipboard : public QObject, public Clipboard {
public:
    // Works only in a QGuiApplication; elsewhere nothing can be put on the clipboard.
    explicit QtClipboard(QObject* parent = nullptr);

    std::int64_t changeCount() const override { return changes_; }
    bool putSecret(const std::string& text) override;
    void clear() override;
    std::optional<std::string> text() override;

    // The MIME entry that tells clipboard managers (Klipper, GPaste, KDE Connect) to keep no copy.
    static constexpr const char* secretHint = "x-kde-passwordManagerHint";

private:
    void changed();

    std::int64_t changes_ = 0;
    QPointer<QMimeData> written_;  // our last write, still owned by the clipboard
};

}  // namespace tidewell::common

#pragma once
// The desktop clipboard through the remote-desktop session: the selection mutter announces is
// counted and, when it holds text, read ahead so that text() answers at once; what the host
// puts there it serves itself when a client asks. A Wayland clipboard needs keyboard focus the
// host never has, which this way does not. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clipboard.h"
#include "core/platform/loop.h"
#include "linux/gnome/remote_session.h"

namespace tidewell::gnome {

class GnomeClipboard final : public Clipboard {
public:
    GnomeClipboard(RemoteSession& session, Loop& loop);
    ~GnomeClipboard() override;

    std::int64_t changeCount() const override { return changes_; }
    bool putSecret(const std::string& text) override;
    // Offers a selection without text, so that mutter's clipboard manager drops the copy it kept
    // of the host's last text too (an empty selection would leave that copy in place).
    void clear() override;
    std::optional<std::string> text() override;

    // Offers `text` for one paste (not marked secret). mutter's clipboard manager reads every
    // new selection first: `ready` runs once it has (or after a short wait), so that the paste
    // key goes out after it. awaitRead() then runs `taken` at the next read (the paste), or
    // after `patience` seconds. restore() puts back what was there before: text read ahead is
    // offered again (by the host now), anything else becomes the text-free selection.
    void offerForPaste(const std::string& text, std::function<void()> ready);
    void awaitRead(std::function<void()> taken, Loop::Seconds patience = 1.0);
    void restore();

    // What is offered for text, first the preferred.
    static const std::vector<std::string>& textTypes();
    // The entry that tells clipboard managers to keep no copy.
    static constexpr const char* secretHint = "x-kde-passwordManagerHint";

private:
    struct Offer {
        std::optional<std::string> text;  // none: the text-free selection
        bool secret = false;
    };
    void enable();
    void offer(Offer offer);
    void ownerChanged(GVariant* options);
    void transfer(const std::string& mimeType, std::uint32_t serial);
    void readAhead(const std::string& mimeType);

    RemoteSession& session_;
    Loop& loop_;
    std::int64_t changes_ = 0;
    std::optional<Offer> ours_;           // what the host offers while it owns the selection
    std::optional<std::string> theirs_;   // text read ahead from another owner
    std::uint64_t generation_ = 0;        // of the selection, so a late read of an old one is dropped
    int settingSelection_ = 0;            // offers sent that mutter has not answered yet
    void waitForRead(std::function<void()> then, Loop::Seconds patience);
    void read();

    std::function<void()> onRead_;
    std::unique_ptr<Timer> patience_;
    std::optional<Offer> beforePaste_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome

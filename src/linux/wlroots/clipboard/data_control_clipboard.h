#pragma once
// The seat's clipboard through data control: no keyboard focus needed, on the main-loop
// connection. Every new selection, by anyone, counts as a change. Its text is read as soon as
// it is offered, through a pipe the main loop drains (capped), so text() has it at hand;
// text() only waits, briefly, for a read still under way. Text the host puts carries the
// password-manager hint beside the plain text, so clipboard managers keep no copy.
#include <QObject>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clipboard.h"

struct zwlr_data_control_device_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace tidewell::wlroots {

class MainLoopConnection;
class PipeReader;
class PipeWriter;
struct InputGlobals;

class DataControlClipboard : public QObject, public Clipboard {
public:
    DataControlClipboard(MainLoopConnection& connection, const InputGlobals& globals);
    ~DataControlClipboard() override;

    // Whether the compositor offered data control for the seat.
    bool available() const { return device_ != nullptr; }

    std::int64_t changeCount() const override { return changes_; }
    bool putSecret(const std::string& text) override;
    void clear() override;
    std::optional<std::string> text() override;

    static constexpr const char* secretHint = "x-kde-passwordManagerHint";
    // More is never needed: the device takes a few thousand characters.
    static constexpr std::size_t readCap = 256 * 1024;
    static constexpr int readWait = 500;  // milliseconds text() waits for a read under way

    // Event handlers (called from the protocol listeners).
    void offered(zwlr_data_control_offer_v1* offer);
    void described(zwlr_data_control_offer_v1* offer, const char* mime);
    void selected(zwlr_data_control_offer_v1* offer);
    void primarySelected(zwlr_data_control_offer_v1* offer);
    void finished();
    void asked(zwlr_data_control_source_v1* source, const char* mime, int fd);
    void cancelled(zwlr_data_control_source_v1* source);

private:
    void setSelection(zwlr_data_control_source_v1* source, std::optional<std::string> text);
    void forget(zwlr_data_control_offer_v1* offer);
    void read(zwlr_data_control_offer_v1* offer);

    MainLoopConnection& connection_;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    zwlr_data_control_source_v1* source_ = nullptr;  // ours, while it holds the selection
    std::string sourceText_;
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers_;
    zwlr_data_control_offer_v1* selection_ = nullptr;
    std::optional<std::string> text_;
    std::unique_ptr<PipeReader> reading_;
    std::list<std::unique_ptr<PipeWriter>> writing_;
    std::int64_t changes_ = 0;
    // Our selections whose own selection event has not come back yet, oldest first.
    std::deque<std::shared_ptr<bool>> echoes_;
};

}  // namespace tidewell::wlroots

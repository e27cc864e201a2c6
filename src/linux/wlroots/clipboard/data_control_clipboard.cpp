/*
 * Keeps a cached copy of the seat's clipboard text and serves the host's own text to other
 * clients. An incoming offer is registered, collects its MIME types, and becomes the selection,
 * which starts a pipe read that fills the cache. In the other direction a source is announced with
 * its types, and each paste request is answered through its own pipe writer. A queue of expected
 * echoes links the two directions, so that the host's own selection is neither counted twice nor
 * read back through a pipe.
 */
#include "linux/wlroots/clipboard/data_control_clipboard.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "linux/wlroots/clipboard/pipe_transfer.h"
#include "linux/wlroots/input/input_globals.h"
#include "linux/wlroots/input/main_loop_connection.h"
#include "wlr-data-control-unstable-v1-client.h"

namespace tidewell::wlroots {
namespace {

// Text types in the order they are preferred when reading; all of them are offered when writing.
constexpr std::array<const char*, 5> textTypes = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                                                  "STRING"};

DataControlClipboard& self(void* data) { return *static_cast<DataControlClipboard*>(data); }

void offerMime(void* data, zwlr_data_control_offer_v1* offer, const char* mime) { self(data).described(offer, mime); }
const zwlr_data_control_offer_v1_listener offerListener{offerMime};

void deviceOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    // The listener has to be in place before the offer's MIME events are dispatched, or its types
    // would be lost.
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, data);
    self(data).offered(offer);
}
void deviceSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    self(data).selected(offer);
}
void deviceFinished(void* data, zwlr_data_control_device_v1*) { self(data).finished(); }
void devicePrimary(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    self(data).primarySelected(offer);
}
const zwlr_data_control_device_v1_listener deviceListener{deviceOffer, deviceSelection, deviceFinished,
                                                          devicePrimary};

void sourceSend(void* data, zwlr_data_control_source_v1* source, const char* mime, int fd) {
    self(data).asked(source, mime, fd);
}
void sourceCancelled(void* data, zwlr_data_control_source_v1* source) { self(data).cancelled(source); }
const zwlr_data_control_source_v1_listener sourceListener{sourceSend, sourceCancelled};

// Cuts `text` at a character boundary when a capped read may have split the last character.
std::string wholeCharacters(std::string text) {
    std::size_t end = text.size();
    std::size_t back = 0;
    while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
    // Stepping back over continuation bytes finds the last lead byte, whose value tells the full
    // length. A text ending in E2 82 gives back = 1 and length 3, more than the 2 bytes present,
    // so both go; with E2 82 AC all three are there and stay.
    if (back < end) {
        const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > back + 1) text.resize(end - 1 - back);
    }
    return text;
}

}  // namespace

DataControlClipboard::DataControlClipboard(MainLoopConnection& connection, const InputGlobals& globals)
    : connection_(connection) {
    // Leaving here keeps device_ null, which makes available() false and turns the public calls
    // into early returns.
    if (!globals.dataControl || !globals.seat) return;
    manager_ = globals.dataControl;
    device_ = zwlr_data_control_manager_v1_get_data_device(globals.dataControl, globals.seat);
    zwlr_data_control_device_v1_add_listener(device_, &deviceListener, this);
    // The current selection arrives at once: read it before anyone asks.
    connection_.roundtrip();
}

DataControlClipboard::~DataControlClipboard() {
    // Readers and writers go first because their callbacks use this object. The current selection
    // needs no separate destroy, as it is still listed in offers_.
    reading_.reset();
    writing_.clear();
    for (auto& [offer, mimes] : offers_) zwlr_data_control_offer_v1_destroy(offer);
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    if (device_) zwlr_data_control_device_v1_destroy(device_);
    connection_.flush();
}

void DataControlClipboard::offered(zwlr_data_control_offer_v1* offer) { offers_[offer]; }

void DataControlClipboard::described(zwlr_data_control_offer_v1* offer, const char* mime) {
    offers_[offer].emplace_back(mime);
}

// Null is normal here: it stands for no earlier selection, or an empty one.
void DataControlClipboard::forget(zwlr_data_control_offer_v1* offer) {
    if (!offer) return;
    offers_.erase(offer);
    zwlr_data_control_offer_v1_destroy(offer);
}

void DataControlClipboard::selected(zwlr_data_control_offer_v1* offer) {
    // The old read must end before its offer is destroyed, otherwise its late result could
    // overwrite the text of the new selection.
    reading_.reset();
    forget(std::exchange(selection_, offer));
    if (!echoes_.empty()) {
        // Our own selection coming back: counted when it was made, and its text is known.
        *echoes_.front() = true;
        echoes_.pop_front();
        return;
    }
    ++changes_;
    // Someone else holds the selection now, so our source is finished. If its cancelled event came
    // first, source_ is already null.
    if (source_) {
        zwlr_data_control_source_v1_destroy(source_);
        source_ = nullptr;
    }
    text_.reset();
    if (offer) read(offer);
}

void DataControlClipboard::read(zwlr_data_control_offer_v1* offer) {
    const auto& mimes = offers_[offer];
    const char* chosen = nullptr;
    // The order of textTypes decides, not that of the offer: with STRING listed before
    // UTF8_STRING, the latter is still chosen.
    for (const char* type : textTypes)
        if (!chosen && std::find(mimes.begin(), mimes.end(), type) != mimes.end()) chosen = type;
    int fds[2];
    // Without a text type or a pipe no read starts, and text_ stays empty as selected() left it.
    if (!chosen || pipe2(fds, O_CLOEXEC) != 0) return;
    zwlr_data_control_offer_v1_receive(offer, chosen, fds[1]);
    // Our write end must not stay open, or the reader would never see the end of the data.
    close(fds[1]);  // libwayland sends its own copy
    connection_.flush();
    reading_ = std::make_unique<PipeReader>(fds[0], readCap, [this](std::string text) {
        text_ = wholeCharacters(std::move(text));
    });
}

void DataControlClipboard::primarySelected(zwlr_data_control_offer_v1* offer) { forget(offer); }

void DataControlClipboard::finished() {
    if (device_) zwlr_data_control_device_v1_destroy(device_);
    device_ = nullptr;
}

void DataControlClipboard::asked(zwlr_data_control_source_v1* source, const char* mime, int fd) {
    // A request for a replaced source gets an empty answer: closing the descriptor ends the
    // transfer for the receiver.
    if (source != source_) {
        close(fd);
        return;
    }
    std::string data = std::strcmp(mime, secretHint) == 0 ? "secret" : sourceText_;
    // The list entry is made before the writer because the completion callback needs its iterator.
    // List iterators stay valid while other transfers are added or erased.
    writing_.push_back(nullptr);
    auto slot = std::prev(writing_.end());
    *slot = std::make_unique<PipeWriter>(fd, std::move(data), [this, slot] {
        // Not from inside the writer's own call.
        QMetaObject::invokeMethod(this, [this, slot] { writing_.erase(slot); }, Qt::QueuedConnection);
    });
}

void DataControlClipboard::cancelled(zwlr_data_control_source_v1* source) {
    // Clearing the pointer first keeps the destructor and the next setSelection() from destroying
    // this source again.
    if (source == source_) source_ = nullptr;
    zwlr_data_control_source_v1_destroy(source);
}

// Shared by putSecret() and clear(), where a null source empties the clipboard. The change is
// counted and the text cached right here, so text() can answer without asking the compositor for
// our own data.
void DataControlClipboard::setSelection(zwlr_data_control_source_v1* source, std::optional<std::string> text) {
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    source_ = source;
    zwlr_data_control_device_v1_set_selection(device_, source);
    ++changes_;
    reading_.reset();
    text_ = std::move(text);
    // A compositor that does not send our own selection back has handled the request by the
    // time this sync answers: stop waiting for that echo then.
    auto echoed = std::make_shared<bool>(false);
    // One flag per request keeps overlapping ones apart. After two quick puts the first echo marks
    // and removes the older flag; the sync callback of that put then finds it true and leaves the
    // newer one queued.
    echoes_.push_back(echoed);
    connection_.sync([this, echoed] {
        if (*echoed) return;
        echoes_.erase(std::remove(echoes_.begin(), echoes_.end(), echoed), echoes_.end());
    });
}

bool DataControlClipboard::putSecret(const std::string& text) {
    if (!device_ || !manager_) return false;
    auto* source = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    // All types have to be offered before the source becomes the selection; the protocol forbids
    // adding any later.
    for (const char* type : textTypes) zwlr_data_control_source_v1_offer(source, type);
    zwlr_data_control_source_v1_offer(source, secretHint);
    sourceText_ = text;
    setSelection(source, text);
    return true;
}

void DataControlClipboard::clear() {
    if (!device_) return;
    setSelection(nullptr, std::nullopt);
}

std::optional<std::string> DataControlClipboard::text() {
    if (!device_) return std::nullopt;
    // Events still in the socket would make this answer stale.
    connection_.roundtrip();
    // The roundtrip may itself have started this read through selected(), so the check has to come
    // after it.
    if (reading_ && !reading_->finished()) reading_->finishWithin(readWait);
    return text_;
}

}  // namespace tidewell::wlroots

#include "linux/gnome/gnome_clipboard.h"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdio>

namespace tidewell::gnome {
namespace {

// More than any text a device copies; a larger selection is cut here rather than read on.
constexpr gsize readLimit = 4u << 20;

GVariant* mimeOptions(const std::vector<std::string>& types) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
    for (const auto& type : types) g_variant_builder_add(&list, "s", type.c_str());
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "mime-types", g_variant_builder_end(&list));
    return g_variant_builder_end(&options);
}

bool isText(const std::string& type) {
    const auto& types = GnomeClipboard::textTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// mutter 43 sends the list wrapped in a one-member tuple; a bare list is read as well.
std::vector<std::string> mimeTypesOf(GVariant* options) {
    std::vector<std::string> types;
    GVariant* value = g_variant_lookup_value(options, "mime-types", nullptr);
    if (!value) return types;
    GVariant* list = value;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(as)"))) list = g_variant_get_child_value(value, 0);
    if (g_variant_is_of_type(list, G_VARIANT_TYPE_STRING_ARRAY)) {
        GVariantIter iter;
        g_variant_iter_init(&iter, list);
        const gchar* type = nullptr;
        while (g_variant_iter_next(&iter, "&s", &type)) types.emplace_back(type);
    }
    if (list != value) g_variant_unref(list);
    g_variant_unref(value);
    return types;
}

void writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads a selection's descriptor to its end without blocking the loop.
struct SelectionReader {
    GInputStream* stream;
    std::string data;
    std::function<void(std::optional<std::string>)> done;

    static void start(int fd, std::function<void(std::optional<std::string>)> done) {
        auto* reader = new SelectionReader{g_unix_input_stream_new(fd, TRUE), {}, std::move(done)};
        reader->next();
    }
    void next() { g_input_stream_read_bytes_async(stream, 65536, G_PRIORITY_DEFAULT, nullptr, chunk, this); }
    static void chunk(GObject*, GAsyncResult* result, gpointer data) {
        auto* reader = static_cast<SelectionReader*>(data);
        GError* error = nullptr;
        GBytes* bytes = g_input_stream_read_bytes_finish(reader->stream, result, &error);
        gsize size = 0;
        const auto* piece = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
        if (piece && size > 0 && reader->data.size() < readLimit) {
            reader->data.append(piece, std::min(size, readLimit - reader->data.size()));
            g_bytes_unref(bytes);
            reader->next();
            return;
        }
        if (bytes) g_bytes_unref(bytes);
        std::optional<std::string> text;
        if (!error) text = std::move(reader->data);
        g_clear_error(&error);
        reader->done(std::move(text));
        g_object_unref(reader->stream);
        delete reader;
    }
};

}  // namespace

const std::vector<std::string>& GnomeClipboard::textTypes() {
    static const std::vector<std::string> types{"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING",
                                                "TEXT"};
    return types;
}

GnomeClipboard::GnomeClipboard(RemoteSession& session, Loop& loop) : session_(session), loop_(loop) {
    session_.selectionOwnerChanged = [this](GVariant* options) { ownerChanged(options); };
    session_.selectionTransfer = [this](const std::string& type, std::uint32_t serial) { transfer(type, serial); };
    session_.began = [this] { enable(); };
    session_.ended = [this] {
        // The session's selection went with it; answers to its offers never come.
        settingSelection_ = 0;
        if (ours_) ++changes_;
        ours_.reset();
        theirs_.reset();
    };
    // The clipboard is read from the start, which starts the session.
    session_.whenStarted([](bool) {});
}

GnomeClipboard::~GnomeClipboard() {
    *alive_ = false;
    session_.selectionOwnerChanged = nullptr;
    session_.selectionTransfer = nullptr;
    session_.began = nullptr;
    session_.ended = nullptr;
}

void GnomeClipboard::enable() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    session_.send("EnableClipboard", g_variant_new("(a{sv})", &options));
}

bool GnomeClipboard::putSecret(const std::string& text) {
    offer(Offer{text, true});
    return true;
}

void GnomeClipboard::clear() { offer(Offer{std::nullopt, true}); }

std::optional<std::string> GnomeClipboard::text() {
    if (ours_) return ours_->text;
    return theirs_;
}

void GnomeClipboard::offer(Offer offer) {
    std::vector<std::string> types;
    if (offer.text) types = textTypes();
    // The text-free selection carries only the mark, so that it offers nothing to keep.
    if (offer.secret || !offer.text) types.push_back(secretHint);
    ours_ = offer;
    theirs_.reset();
    ++generation_;
    ++changes_;
    session_.whenStarted([this, types, alive = std::weak_ptr<bool>(alive_)](bool ok) mutable {
        if (!ok || !alive.lock()) return;
        ++settingSelection_;
        session_.send("SetSelection", g_variant_new("(@a{sv})", mimeOptions(types)),
                      [this, alive](const BusReply& reply) {
            if (!alive.lock()) return;
            --settingSelection_;
            if (!reply) std::fprintf(stderr, "GNOME clipboard: the selection was refused: %s\n", reply.error.c_str());
        });
    });
}

void GnomeClipboard::ownerChanged(GVariant* options) {
    gboolean ours = FALSE;
    g_variant_lookup(options, "session-is-owner", "b", &ours);
    // The host's own offer was counted when it was made. Another owner announced while that
    // offer is on its way was announced before it (mutter answers after it announces), so it is
    // already gone.
    if (ours || settingSelection_ > 0) return;
    ours_.reset();
    theirs_.reset();
    ++generation_;
    ++changes_;
    const auto offered = mimeTypesOf(options);
    for (const auto& preferred : textTypes()) {
        if (std::find(offered.begin(), offered.end(), preferred) != offered.end()) return readAhead(preferred);
    }
}

void GnomeClipboard::readAhead(const std::string& mimeType) {
    const std::uint64_t generation = generation_;
    std::weak_ptr<bool> alive = alive_;
    session_.send("SelectionRead", g_variant_new("(s)", mimeType.c_str()), [this, alive, generation](const BusReply& reply) {
        if (!alive.lock() || generation != generation_) return;
        if (!reply) {
            std::fprintf(stderr, "GNOME clipboard: the selection could not be read: %s\n", reply.error.c_str());
            return;
        }
        gint32 handle = -1;
        g_variant_get(reply.value, "(h)", &handle);
        const int fd = reply.takeFd(handle);
        if (fd < 0) return;
        SelectionReader::start(fd, [this, alive, generation](std::optional<std::string> text) {
            if (!alive.lock() || generation != generation_) return;
            theirs_ = std::move(text);
        });
    });
}

void GnomeClipboard::transfer(const std::string& mimeType, std::uint32_t serial) {
    std::optional<std::string> data;
    if (ours_ && ours_->text && isText(mimeType)) data = *ours_->text;
    if (ours_ && (ours_->secret || !ours_->text) && mimeType == secretHint) data = "secret";
    if (!data) {
        session_.send("SelectionWriteDone", g_variant_new("(ub)", serial, FALSE));
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    session_.send("SelectionWrite", g_variant_new("(u)", serial), [this, alive, serial, data](const BusReply& reply) {
        if (!alive.lock()) return;
        bool written = false;
        if (reply) {
            gint32 handle = -1;
            g_variant_get(reply.value, "(h)", &handle);
            const int fd = reply.takeFd(handle);
            if (fd >= 0) {
                writeAll(fd, *data);
                ::close(fd);
                written = true;
            }
        }
        session_.send("SelectionWriteDone", g_variant_new("(ub)", serial, written ? TRUE : FALSE));
        if (written) read();
    });
}

void GnomeClipboard::read() {
    if (!onRead_) return;
    patience_.reset();
    auto then = std::move(onRead_);
    onRead_ = nullptr;
    then();
}

void GnomeClipboard::waitForRead(std::function<void()> then, Loop::Seconds patience) {
    onRead_ = std::move(then);
    patience_ = loop_.after(patience, [this] { read(); });
}

void GnomeClipboard::offerForPaste(const std::string& text, std::function<void()> ready) {
    beforePaste_ = ours_ ? *ours_ : Offer{theirs_, false};
    offer(Offer{text, false});
    waitForRead(std::move(ready), 0.3);
}

void GnomeClipboard::awaitRead(std::function<void()> taken, Loop::Seconds patience) {
    waitForRead(std::move(taken), patience);
}

void GnomeClipboard::restore() {
    offer(beforePaste_.value_or(Offer{}));
    beforePaste_.reset();
}

}  // namespace tidewell::gnome

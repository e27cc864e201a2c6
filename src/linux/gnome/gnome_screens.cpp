#include "linux/gnome/gnome_screens.h"

#include <mutex>

namespace tidewell::gnome {

// What the streams' main-loop work reaches; cleared when the source goes.
struct GnomeScreens::Shared {
    Loop& loop;
    RemoteSession* session;
    NodeConsumer consumer;
};

namespace {

class GnomeScreenStream final : public ScreenStream, public std::enable_shared_from_this<GnomeScreenStream> {
public:
    GnomeScreenStream(TaskQueue& queue, StreamHandlers handlers) : queue_(queue), handlers_(std::move(handlers)) {}
    ~GnomeScreenStream() override { stop(); }

    void stop() override {
        std::unique_ptr<ScreenStream> consumer;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            consumer = std::move(consumer_);
        }
        if (consumer) consumer->stop();
    }

    // Main thread: the node is known; the consumer takes over the handlers.
    void attach(const NodeConsumer& start, std::uint32_t node, const StreamSettings& settings) {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        try {
            consumer_ = start(node, settings, queue_, handlers_);
        } catch (const ScreenError& e) {
            failLocked(e.what());
        }
    }

    void fail(const std::string& why) {
        std::lock_guard lock(mutex_);
        failLocked(why);
    }

private:
    void failLocked(const std::string& why) {
        if (stopped_) return;
        // Reported on the queue, as every handler runs; checked again there, since stop() may
        // have come in between.
        queue_.post([why, weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->mutex_);
            if (!self->stopped_ && self->handlers_.stopped) self->handlers_.stopped(why);
        });
    }

    TaskQueue& queue_;
    StreamHandlers handlers_;
    std::mutex mutex_;
    bool stopped_ = false;
    std::unique_ptr<ScreenStream> consumer_;
};

}  // namespace

GnomeScreens::GnomeScreens(Loop& loop, RemoteSession& session, std::shared_ptr<MutterDisplays> displays,
                           NodeConsumer consumer)
    : shared_(std::make_shared<Shared>(Shared{loop, &session, std::move(consumer)})), displays_(std::move(displays)) {}

GnomeScreens::~GnomeScreens() = default;

std::unique_ptr<ScreenStream> GnomeScreens::open(const StreamSettings& settings, TaskQueue& queue,
                                                 StreamHandlers handlers) {
    auto connector = displays_->connectorOf(settings.display);
    if (!connector) throw ScreenError("The display is no longer connected.");
    if (!shared_->consumer) throw ScreenError("Screen capture is not available on this desktop.");
    auto stream = std::make_shared<GnomeScreenStream>(queue, std::move(handlers));
    std::weak_ptr<GnomeScreenStream> weakStream = stream;
    std::weak_ptr<Shared> weakShared = shared_;
    shared_->loop.post([weakShared, weakStream, settings, connector = *connector] {
        auto shared = weakShared.lock();
        if (!shared) return;
        shared->session->monitorStream(connector, [weakShared, weakStream, settings](const CastStream* cast) {
            auto source = weakShared.lock();
            auto opened = weakStream.lock();
            if (!source || !opened) return;
            if (!cast) return opened->fail("The desktop did not share the screen.");
            opened->attach(source->consumer, cast->node, settings);
        });
    });
    // The stream is owned by the caller; the main-loop work holds it weakly.
    struct Owner final : ScreenStream {
        std::shared_ptr<GnomeScreenStream> stream;
        explicit Owner(std::shared_ptr<GnomeScreenStream> s) : stream(std::move(s)) {}
        ~Owner() override { stream->stop(); }
        void stop() override { stream->stop(); }
    };
    return std::make_unique<Owner>(std::move(stream));
}

}  // namespace tidewell::gnome

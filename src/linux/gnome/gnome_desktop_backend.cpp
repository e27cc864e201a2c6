#include "linux/gnome/gnome_desktop_backend.h"

#include "linux/gnome/gnome_desktop.h"

namespace tidewell::gnome {
namespace {

// Forwards to the backend's clipboard, which its input uses too (for pasting); the assembly
// drops it before the backend.
class ClipboardView final : public Clipboard {
public:
    explicit ClipboardView(GnomeClipboard& clipboard) : clipboard_(clipboard) {}
    std::int64_t changeCount() const override { return clipboard_.changeCount(); }
    bool putSecret(const std::string& text) override { return clipboard_.putSecret(text); }
    void clear() override { clipboard_.clear(); }
    std::optional<std::string> text() override { return clipboard_.text(); }

private:
    GnomeClipboard& clipboard_;
};

}  // namespace

std::unique_ptr<GnomeDesktopBackend> GnomeDesktopBackend::open(Loop& loop, NodeConsumer consumer) {
    auto bus = Bus::open();
    if (!bus) return nullptr;
    auto state = bus->callNow("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                              "org.gnome.Mutter.DisplayConfig", "GetCurrentState", nullptr);
    if (!state) return nullptr;
    const bool offered = bus->nameHasOwner("org.gnome.Mutter.RemoteDesktop");
    return std::unique_ptr<GnomeDesktopBackend>(new GnomeDesktopBackend(loop, std::move(bus), offered, std::move(consumer)));
}

GnomeDesktopBackend::GnomeDesktopBackend(Loop& loop, std::shared_ptr<Bus> bus, bool offered, NodeConsumer consumer)
    : bus_(std::move(bus)),
      displays_(std::make_shared<MutterDisplays>(bus_)),
      session_(std::make_unique<RemoteSession>(bus_, loop, [displays = displays_] {
          std::vector<std::string> connectors;
          for (const auto& info : displays->list())
              if (auto connector = displays->connectorOf(info.id)) connectors.push_back(*connector);
          return connectors;
      })),
      clipboard_(std::make_unique<GnomeClipboard>(*session_, loop)),
      events_(std::make_unique<GnomeEvents>(*session_, *displays_, *clipboard_)),
      screens_(std::make_shared<GnomeScreens>(loop, *session_, displays_, consumer)),
      power_(bus_),
      applications_(loop, nullptr),
      accessibility_(nullptr),
      permission_(offered, *session_) {
    // Keys and text follow the layout mutter types with; until it says, its own default.
    if (offered && consumer) {
        virtual_ = std::make_unique<GnomeVirtualDisplays>(loop, *session_, displays_, std::move(consumer));
        displays_->onChange([extra = virtual_.get()] { extra->displaysChanged(); });
    }
    keymap_ = KeymapWatch::open([events = events_.get()](Keymap keymap) { events->useKeymap(std::move(keymap)); });
}

GnomeDesktopBackend::~GnomeDesktopBackend() {
    displays_->onChange(nullptr);  // the displays may outlive the extra display that follows them
}

std::unique_ptr<DesktopBackend> openGnomeDesktop(Loop& loop, NodeConsumer consumer) {
    return GnomeDesktopBackend::open(loop, std::move(consumer));
}

std::unique_ptr<Clipboard> GnomeDesktopBackend::clipboard() { return std::make_unique<ClipboardView>(*clipboard_); }

}  // namespace tidewell::gnome

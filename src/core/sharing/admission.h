#pragma once
// Who gets one of the few places for connections that have not said what they want yet. The
// cap keeps the host's work bounded; sharing it fairly between remote addresses keeps one busy
// or hostile address from holding every place while the paired device is turned away.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/protocol/uuid.h"

namespace tidewell {

class Admission {
public:
    struct Verdict {
        bool admit = false;
        // A place to free first: the oldest link of an address that holds its full share.
        std::optional<Uuid> evict;
    };

    Admission(std::size_t places, std::size_t perAddress) : places_(places), perAddress_(perAddress) {}

    // What to do with a new connection from this address. Changes nothing.
    Verdict consider(const std::string& address) const;
    void add(const Uuid& key, const std::string& address);
    void remove(const Uuid& key);
    std::size_t size() const { return held_.size(); }

private:
    struct Place {
        std::string address;
        std::uint64_t order;
    };
    std::size_t heldBy(const std::string& address) const;

    std::size_t places_;
    std::size_t perAddress_;
    std::map<Uuid, Place> held_;
    std::uint64_t next_ = 0;
};

}  // namespace tidewell

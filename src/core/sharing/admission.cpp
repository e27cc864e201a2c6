#include "core/sharing/admission.h"

namespace tidewell {

std::size_t Admission::heldBy(const std::string& address) const {
    std::size_t count = 0;
    for (const auto& [key, place] : held_) count += place.address == address;
    return count;
}

Admission::Verdict Admission::consider(const std::string& address) const {
    if (heldBy(address) >= perAddress_) return {};
    if (held_.size() < places_) return {true, std::nullopt};
    const std::pair<const Uuid, Place>* oldest = nullptr;
    for (const auto& entry : held_) {
        if (oldest && entry.second.order >= oldest->second.order) continue;
        if (heldBy(entry.second.address) >= perAddress_) oldest = &entry;
    }
    if (!oldest) return {};
    return {true, oldest->first};
}

void Admission::add(const Uuid& key, const std::string& address) { held_[key] = {address, next_++}; }

void Admission::remove(const Uuid& key) { held_.erase(key); }

}  // namespace tidewell

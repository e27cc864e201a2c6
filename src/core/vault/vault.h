#pragma once
// The list of paired devices, keys and pins included, as one secret item: read whole, written
// whole, never partly.
#include <string_view>
#include <vector>

#include "core/platform/secret_store.h"
#include "core/protocol/records.h"

namespace tidewell {

struct Vault {
    static constexpr std::string_view service = "org.tidewell.host.v2";
    static constexpr std::string_view account = "peers";

    // The stored list; empty when there is no item. Throws SecretStoreError (status success
    // when the store answered without data), CodingError for data that is not a JSON array of
    // Endpoint objects, PacketFailure when any record is invalid. Never a partial list.
    static std::vector<Endpoint> read(SecretStore& store);
    // Replaces the stored list (adds the item the first time). Throws CodingError or
    // SecretStoreError; a failed write leaves the item as it was.
    static void write(SecretStore& store, const std::vector<Endpoint>& list);
};

}  // namespace tidewell

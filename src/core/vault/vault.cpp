/*
 * Loads and saves the device list as JSON text in a single item of the secret store, turning store
 * statuses into exceptions.
 */
#include "core/vault/vault.h"

#include "core/protocol/json_records.h"
#include "core/protocol/packet.h"

namespace tidewell {

std::vector<Endpoint> Vault::read(SecretStore& store) {
    const SecretStore::Copy stored = store.copy(service, account);
    // Only a missing item means an empty list; other failures throw, so a caller cannot mistake an
    // unreadable store for having no devices.
    if (stored.status == SecretStatus::notFound) return {};
    if (stored.status != SecretStatus::success) throw SecretStoreError(stored.status);
    if (!stored.data) throw SecretStoreError(SecretStatus::success);
    auto list = fromJson<std::vector<Endpoint>>(asText(*stored.data));
    for (const Endpoint& record : list) {
        if (!record.valid()) throw PacketFailure();
    }
    return list;
}

void Vault::write(SecretStore& store, const std::vector<Endpoint>& list) {
    const std::string json = toJson(list);
    const Bytes data(json.begin(), json.end());
    SecretStatus status = store.update(service, account, data);
    // The add's status replaces notFound, so the one check below covers both paths.
    if (status == SecretStatus::notFound) status = store.add(service, account, data);
    if (status != SecretStatus::success) throw SecretStoreError(status);
}

}  // namespace tidewell

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::test {

/// The loopback community service of tests/support/community, one per test, on free ports with a certificate
/// authority of its own. Its state and request logs go to the test's scratch folder, or below $BT6_KEEP_SERVICE
/// when that is set, where they stay.
class LoopbackService {
public:
    LoopbackService();
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    /// "https://127.0.0.1:<port>/" and the like, each ending in "/".
    const std::string& api() const noexcept { return apiOrigin; }
    const std::string& objects() const noexcept { return objectsOrigin; }
    const std::string& delivery() const noexcept { return deliveryOrigin; }
    const std::string& untrusted() const noexcept { return untrustedOrigin; }
    /// The PEM file of the authority that signed every origin but the untrusted one.
    const std::string& trustFile() const noexcept { return caFile; }
    const std::string& stateFolder() const noexcept { return folder; }

    /// Replaces the faults the service plays, as the JSON object that service.py describes.
    void setFaults(const std::string& json) const;

    /// Puts a set on the service: its file under community/live/<id>/v<version>/<file> and a catalog row with the
    /// given JSON members besides "id", "version" and "file".
    void publish(const std::string& id, int version, const std::string& file, const std::vector<std::uint8_t>& bytes,
        const std::string& members = {});

    /// Puts a collection of published sets on the service.
    void publishCollection(const std::string& id, const std::string& folder, const std::vector<std::string>& qubIds);

    /// Replaces what the store API serves: the JSON object that store.py describes. Library files go in with
    /// `putObject("store/<id>/<name>")`, clips with `putObject("store-preview/<id>/<file>")`.
    void setStore(const std::string& json) const;

    /// Writes a file into the object store under its object path.
    void putObject(const std::string& objectPath, const std::vector<std::uint8_t>& bytes) const;

    /// Each request one origin ("api", "objects", "delivery", "untrusted") saw, as its JSON line.
    std::vector<std::string> requests(const std::string& origin) const;

    /// The whole log of an origin as one text, to search.
    std::string logText(const std::string& origin) const;

    /// The sign-in of the service's one account.
    static constexpr const char* email = "tester@example.com";
    static constexpr const char* password = "correct horse";

private:
    void writeCatalog() const;

    int pid = -1;
    std::string folder, apiOrigin, objectsOrigin, deliveryOrigin, untrustedOrigin, caFile;
    std::vector<std::string> catalogRows;
    std::vector<std::string> collectionRows;
};

} // namespace bt6::test

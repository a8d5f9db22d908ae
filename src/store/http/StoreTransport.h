#pragma once

#include "store/http/HttpResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bt6::core::store {

/// Where the transport sends relative addresses and whom it trusts.
struct TransportSettings {
    /// The store's base address, "https://host[:port]/" with an optional path that ends in "/"; empty: offline.
    std::string baseAddress;
    /// A PEM file of the certificates to trust in place of the system's; empty: the system's.
    std::string trustFile;
    /// How long connecting may take, and how long a transfer may go on without a byte moving.
    long connectTimeoutMs = 15000;
    long stallSeconds = 30;
};

/// HTTPS only, with the peer's certificate and host name always checked. Redirects are answers, never followed.
/// A transfer gives up when connecting takes 15 s or no byte moves for 30 s (the settings' times), and ends within 100 ms of its cancel
/// flag or of `shutdown`. Requests carry no cookies and nothing of them reaches the log. Any thread but the audio
/// thread; transfers may run at the same time on different threads.
class StoreTransport {
public:
    struct PutRequest {
        std::string address;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string filePath;
        std::uint64_t bytes = 0;
    };

    using HeaderCheck = std::function<bool(const HttpResponse&)>;
    using BodySink = std::function<bool(const char* data, std::size_t length)>;
    using PutProgress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

    static constexpr long cancelPollMs = 100;
    static constexpr std::size_t bodyBlockBytes = 16384;
    static constexpr std::size_t maxKeptBodyBytes = 16u << 20;

    explicit StoreTransport(TransportSettings settings);
    ~StoreTransport();
    StoreTransport(const StoreTransport&) = delete;
    StoreTransport& operator=(const StoreTransport&) = delete;

    /// A GET. An address that does not begin with "https://" is taken relative to the base address. Sends
    /// "Accept: application/json", "Accept-Encoding: identity" and, for a start above 0, "Range: bytes=<start>-".
    /// The check sees the status and headers first; false stops there and returns them without a body. A body of
    /// a 200 or 206 goes block by block to the sink when there is one (false from it: no answer); otherwise it is
    /// kept as text, up to 16 MiB (more: no answer). Canceled, unreachable or cut off: no answer.
    std::optional<HttpResponse> getStreaming(std::string_view address, std::uint64_t rangeStart,
        const std::atomic<bool>* cancel, const HeaderCheck& check = {}, const BodySink& sink = {});

    /// A POST of a JSON body to an address resolved as for `getStreaming`.
    std::optional<HttpResponse> postJson(std::string_view address, std::string_view body,
        const std::atomic<bool>* cancel);

    /// A PUT of the file's first `bytes` bytes, read as it goes, with the request's headers. Only full "https://"
    /// addresses are sent.
    std::optional<HttpResponse> putFile(const PutRequest& request, const PutProgress& progress,
        const std::atomic<bool>* cancel);

    /// Any thread. Ends every running transfer and refuses new ones.
    void shutdown() noexcept;

    /// The full address of a request: an "https://" address as it stands, else the base address and the relative
    /// one (without its leading "/"); empty for another scheme or when there is no usable base address.
    std::string resolve(std::string_view address) const;

    const TransportSettings& settings() const noexcept { return config; }

private:
    struct Transfer;
    std::optional<HttpResponse> run(Transfer& transfer, const std::atomic<bool>* cancel);

    TransportSettings config;
    std::atomic<bool> closing{false};
};

/// Whether the text is "https://", a host name or address, an optional port, and a path that ends in "/" and holds
/// no query, fragment, user part or white space: the only form of a prefix that bounds where requests may go.
bool isHttpsPrefix(std::string_view text);

} // namespace bt6::core::store

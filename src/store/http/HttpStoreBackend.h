#pragma once

#include "store/StoreStatus.h"
#include "store/http/HttpResponse.h"
#include "store/json/JsonValue.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace bt6::core::store {

class StoreAccount;
class StoreTransport;

/// JSON requests to the store's own address, with the signed-in account's fields. Holds no state of its own: any
/// thread but the audio thread, several at once.
class HttpStoreBackend {
public:
    enum class Method { Get, Post };

    static constexpr int attemptsWithoutAnswer = 3;

    HttpStoreBackend(StoreTransport& transport, StoreAccount& account) : transport(transport), account(account) {}

    /// One request to a path below the base address. No answer is tried three times in all, a server error twice.
    /// A 2xx body must be one JSON object, which lands in `answer`. `httpStatus` gets the status of the last
    /// answer, 0 when none came.
    StoreStatus request(Method method, std::string_view path, std::string_view body, json::Value& answer,
        const std::atomic<bool>* cancel, std::int32_t* httpStatus = nullptr);

    /// Unreachable for 408, 429 and 500 up, refused otherwise; the body's "message" when it has one, else
    /// "<word> failed (HTTP <status>)".
    static StoreStatus failureFromResponse(const HttpResponse& response, std::string_view word);

    /// The account's query fields for a GET, empty when signed out.
    std::string accountQuery() const;

    /// The whole POST body: the account's fields and then the members; empty when signed out.
    std::string accountBody(std::string_view members) const;

    bool isSignedIn() const;

private:
    StoreTransport& transport;
    StoreAccount& account;
};

} // namespace bt6::core::store

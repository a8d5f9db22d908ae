/*
 * Turns one store call into a StoreStatus and a parsed JSON object. The request goes out through
 * StoreTransport, is repeated when no answer or a server error comes back, and ends as canceled,
 * unreachable, refused, malformed or successful. The sign-in fields come from StoreAccount through
 * small forwarding methods; request does not add them itself, so the caller puts them into the
 * path or body beforehand.
 */
#include "store/http/HttpStoreBackend.h"

#include "store/account/StoreAccount.h"
#include "store/http/StoreTransport.h"
#include "store/json/JsonParser.h"

namespace bt6::core::store {
namespace {

constexpr std::size_t maxMessageBodyBytes = 8u << 20;

bool isCanceled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

} // namespace

StoreStatus HttpStoreBackend::failureFromResponse(const HttpResponse& response, std::string_view word)
{
    const int status = response.status;
    const auto code = status == 408 || status == 429 || status >= 500 ? StoreStatus::Code::Unreachable
                                                                        : StoreStatus::Code::Refused;
    // A body above 8 MiB is not parsed for its message; the generic text is used instead.
    if (response.body.size() <= maxMessageBodyBytes) {
        json::Value value;
        if (json::parseObjectDocument(response.body, value))
            if (const auto* message = value.find("message"); message != nullptr && message->isString()
                && !message->text.empty())
                return StoreStatus::make(code, message->text);
    }
    return StoreStatus::make(code, std::string(word) + " failed (HTTP " + std::to_string(status) + ")");
}

StoreStatus HttpStoreBackend::request(Method method, std::string_view path, std::string_view body,
    json::Value& answer, const std::atomic<bool>* cancel, std::int32_t* httpStatus)
{
    // Cleared first, so that an early return leaves neither an old object nor an old status
    // behind.
    answer = json::Value{};
    if (httpStatus != nullptr)
        *httpStatus = 0;
    if (isCanceled(cancel))
        return StoreStatus::make(StoreStatus::Code::Canceled);
    // The account's fields go to the store's own address alone.
    if (path.find("://") != path.npos)
        return StoreStatus::make(StoreStatus::Code::Refused, "request address is not the store's");

    std::optional<HttpResponse> response;
    bool retriedServerError = false;
    // Only missing answers count as attempts; the first server error earns one extra round. No
    // answer, no answer, 500, no answer makes four sends and ends as unreachable.
    for (int attempt = 0; attempt < attemptsWithoutAnswer;) {
        response = method == Method::Get ? transport.getStreaming(path, 0, cancel)
                                         : transport.postJson(path, body, cancel);
        // A canceled transfer also comes back without an answer, so the flag is read before that
        // could count as an attempt.
        if (isCanceled(cancel))
            return StoreStatus::make(StoreStatus::Code::Canceled);
        if (!response) {
            ++attempt;
            continue;
        }
        if (response->status >= 500 && !retriedServerError) {
            retriedServerError = true;
            continue;
        }
        break;
    }
    if (isCanceled(cancel))
        return StoreStatus::make(StoreStatus::Code::Canceled);
    if (!response)
        return StoreStatus::make(StoreStatus::Code::Unreachable);
    if (httpStatus != nullptr)
        *httpStatus = response->status;
    if (response->status < 200 || response->status > 299)
        return failureFromResponse(*response, "request");
    if (!json::parseObjectDocument(response->body, answer))
        return StoreStatus::make(StoreStatus::Code::Malformed, "answer was not a JSON object");
    return StoreStatus::success();
}

std::string HttpStoreBackend::accountQuery() const
{
    return account.queryFragment();
}

std::string HttpStoreBackend::accountBody(std::string_view members) const
{
    return account.bodyWith(members);
}

bool HttpStoreBackend::isSignedIn() const
{
    return account.isSignedIn();
}

} // namespace bt6::core::store

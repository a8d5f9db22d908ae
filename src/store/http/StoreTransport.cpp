/*
 * Carries out blocking HTTPS requests with libcurl, each on handles of its own. The public calls
 * check the address, fill a Transfer with headers and options for their method, and pass it to
 * run, which drives it to its end. Meanwhile libcurl calls back into the Transfer, which collects
 * the answer, hands blocks to a sink or reads the upload. An HTTP error status is still an answer;
 * a transfer that broke, stalled or was canceled gives none. Transfers share only the settings and
 * the closing flag, which stops running requests and turns away new ones.
 */
#include "store/http/StoreTransport.h"

#include "core/text/Capitals.h"
#include "platform/Files.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace bt6::core::store {
namespace {

constexpr std::string_view httpsScheme = "https://";

// The global set-up has to come before the first handle and must not run twice at once, however
// many transports are constructed on different threads.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCloser {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct MultiCloser {
    void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};
struct ListCloser {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

std::string_view trimmed(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool isHostByte(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Refuses spaces, control bytes and non-ASCII bytes, and also "?" and "#", after which an appended
// path would land in a query or fragment.
bool isPathByte(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    return c != '?' && c != '#' && c != '\\' && c != '@' && c != '"' && c != '<' && c != '>';
}

} // namespace

// Accepts a host, an optional port and a path that ends in a slash, so that a relative path can be
// appended without changing the host. After the scheme, "host:8443/v1/" passes; "host" and
// "host/v1" fail for want of the closing slash.
bool isHttpsPrefix(std::string_view text)
{
    if (!text.starts_with(httpsScheme))
        return false;
    text.remove_prefix(httpsScheme.size());
    const auto slash = text.find('/');
    if (slash == text.npos || slash == 0)
        return false;
    auto authority = text.substr(0, slash);
    const auto path = text.substr(slash);
    if (const auto colon = authority.find(':'); colon != authority.npos) {
        const auto port = authority.substr(colon + 1);
        // At most five digits keep the sum below at 99999 or less, so it cannot overflow before
        // the range test.
        if (port.empty() || port.size() > 5)
            return false;
        long number = 0;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + (c - '0');
        }
        if (number == 0 || number > 65535)
            return false;
        authority = authority.substr(0, colon);
    }
    // Tested after the port is cut off, since ":443/" leaves an empty host.
    if (authority.empty() || authority.front() == '.' || authority.front() == '-')
        return false;
    for (char c : authority)
        if (!isHostByte(c))
            return false;
    for (char c : path)
        if (!isPathByte(c))
            return false;
    // The path starts at the slash found above, so back() has a character to read. Dot segments
    // are refused because they would climb out of the base path.
    return path.back() == '/' && path.find("/../") == path.npos && path.find("/./") == path.npos;
}

// The state of one request. libcurl holds its address as callback data, so it has to stay in place
// until run returns. The check, sink, progress and upload pointers are borrowed from the public
// call that made it.
struct StoreTransport::Transfer {
    std::unique_ptr<CURL, EasyCloser> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, ListCloser> headerList;
    HttpResponse response;
    const HeaderCheck* check = nullptr;
    const BodySink* sink = nullptr;
    const PutProgress* progress = nullptr;
    std::FILE* upload = nullptr;
    std::uint64_t uploadLeft = 0;
    bool headersDone = false;
    // Tells a stop by the header check from a broken transfer; libcurl reports an error for both.
    bool stoppedByCheck = false;
    bool failed = false; // a sink refusal, a body too large or a short upload read

    void addHeader(const std::string& line)
    {
        // Appending returns the head of the list, usually the one passed in. Without the release,
        // reset would free the very list it is about to keep.
        headerList.reset(curl_slist_append(headerList.release(), line.c_str()));
    }

    // Called once for each header line, which is not null-terminated. Returning anything but the
    // line's length aborts the transfer.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& self = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        const std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            // A new status line: an interim answer (100 Continue) is forgotten.
            self.response = HttpResponse{};
            self.headersDone = false;
            const auto space = line.find(' ');
            if (space != line.npos) {
                const auto code = line.substr(space + 1, 3);
                int status = 0;
                // "HTTP/1.1 206 Partial Content" gives 206. A character that is not a digit drives
                // the value so far below zero that later digits cannot bring it back, and the
                // status becomes 0.
                for (char c : code)
                    status = c >= '0' && c <= '9' ? status * 10 + (c - '0') : -1000;
                self.response.status = status > 0 ? status : 0;
            }
            return length;
        }
        const auto content = trimmed(line);
        // The blank line closes a header block. An interim 1xx block does not trigger the check,
        // and headersDone keeps it from running twice for one answer.
        if (content.empty()) {
            if (self.response.status >= 200 && !self.headersDone) {
                self.headersDone = true;
                if (self.check != nullptr && *self.check && !(*self.check)(self.response)) {
                    self.stoppedByCheck = true;
                    return 0;
                }
            }
            return length;
        }
        const auto colon = content.find(':');
        if (colon == content.npos)
            return length;
        std::string name;
        // Header names are case-insensitive, so they are compared in lower case. When a header is
        // repeated, its last value stays.
        for (char c : content.substr(0, colon))
            name += asciiLower(c);
        const std::string value(trimmed(content.substr(colon + 1)));
        if (name == "location")
            self.response.location = value;
        else if (name == "content-range")
            self.response.contentRange = value;
        else if (name == "content-length")
            self.response.contentLength = value;
        else if (name == "content-encoding")
            self.response.contentEncoding = value;
        return length;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& self = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        if (self.stoppedByCheck)
            return 0;
        // Other statuses are kept in the body even when there is a sink, so an error text never
        // reaches the sink as file content.
        const bool toSink = self.sink != nullptr && *self.sink
            && (self.response.status == 200 || self.response.status == 206);
        if (toSink) {
            if (!(*self.sink)(data, length)) {
                self.failed = true;
                return 0;
            }
            return length;
        }
        // A body over the limit fails the whole request; a truncated one is never returned as an
        // answer.
        if (self.response.body.size() + length > maxKeptBodyBytes) {
            self.failed = true;
            return 0;
        }
        self.response.body.append(data, length);
        return length;
    }

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user)
    {
        auto& self = *static_cast<Transfer*>(user);
        // Never reads past the announced size, even if the file has grown. For 100000 bytes and a
        // 65536-byte buffer the reads are 65536 and 34464, and then 0 marks the end.
        const std::size_t wanted = std::min<std::uint64_t>(size * count, self.uploadLeft);
        if (wanted == 0)
            return 0;
        const std::size_t got = std::fread(buffer, 1, wanted, self.upload);
        // Bytes are still owed but the file gives none: aborting keeps a short upload from being
        // taken for a complete one.
        if (got == 0) {
            self.failed = true;
            return CURL_READFUNC_ABORT;
        }
        self.uploadLeft -= got;
        return got;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow)
    {
        auto& self = *static_cast<Transfer*>(user);
        if (self.progress != nullptr && *self.progress && uploadTotal > 0)
            (*self.progress)(static_cast<std::uint64_t>(uploadNow), static_cast<std::uint64_t>(uploadTotal));
        // Any other value could abort the transfer; cancellation is left to the loop in run.
        return 0;
    }
};

StoreTransport::StoreTransport(TransportSettings settings) : config(std::move(settings))
{
    initialiseCurlOnce();
}

StoreTransport::~StoreTransport()
{
    shutdown();
}

void StoreTransport::shutdown() noexcept
{
    // Only raises the flag and does not wait: a running transfer notices it on its next pass
    // through the loop in run.
    closing.store(true);
}

// Gives the full address, or an empty string that callers treat as a refusal. A full https address
// passes unchanged, and any other scheme is refused. With a base path of "/v1/", both "packs" and
// "/packs" become "/v1/packs".
std::string StoreTransport::resolve(std::string_view address) const
{
    if (address.starts_with(httpsScheme))
        return std::string(address);
    if (address.find("://") != address.npos || !isHttpsPrefix(config.baseAddress))
        return {};
    while (address.starts_with('/'))
        address.remove_prefix(1);
    return config.baseAddress + std::string(address);
}

// Expects the address, method and header list to be set already, and blocks until the transfer
// ends. An empty result covers cancellation, shutdown, a stall, a refusing sink and any transfer
// error.
std::optional<HttpResponse> StoreTransport::run(Transfer& transfer, const std::atomic<bool>* cancel)
{
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.trustFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, config.trustFile.c_str());
        // Without this, a default certificate folder built into libcurl could still add
        // authorities beside those in the trust file.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    // A redirect comes back as an ordinary answer with its location kept, so the caller decides
    // whether to go there.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which does not work reliably when several
    // threads make requests.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, config.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, config.stallSeconds);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(bodyBlockBytes));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // libcurl keeps this pointer without copying the list, so the Transfer has to own it until the
    // end.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList.get());

    // Driving the transfer step by step returns control to this loop, so cancellation and stalls
    // are noticed even while no callback runs.
    std::unique_ptr<CURLM, MultiCloser> multi(curl_multi_init());
    if (!multi)
        return std::nullopt;
    curl_multi_add_handle(multi.get(), easy);
    const auto stopped = [&] { return closing.load() || (cancel != nullptr && cancel->load()); };
    // A service that takes the request and then never answers sends no byte at all, which the library's own
    // low-speed check does not always count as a stall: the bytes that moved either way are watched here too.
    const auto bytesMoved = [easy] {
        curl_off_t down = 0, up = 0;
        long headers = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headers);
        return static_cast<std::int64_t>(down) + static_cast<std::int64_t>(up) + headers;
    };
    const auto stallLimit = std::chrono::seconds(config.stallSeconds);
    // The clock starts before the connection is made, so a slow connect counts as silence too.
    // With a limit of 30 seconds, a transfer whose last byte moved at second 10 is given up on the
    // first pass at or after second 40.
    auto lastMove = std::chrono::steady_clock::now();
    std::int64_t moved = 0;
    int running = 1;
    bool canceled = false, stalled = false;
    while (running > 0) {
        if (stopped()) {
            canceled = true;
            break;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (const auto count = bytesMoved(); count != moved) {
            moved = count;
            lastMove = now;
        } else if (running > 0 && now - lastMove >= stallLimit) {
            stalled = true;
            break;
        }
        // Wakes on network activity or after cancelPollMs, which bounds how long a cancel waits to
        // be seen without spinning.
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(cancelPollMs), nullptr);
    }
    // Stays in place when no completion message arrives, so a loop that broke off is not mistaken
    // for success.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    // Read before the handle is removed, because removal discards its pending message.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            code = message->data.result;
    curl_multi_remove_handle(multi.get(), easy);

    if (canceled || stalled || stopped() || transfer.failed)
        return std::nullopt;
    // Has to come before the code test: stopping in the header check makes libcurl report an
    // error, yet the caller wants the status and headers.
    if (transfer.stoppedByCheck)
        return std::move(transfer.response);
    if (code != CURLE_OK)
        return std::nullopt;
    return std::move(transfer.response);
}

std::optional<HttpResponse> StoreTransport::getStreaming(std::string_view address, std::uint64_t rangeStart,
    const std::atomic<bool>* cancel, const HeaderCheck& check, const BodySink& sink)
{
    const std::string url = resolve(address);
    if (url.empty() || closing.load())
        return std::nullopt;
    Transfer transfer;
    if (!transfer.easy)
        return std::nullopt;
    transfer.check = &check;
    transfer.sink = &sink;
    transfer.addHeader("Accept: application/json");
    // Asks for the plain bytes, so that lengths and offsets count the file itself and matchesRange
    // can accept the answer.
    transfer.addHeader("Accept-Encoding: identity");
    // A start of 0 sends no range and asks for the whole file; 500 sends "bytes=500-", everything
    // from byte 500 on.
    if (rangeStart != 0)
        transfer.addHeader("Range: bytes=" + std::to_string(rangeStart) + "-");
    curl_easy_setopt(transfer.easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(transfer.easy.get(), CURLOPT_HTTPGET, 1L);
    return run(transfer, cancel);
}

std::optional<HttpResponse> StoreTransport::postJson(std::string_view address, std::string_view body,
    const std::atomic<bool>* cancel)
{
    const std::string url = resolve(address);
    if (url.empty() || closing.load())
        return std::nullopt;
    Transfer transfer;
    if (!transfer.easy)
        return std::nullopt;
    transfer.addHeader("Accept: application/json");
    transfer.addHeader("Accept-Encoding: identity");
    transfer.addHeader("Content-Type: application/json");
    // An empty value removes the header that libcurl may add to larger bodies, and with it the
    // wait for an interim answer.
    transfer.addHeader("Expect:");
    curl_easy_setopt(transfer.easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(transfer.easy.get(), CURLOPT_POST, 1L);
    // The size has to be set before the copy below: libcurl then copies exactly that many bytes.
    // Otherwise it would look for a terminating null, which a string_view need not have.
    curl_easy_setopt(transfer.easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(transfer.easy.get(), CURLOPT_COPYPOSTFIELDS, body.data());
    return run(transfer, cancel);
}

std::optional<HttpResponse> StoreTransport::putFile(const PutRequest& request, const PutProgress& progress,
    const std::atomic<bool>* cancel)
{
    // Uploads need a full https address; a relative one is refused rather than joined to the
    // store's base.
    if (!request.address.starts_with(httpsScheme) || closing.load())
        return std::nullopt;
    const auto file = fs::openForRead(request.filePath);
    if (!file)
        return std::nullopt;
    Transfer transfer;
    if (!transfer.easy)
        return std::nullopt;
    // Borrowed: the file is declared before the Transfer, so it is closed only after the Transfer
    // is gone.
    transfer.upload = file.get();
    transfer.uploadLeft = request.bytes;
    transfer.progress = &progress;
    // Only the caller's headers are added, without the JSON ones of the other calls.
    for (const auto& [name, value] : request.headers)
        transfer.addHeader(name + ": " + value);
    transfer.addHeader("Expect:");
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, request.address.c_str());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // Announces the same count that uploadLeft starts from, so the reads end exactly where the
    // server expects them to.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.bytes));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
    // Progress callbacks are off by default, so without this line onProgress would not be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    return run(transfer, cancel);
}

} // namespace bt6::core::store

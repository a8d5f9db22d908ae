/*
 * Keeps one account name and token both in memory and in a JSON file. The constructor loads the
 * file; signIn posts the credentials and hands the answer to keep, which replaces the file first
 * and the fields afterwards. The mutex guards the two strings, so queryFragment and bodyWith
 * cannot mix the name of one account with the token of another. The flag is atomic, which lets
 * isSignedIn read it without the mutex.
 */
#include "store/account/StoreAccount.h"

#include "store/Encoding.h"
#include "store/http/StoreTransport.h"
#include "store/json/JsonParser.h"
#include "store/json/JsonWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bt6::core::store {
namespace {

namespace files = std::filesystem;

constexpr std::size_t maxFieldBytes = 4096;

// Accepts 1 to 4096 bytes from 0x21 to 0x7E, hence no space, control byte or non-ASCII text. Both
// load and keep apply it, so a field that keep writes also passes when it is loaded again.
bool isPlainField(std::string_view text)
{
    if (text.empty() || text.size() > maxFieldBytes)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

/// The account file when it is a regular file that only its owner may read or write.
bool isPrivateFile(const std::string& path)
{
    std::error_code error;
    // A link is reported as a link here, not as its target, and so fails the test for a regular
    // file.
    const auto status = files::symlink_status(path, error);
    if (error || status.type() != files::file_type::regular)
        return false;
    constexpr auto others = files::perms::group_all | files::perms::others_all;
    // Mode 0600 leaves no bit under the mask; 0640 leaves the group's read bit and is turned down.
    return (status.permissions() & others) == files::perms::none;
}

} // namespace

StoreAccount::StoreAccount(std::string dataFolder) : path((files::path(dataFolder) / fileName).string())
{
    load();
}

void StoreAccount::load()
{
    if (!isPrivateFile(path))
        return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    json::Value value;
    // Each early return leaves the fields empty and the flag false, which is the signed-out state.
    if (!json::parseObjectDocument(text.str(), value))
        return;
    const auto* name = value.find("account");
    const auto* secret = value.find("token");
    if (name == nullptr || secret == nullptr || !name->isString() || !secret->isString()
        || !isPlainField(name->text) || !isPlainField(secret->text))
        return;
    std::lock_guard guard(lock);
    account = name->text;
    token = secret->text;
    signedIn = true;
}

bool StoreAccount::isSignedIn() const
{
    return signedIn.load();
}

bool StoreAccount::keep(std::string_view name, std::string_view secret)
{
    if (!isPlainField(name) || !isPlainField(secret))
        return false;
    const std::string draft = path + ".part";
    std::error_code error;
    // A draft left by an earlier run is removed, so that the stream below creates a new file
    // instead of reusing one with its old permissions.
    files::remove(draft, error);
    {
        std::ofstream out(draft, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        // Narrowed before the token is in it.
        files::permissions(draft, files::perms::owner_read | files::perms::owner_write, error);
        if (error)
            return false;
        out << "{\"account\":" << json::quote(name) << ",\"token\":" << json::quote(secret) << "}\n";
        // Flushed so that a write error shows in the stream state before the draft replaces the
        // account file.
        out.flush();
        if (!out)
            return false;
    }
    // The block above has closed the stream by now. Memory changes only after the rename, so a
    // failed keep leaves the earlier account in use.
    files::rename(draft, path, error);
    if (error) {
        files::remove(draft, error);
        return false;
    }
    std::lock_guard guard(lock);
    account = name;
    token = secret;
    signedIn = true;
    return true;
}

StoreStatus StoreAccount::signIn(StoreTransport& transport, std::string_view email, std::string_view password,
    const std::atomic<bool>* cancel)
{
    const std::string body = "{\"email\":" + json::quote(email) + ",\"password\":" + json::quote(password) + "}";
    const auto answer = transport.postJson(signInPath, body, cancel);
    // Tested before the answer, so that a canceled request without an answer reads as Canceled and
    // not as Unreachable.
    if (cancel != nullptr && cancel->load())
        return StoreStatus::make(StoreStatus::Code::Canceled);
    if (!answer)
        return StoreStatus::make(StoreStatus::Code::Unreachable);
    if (answer->status < 200 || answer->status > 299)
        return StoreStatus::make(StoreStatus::Code::Refused,
            "sign-in failed (HTTP " + std::to_string(answer->status) + ")");
    json::Value value;
    // Both pointers refer into value, which therefore has to live until keep has taken the texts.
    // They stay null when the body does not parse, so that case and a missing member end in the
    // same Malformed result.
    const json::Value* name = nullptr;
    const json::Value* secret = nullptr;
    if (json::parseObjectDocument(answer->body, value)) {
        name = value.find("account");
        secret = value.find("token");
    }
    if (name == nullptr || secret == nullptr || !name->isString() || !secret->isString())
        return StoreStatus::make(StoreStatus::Code::Malformed, "sign-in answer shape");
    if (!keep(name->text, secret->text))
        return StoreStatus::make(StoreStatus::Code::Refused, "could not keep the account");
    return StoreStatus::success();
}

std::string StoreAccount::queryFragment() const
{
    std::lock_guard guard(lock);
    if (!signedIn)
        return {};
    return "account=" + urlEncode(account) + "&token=" + urlEncode(token);
}

std::string StoreAccount::bodyWith(std::string_view members) const
{
    std::lock_guard guard(lock);
    if (!signedIn)
        return {};
    std::string body = "{\"account\":" + json::quote(account) + ",\"token\":" + json::quote(token);
    // The members are inserted as they are: they must be valid JSON members without braces or a
    // leading comma. With "id":"x" the body ends in ,"id":"x"}.
    if (!members.empty()) {
        body += ',';
        body += members;
    }
    body += '}';
    return body;
}

} // namespace bt6::core::store

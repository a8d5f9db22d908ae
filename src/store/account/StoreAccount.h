#pragma once

#include "store/StoreStatus.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace bt6::core::store {

class StoreTransport;

/// The signed-in store account: its name and token, kept in "account.json" in the data folder, readable by the
/// user alone and replaced through a temporary file. A link there, or a file that others may read, counts as
/// signed out. The password is sent once and never kept. Not the audio thread.
class StoreAccount {
public:
    static constexpr std::string_view fileName = "account.json";
    static constexpr std::string_view signInPath = "/api/b6/account/sign-in";

    /// Reads the account file of the folder, if there is a sound one.
    explicit StoreAccount(std::string dataFolder);

    bool isSignedIn() const;

    /// Sends the e-mail address and password to the store and keeps the account it answers with.
    StoreStatus signIn(StoreTransport& transport, std::string_view email, std::string_view password,
        const std::atomic<bool>* cancel);

    /// "account=…&token=…", or empty when signed out. For requests to the store's own address alone.
    std::string queryFragment() const;

    /// One JSON object of the account's two fields and then the members ("\"id\":\"x\",…"); empty when signed out.
    std::string bodyWith(std::string_view members) const;

    /// Keeps an account as a sign-in gives it, and writes its file. False when the file cannot be written.
    bool keep(std::string_view account, std::string_view token);

private:
    void load();

    std::string path;
    mutable std::mutex lock;
    std::string account;
    std::string token;
    std::atomic<bool> signedIn{false};
};

} // namespace bt6::core::store

/*
 * Plays a clip from its address, downloading it into a cache folder first when it is not there
 * yet. A request stops the earlier one, then either plays the cached file at once or starts a
 * worker thread that downloads and posts the result back. The current address ties these together:
 * a posted result counts only while its address is still the one wanted. Failures of each kind end
 * in the same callback.
 */
#include "ui/store/StoreAudition.h"

#include "core/bytes/Fnv1a.h"
#include "store/FileIo.h"
#include "store/http/StoreTransport.h"

#include <cstdio>

namespace bt6::ui::store {
namespace {

// 64 × 1,048,576 = 67,108,864 bytes; the sink ends a longer download.
constexpr std::uint64_t clipLimitBytes = 64u << 20;

/// The address's file extension when it has a short one of letters and digits, else ".flac".
std::string extensionOf(const std::string& address)
{
    const auto path = address.substr(0, address.find_first_of("?#"));
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder or host name, not to the file. The size
    // counts the dot, so at most five characters may follow it.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot > 6)
        return ".flac";
    const auto extension = path.substr(dot);
    for (std::size_t i = 1; i < extension.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(extension[i])))
            return ".flac";
    return extension;
}

} // namespace

StoreAudition::StoreAudition(core::store::StoreTransport& http, std::string cacheFolder, Player preview)
    : transport(http), folder(std::move(cacheFolder)), player(std::move(preview))
{
}

StoreAudition::~StoreAudition()
{
    lifetime.end();
    // The worker uses this object's members, and destroying a thread that is still joinable would
    // terminate the program.
    endFetch();
}

std::string StoreAudition::cachePathFor(const std::string& clipAddress) const
{
    // Sixteen hexadecimal digits and the closing zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(core::Fnv1a64{}.addText(clipAddress).value()));
    return folder + "/" + name + extensionOf(clipAddress);
}

// Blocks until the worker has returned. The flag is cleared only after the join; earlier, the
// worker could miss the request to cancel.
void StoreAudition::endFetch()
{
    cancelFetch = true;
    if (fetch.joinable())
        fetch.join();
    cancelFetch = false;
}

void StoreAudition::audition(const std::string& clipAddress)
{
    // Must precede the new thread below, since assigning to a joinable std::thread terminates the
    // program.
    endFetch();
    if (player.stop)
        player.stop();
    address = clipAddress;
    if (!clipAddress.starts_with("https://")) {
        fail(Failure::NoAddress);
        return;
    }
    const auto path = cachePathFor(clipAddress);
    const auto cached = core::store::fileio::statPath(path);
    if (cached.exists && !cached.isFolder && cached.size > 0) {
        play(path);
        return;
    }
    fetch = std::thread([this, clipAddress, path] { fetchThenPlay(clipAddress, path); });
}

void StoreAudition::fetchThenPlay(const std::string& clipAddress, const std::string& path)
{
    namespace fileio = core::store::fileio;
    fileio::makeDirectory(folder);
    // Data goes to a side file that is renamed when complete, so a broken download is never taken
    // for a cached clip.
    const std::string part = path + ".part";
    bool written = false;
    {
        auto file = fileio::openFile(part, "wb");
        std::uint64_t size = 0;
        const auto sink = [&](const char* data, std::size_t length) {
            size += length;
            return file && size <= clipLimitBytes && std::fwrite(data, 1, length, file.get()) == length;
        };
        const auto answer = transport.getStreaming(clipAddress, 0, &cancelFetch, {}, sink);
        // Closing is part of the test because buffered data may fail to reach the disk only then.
        // Releasing the pointer first prevents a second close.
        written = file && answer && answer->status == 200 && std::fclose(file.release()) == 0;
    }
    const bool ok = written && !cancelFetch.load() && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok)
        fileio::removeFile(part);
    if (cancelFetch.load())
        return;
    lifetime.post([this, clipAddress, path, ok] {
        // The user may have stopped or chosen another clip between the post and this call.
        if (clipAddress != address)
            return;
        if (ok)
            play(path);
        else
            fail(Failure::NotFetched);
    });
}

void StoreAudition::play(const std::string& path)
{
    if (!player.play || !player.play(path))
        fail(Failure::NotPlayed);
}

void StoreAudition::fail(Failure reason)
{
    // Cleared before the callback, so that a new audition started from within it keeps its
    // address.
    address.clear();
    if (onFailure)
        onFailure(static_cast<int>(reason));
}

void StoreAudition::stop()
{
    endFetch();
    // Makes a result that was posted but has not run yet fail the address comparison.
    address.clear();
    if (player.stop)
        player.stop();
}

} // namespace bt6::ui::store

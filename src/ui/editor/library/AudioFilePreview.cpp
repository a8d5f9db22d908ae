/*
 * Looks for a clip in the player's memory first and decodes the file's cached audio only on a
 * miss.
 */
#include "ui/editor/library/AudioFilePreview.h"

#include "library/cache/AudioFileCache.h"
#include "sources/preview/PreviewDecoding.h"
#include "sources/preview/PreviewPlayer.h"

namespace bt6::ui::editor {

bool previewAudioFile(lib::PreviewPlayer& player, const std::string& path)
{
    const auto name = core::AudioFileCache::cachePathFor(path);
    if (name.empty())
        return false;
    if (player.replayMemory(name))
        return true;

    auto source = core::AudioFileCache::acquireSource(path);
    if (!source)
        return false;
    auto& resident = *source.value().audio;
    // The audio is held only while it is decoded. A failed acquire becomes an error inside `clip`
    // rather than an early return, so the release below runs on that path too.
    resident.retain();
    auto audio = resident.acquire();
    auto clip = audio ? lib::decodeMemoryPreview(*audio.value()) : fmt::Result<lib::PreviewAudio>(audio.error());
    resident.release();
    if (!clip || clip.value().samples.empty())
        return false;
    return player.playMemory(name, clip.value().samples, clip.value().channels, clip.value().rate);
}

} // namespace bt6::ui::editor

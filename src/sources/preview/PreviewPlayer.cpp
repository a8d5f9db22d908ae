/*
 * Turns requests to hear a set, a sample or a buffer into clips at the playback rate and hands
 * them to the audio thread. A request locks the mutex, goes to the delegate if there is one, and
 * otherwise finds or makes a clip, enters it into the voice table and publishes the table.
 * Rendering reads the latest published table without the mutex, so a change to the table is not
 * heard until it is published.
 */
#include "sources/preview/PreviewPlayer.h"

#include "platform/Files.h"
#include "sources/preview/AuditionWindow.h"
#include "sources/readers/ResidentSourceRegistry.h"

namespace bt6::lib {
namespace {

using std::to_string;

bool isPlayable(std::span<const float> samples, int channels, int rate)
{
    return !samples.empty() && channels >= 1 && rate >= 1;
}

// Play ids start at 1: plays 1 to 8 take slots 0 to 7, and play 9 takes slot 0 again.
std::size_t slotOfPlay(std::uint64_t playId)
{
    return (playId - 1) % previewVoiceCount;
}

fmt::Result<PreviewAudio> decodeForPreview(const std::string& path, const PreviewSelector& selector)
{
    // Audio that is already in memory is preferred to the file, and is used only if it can be
    // acquired.
    if (const auto resident = sources::ResidentSourceRegistry::shared().findResidentSource(path))
        if (const auto audio = resident->acquire())
            return decodeMemoryPreview(**audio);

    auto decoded = decodeQubSample(path, selector, previewBudgetBytes, DecodeMode::Preview);
    // A set that comes without its audio may still carry preview clips.
    if (!decoded)
        if (auto clip = decodeQubPreviewClip(path, selector, previewBudgetBytes))
            return clip;
    // When the preview clip fails too, the error of the sample itself is returned, not that of the
    // clip.
    return decoded;
}

} // namespace

bool PreviewPlayer::previewQub(const std::string& path, int articulation)
{
    const std::scoped_lock lock(mutex);
    // The mutex stays locked during the forwarded call, so setDelegate cannot clear the delegate
    // before that call has returned. The other requests rely on this too.
    if (PreviewPlayer* other = delegate)
        return other->previewQub(path, articulation);
    const auto clip = clipOfSet(path, {.articulation = articulation});
    return clip && play(*clip);
}

bool PreviewPlayer::previewQubSample(const std::string& path, int sampleNumber)
{
    const std::scoped_lock lock(mutex);
    if (PreviewPlayer* other = delegate)
        return other->previewQubSample(path, sampleNumber);
    if (sampleNumber < 1)
        return false;
    const auto clip = clipOfSet(path, {.sampleNumber = sampleNumber});
    return clip && play(*clip);
}

// Never forwarded: the clip comes from this player's own cache and has its own rate, even while a
// delegate is set.
fmt::Result<sources::SharedClip> PreviewPlayer::clipOfSample(const std::string& path, int sampleNumber)
{
    if (sampleNumber < 1)
        return fmt::Error{fmt::ErrorCode::ModelInvalid, "preview uid must be >= 1"};
    const std::scoped_lock lock(mutex);
    return clipOfSet(path, {.sampleNumber = sampleNumber});
}

void PreviewPlayer::stop()
{
    const std::scoped_lock lock(mutex);
    if (PreviewPlayer* other = delegate)
        return other->stop();
    silence();
}

bool PreviewPlayer::playBuffer(std::span<const float> samples, int channels, int rate)
{
    const std::scoped_lock lock(mutex);
    if (PreviewPlayer* other = delegate)
        return other->playBuffer(samples, channels, rate);
    return isPlayable(samples, channels, rate) && play(makeClip(samples, channels, rate));
}

bool PreviewPlayer::replayMemory(const std::string& name)
{
    const std::scoped_lock lock(mutex);
    if (PreviewPlayer* other = delegate)
        return other->replayMemory(name);
    // An unknown name gives a null clip, which play refuses. The false result tells the caller to
    // send the samples through playMemory.
    return play(cache.find(memoryKey(name)));
}

bool PreviewPlayer::playMemory(const std::string& name, std::span<const float> samples, int channels, int rate)
{
    const std::scoped_lock lock(mutex);
    if (PreviewPlayer* other = delegate)
        return other->playMemory(name, samples, channels, rate);
    if (!isPlayable(samples, channels, rate))
        return false;
    const sources::SharedClip clip = makeClip(samples, channels, rate);
    cache.store(memoryKey(name), clip);
    return play(clip);
}

void PreviewPlayer::setGain(float gain)
{
    const std::scoped_lock lock(mutex);
    // Kept here even when a delegate is set, so the gain still holds after the delegate is
    // cleared.
    table.gain = gain;
    published.publish(table);
    if (PreviewPlayer* other = delegate)
        other->setGain(gain);
}

float PreviewPlayer::gain() const
{
    const std::scoped_lock lock(mutex);
    if (const PreviewPlayer* other = delegate)
        return other->gain();
    return table.gain;
}

PreviewPlayer::Playhead PreviewPlayer::playhead() const
{
    const std::scoped_lock lock(mutex);
    if (const PreviewPlayer* other = delegate)
        return other->playhead();
    // Without this, play id 0 would wrap around in slotOfPlay and name a slot that nothing has
    // played in.
    if (playCount == 0)
        return {};
    const std::size_t slot = slotOfPlay(playCount);
    // After a stop the last clip is still returned, with playing false, because silence clears
    // only the ids.
    return {table.voices[slot].clip, table.playing, mixer.positionOf(slot, playCount)};
}

bool PreviewPlayer::isHeard() const
{
    const std::scoped_lock lock(mutex);
    if (const PreviewPlayer* other = delegate)
        return other->isSounding();
    return isSounding();
}

void PreviewPlayer::setPlaybackRate(int rate)
{
    const std::scoped_lock lock(mutex);
    if (rate <= 0 || rate == rateHz)
        return;
    // Clips are converted when they are made and not while they play, so those of the old rate
    // would sound at the wrong speed.
    silence();
    cache.clear();
    rateHz = rate;
}

int PreviewPlayer::playbackRate() const
{
    const std::scoped_lock lock(mutex);
    return rateHz;
}

void PreviewPlayer::setDelegate(PreviewPlayer* player)
{
    const std::scoped_lock lock(mutex);
    if (player == this || (player != nullptr && player->delegate != nullptr))
        player = nullptr;
    // Only a change of delegate silences this player and passes the gain on; setting the same one
    // again disturbs nothing.
    if (player != nullptr && player != delegate) {
        silence();
        player->setGain(table.gain);
    }
    delegate = player;
}

void PreviewPlayer::render(std::span<float> left, std::span<float> right, double sampleRate,
                           std::int64_t nowNs) noexcept
{
    mixer.mix(published.latest(), left, right, nowNs,
              sources::auditionWindowNs(static_cast<int>(left.size()), sampleRate));
    blocks.fetch_add(1, std::memory_order_relaxed);
}

fmt::Result<sources::SharedClip> PreviewPlayer::clipOfSet(const std::string& path, const PreviewSelector& selector)
{
    // With the size and time in the key, a changed file is decoded anew.
    const fs::FileStatus file = fs::stat(path);
    // The prefix keeps sample 2 ("uid2") apart from articulation 2 ("2") in the key.
    const std::string choice =
        selector.sampleNumber >= 1 ? "uid" + to_string(selector.sampleNumber) : to_string(selector.articulation);
    const std::string key = path + '|' + choice + '|' + to_string(rateHz) + '|' + to_string(file.size) + '|' +
                            to_string(file.lastWriteTime);
    if (sources::SharedClip cached = cache.find(key))
        return cached;

    // A failure returns here and is not cached, so the next request tries to decode again.
    BT6_TRY_VALUE(audio, decodeForPreview(path, selector));
    sources::SharedClip clip = makeClip(audio.samples, audio.channels, audio.rate);
    cache.store(key, clip);
    return clip;
}

sources::SharedClip PreviewPlayer::makeClip(std::span<const float> samples, int channels, int rate) const
{
    // What the length cap would cut off is not converted, so an absurdly low rate cannot fill the memory.
    const double keptValues = 2.0 * mostClipValues * rate / rateHz;
    // Keeps about twice what the cap allows, so capClipLength still makes the final cut and its
    // fade. From 8000 to 44100 Hz, 2282614 values are kept, which become about 12.6 million.
    if (keptValues < static_cast<double>(samples.size()))
        samples = samples.first(static_cast<std::size_t>(keptValues));
    PreviewClip clip{resampleClip(samples, channels, rate, rateHz), channels, rateHz};
    capClipLength(clip);
    return std::make_shared<const PreviewClip>(std::move(clip));
}

std::string PreviewPlayer::memoryKey(const std::string& name) const
{
    return name + "|-1|" + to_string(rateHz) + "|mem";
}

bool PreviewPlayer::play(sources::SharedClip clip)
{
    // Refused before the count goes up, so the playhead stays with the play before.
    if (!clip || clip->frames() == 0)
        return false;
    const std::uint64_t playId = ++playCount;
    table.voices[slotOfPlay(playId)] = {std::move(clip), playId, sources::steadyNowNs(clock)};
    table.playing = true;
    published.publish(table);
    return true;
}

void PreviewPlayer::silence()
{
    // The play count is not reset. A reused id would look to the mixer like the old play, and the
    // new clip would start at the old position.
    for (auto& voice : table.voices)
        voice.playId = 0;
    table.playing = false;
    published.publish(table);
}

} // namespace bt6::lib

/*
 * Passes a loaded file to the audio thread and moves the play position without a lock. Transport
 * calls go through changeCursor(), which raises the generation, so a render that began earlier
 * cannot store its advance over them. A replaced file waits in `retired` until pruneRetired()
 * finds that inUse does not name it.
 */
#include "processor/standalone/StandaloneFilePlayer.h"

#include <algorithm>

namespace bt6 {

void StandaloneFilePlayer::changeCursor(const auto& change) noexcept
{
    Cursor seen = cursor, next;
    // A failed exchange loads the newer cursor into `seen`, and `change` runs again on that; it
    // may therefore run several times and should work on `next` alone.
    do {
        next = seen;
        change(next);
        ++next.generation;
    } while (!cursor.compare_exchange_weak(seen, next));
}

void StandaloneFilePlayer::install(Audio file)
{
    if (file && (file->getNumSamples() == 0 || file->getNumChannels() == 0))
        file.reset();
    // The stop comes before the new pointer, so the new file does not start at the old file's
    // position.
    changeCursor([](Cursor& next) { next.position = next.playing = 0; });
    installedLength = file ? file->getNumSamples() : 0;
    current = file.get();
    if (owner)
        retired.push_back(std::move(owner));
    owner = std::move(file);
}

void StandaloneFilePlayer::rewindAtEnd() noexcept
{
    if (!owner)
        return;
    changeCursor([this](Cursor& next) {
        if (next.position >= length())
            next.position = 0;
        next.playing = true;
    });
}

void StandaloneFilePlayer::pause() noexcept
{
    changeCursor([](Cursor& next) { next.playing = false; });
}

void StandaloneFilePlayer::seek(std::int64_t position) noexcept
{
    // Positions outside the file go to its nearest end: -5 becomes 0.
    const auto target = static_cast<std::uint32_t>(std::clamp<std::int64_t>(position, 0, length()));
    changeCursor([target](Cursor& next) { next.position = target; });
}

void StandaloneFilePlayer::pruneRetired()
{
    std::erase_if(retired, [this](const Audio& file) { return file.get() != inUse; });
}

StandaloneFilePlayer::Status StandaloneFilePlayer::status() const noexcept
{
    const Cursor now = cursor;
    return current ? Status{true, now.playing != 0, now.position, static_cast<int>(now.position) >= installedLength}
                   : Status{};
}

StandaloneFilePlayer::Status StandaloneFilePlayer::render(juce::AudioBuffer<float>& block) noexcept
{
    const auto* file = current.load();
    if (!file)
        return {};

    // A file that is still the current one after the claim cannot be freed until the claim ends.
    inUse = file;
    Cursor start = cursor;
    const Status result{true, start.playing && file == current, start.position,
                        static_cast<int>(start.position) >= file->getNumSamples()};

    block.clear();
    if (result.playing) {
        const int from = start.position;
        // With 1000 samples, a start at 900 and a block of 512, 100 frames are copied, the rest
        // stays silent, and the cursor stops at 1000.
        const int frames = std::clamp(file->getNumSamples() - from, 0, block.getNumSamples());
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom(channel, 0, *file, std::min(channel, file->getNumChannels() - 1), from, frames);

        Cursor end = start;
        end.position = static_cast<std::uint32_t>(from + frames);
        end.playing = from + frames < file->getNumSamples();
        // Tried once: if the message thread has moved the cursor meanwhile, its change stands and
        // this advance is dropped.
        cursor.compare_exchange_strong(start, end);
    }
    inUse = nullptr;
    return result;
}

} // namespace bt6

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace bt6 {

/// Plays the standalone program's loaded file into the processor in place of the audio input.
///
/// The whole transport is one atomic word, so the message thread and the audio thread never wait for each other.
class StandaloneFilePlayer {
public:
    using Audio = std::shared_ptr<const juce::AudioBuffer<float>>;

    struct Status {
        bool hasFile = false;
        bool playing = false;
        std::int64_t position = 0;
        bool atEnd = false; ///< the position is the file's end

        bool operator==(const Status&) const = default;
    };

    /// @name Message thread.
    /// @{

    /// Stops and goes to the start. Audio without samples counts as none.
    void install(Audio file);
    const Audio& audio() const noexcept { return owner; }

    /// Plays; from the start if it stands at the end.
    void rewindAtEnd() noexcept;
    void pause() noexcept;
    void seek(std::int64_t position) noexcept;

    /// Frees the replaced files that the audio thread has let go of. Call it regularly.
    void pruneRetired();
    /// @}

    /// Any thread.
    Status status() const noexcept;

    /// Audio thread. Leaves the block alone when there is no file. The position is that of the block's start.
    Status render(juce::AudioBuffer<float>& block) noexcept;

private:
    struct Cursor {
        std::uint32_t position : 31 = 0;
        std::uint32_t playing : 1 = 0;
        std::uint32_t generation = 0; ///< changed by the message thread only, which so overrules a render under way
    };

    void changeCursor(const auto& change) noexcept;
    int length() const noexcept { return owner ? owner->getNumSamples() : 0; }

    std::atomic<Cursor> cursor;
    std::atomic<const juce::AudioBuffer<float>*> current{nullptr};
    std::atomic<const juce::AudioBuffer<float>*> inUse{nullptr};
    std::atomic<int> installedLength{0};
    Audio owner;
    std::vector<Audio> retired;

    static_assert(std::atomic<Cursor>::is_always_lock_free);
};

} // namespace bt6

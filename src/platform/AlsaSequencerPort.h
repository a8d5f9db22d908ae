#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bt6::platform {

/// A MIDI output port of the ALSA sequencer that other programs can subscribe to. Not the audio thread.
class AlsaSequencerPort {
public:
    /// Opens a client of that name with one readable port; null when the system has no sequencer or refuses, with
    /// the reason in `whyNot`.
    static std::unique_ptr<AlsaSequencerPort> open(const std::string& clientName, const std::string& portName,
                                                   std::string& whyNot);
    ~AlsaSequencerPort();

    /// Sends a note or controller message to every subscriber at once. False when the sequencer refused it.
    bool sendNow(std::span<const std::uint8_t> message) noexcept;

private:
    AlsaSequencerPort() = default;

    struct Handles;
    std::unique_ptr<Handles> handles;
};

} // namespace bt6::platform

#pragma once

#include <functional>
#include <string>

namespace bt6::ara {

/// What an instance knows of the program that hosts it, handed in by whoever makes it: JUCE's detection of hosts
/// knows none of those that bind documents on this system.
struct HostProfile {
    enum class Kind { Other, Reaper, StudioOne, Cubase, Nuendo, Samplitude, Sequoia };
    enum class Wrapper { Vst3, Aax };

    Kind kind = Kind::Other;
    Wrapper wrapper = Wrapper::Vst3;
    std::string description;
    /// REAPER's host functions, where it offers them; empty otherwise.
    std::function<std::string()> getAppVersion;
    std::function<double()> getPlayPositionEx;
    std::function<int()> getPlayStateEx;

    /// Hosts that bind an instance to each audio event rather than to a whole track.
    bool bindsPerEvent() const noexcept;
    /// Hosts that should not be read from for analysis while they play the same audio.
    bool isSteinberg() const noexcept { return kind == Kind::Cubase || kind == Kind::Nuendo; }
    /// The number at the start of the host's version text; -1 when it gives none, or one below 1.
    int majorVersion() const;
    /// REAPER 1 to 6, whose editor renderer sits in the track's insert.
    bool isOldReaper() const;
};

} // namespace bt6::ara

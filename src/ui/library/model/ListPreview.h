#pragma once

#include <cstdint>

namespace bt6::ui::library::logic {

/// What made a list audition a sample set. Only a click, a step and a map click may start an automatic preview;
/// any other value (the file browser passes 4 for its Return key) never does.
enum class ListPreviewGesture : std::uint8_t { None = 0, Click = 1, Step = 2, Map = 3, Return = 4 };

/// The transport as the automatic preview needs it: nothing is auditioned over running audio.
struct ListPreviewTransport {
    bool valid = false;         ///< When false no automatic preview starts.
    bool standalone = false;    ///< The program runs on its own, not inside a host.
    bool hostPlaying = false;   ///< The host's transport runs (plug-in).
    bool playerPlaying = false; ///< The standalone program's player runs.

    /// The running flag that applies.
    bool playing() const noexcept { return standalone ? playerPlaying : hostPlaying; }
};

} // namespace bt6::ui::library::logic

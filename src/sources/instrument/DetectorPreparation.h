#pragma once

namespace bt6 {
class Instrument;
} // namespace bt6

namespace bt6::detect {
class Al6;
struct DetectorSettings;
} // namespace bt6::detect

namespace bt6::sources {

/// Makes a trigger detector know the direct samples of one instrument: from the instrument's snapshot of a detector
/// with the same settings where there is one, else by reading each sample at the detector's analysis rate and
/// leaving a snapshot for the next. Not the audio thread.
class DetectorPreparation {
public:
    explicit DetectorPreparation(const Instrument& instrument) noexcept : instrument(instrument) {}

    /// `detector` is configured already. Returns the number of samples it learned.
    int prepare(detect::Al6& detector) const;

    /// Configures `detector` for `settings` and prepares it.
    int reconfigure(detect::Al6& detector, const detect::DetectorSettings& settings) const;

private:
    int analyse(detect::Al6& detector) const;

    const Instrument& instrument;
};

} // namespace bt6::sources

/*
 * Boils a snapshot of the background work down to one line for a progress box. The function keeps
 * no state, so equal snapshots give equal lines.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace bt6::ui::shell::logic {

/// A snapshot of the background work.
struct ProgressInputs {
    enum class Job : std::uint8_t { None = 0, Reading = 1, Processing = 2, Analyzing = 3, Exporting = 4, Writing = 5 };

    bool standalone = false;
    Job job = Job::None;
    double fraction = 0.0;
    int elapsedMs = 0;
    bool canceling = false;
    bool aligning = false;
    double alignFraction = 0.0;
    bool hideAlignment = false;
};

/// What the progress box says.
struct ProgressLine {
    enum class JobClass : std::uint8_t { None = 0, Loading = 1, Exporting = 2, Alignment = 3 };

    bool visible = false;
    JobClass jobClass = JobClass::None;
    // Refers to string literals, so a stored line stays valid.
    std::string_view title;
    double fraction = 0.0; ///< 0 to 1.
    int percent = 0;
    bool cancellable = false;

    bool operator==(const ProgressLine&) const = default;
};

// A job takes precedence over alignment and gives a line in the standalone program alone. An
// export stays hidden for its first 250 ms.
ProgressLine describeJobProgress(const ProgressInputs&);

} // namespace bt6::ui::shell::logic

#pragma once

namespace bt6::ui::mix {
namespace logic {

/// The effects of a lane, in the order in which its signal meets them.
enum class SectionKind { Gate, PreEq, PreShaper, Eq, Shaper, Reverb };

} // namespace logic

using logic::SectionKind;

/// The effect after which a lane's input is soloed.
enum class AuditionMode { Off = 0, AfterGate = 1, AfterEq = 2, AfterShaper = 3 };

/// Whether the effect works on the input that feeds detection.
constexpr bool isPreTrigger(SectionKind kind) noexcept
{
    return kind < SectionKind::Eq;
}

constexpr const char* stageTitle(bool preStage) noexcept
{
    return preStage ? "PRE-TRIGGER" : "POST-TRIGGER";
}

/// What the section's header shows.
constexpr const char* sectionTitle(SectionKind kind) noexcept
{
    switch (kind) {
    case SectionKind::Gate: return "GATE";
    case SectionKind::PreEq:
    case SectionKind::Eq: return "EQ";
    case SectionKind::PreShaper:
    case SectionKind::Shaper: return "TRANSIENT SHAPER";
    case SectionKind::Reverb: return "REVERB";
    }
    return "";
}

/// The title where the two stages must be told apart: in undo steps and for screen readers.
constexpr const char* sectionName(SectionKind kind) noexcept
{
    switch (kind) {
    case SectionKind::PreEq: return "PRE EQ";
    case SectionKind::PreShaper: return "PRE TRANSIENT SHAPER";
    default: return sectionTitle(kind);
    }
}

} // namespace bt6::ui::mix

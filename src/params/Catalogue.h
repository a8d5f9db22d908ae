#pragma once

#include "core/Lane.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

/// Every plug-in parameter is one row of this constant table. Any thread.
namespace bt6::params {

enum class ParamKind { Float, Bool, Choice };

/// The `lane` of a parameter that belongs to the whole instance.
inline constexpr int kGlobal = -1;

/// The row number of an id that the catalogue does not have.
inline constexpr int kNoRow = -1;

inline constexpr int kEqBandCount = 8;
inline constexpr int kPluginMixChannelCount = 16;

/// Stack slots that have parameters of their own.
inline constexpr int kStackParamCount = 2;

/// Values are plain: in the row's unit, 0 or 1 for a switch, the item number for a choice.
struct ParamSpec {
    std::string_view id; ///< hosts and saved sessions depend on it
    std::string_view name;
    int lane = kGlobal;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    std::string_view unit;
    ParamKind kind = ParamKind::Float;
    int versionHint = 1;

    /// The id after its first dot, which is the same on every lane; empty without a dot.
    constexpr std::string_view suffix() const noexcept
    {
        const auto dot = id.find('.');
        return dot == std::string_view::npos ? std::string_view() : id.substr(dot + 1);
    }
};

inline constexpr int kLaneBlockRowCount = 202;
inline constexpr int kParamSpecCount = 1254;

/// One block for each lane, then the globals with the hi-hat's and the toms' extra rows among them.
/// The row number is a parameter's index throughout the program.
extern const std::array<ParamSpec, kParamSpecCount> kParamSpecs;

/// The row numbers in the byte order of their ids.
std::span<const int> rowsById() noexcept;

/// Null when there is no such id.
const ParamSpec* findParamSpec(std::string_view id) noexcept;

int indexOfParam(std::string_view id) noexcept;

/// 0 when there is no such id.
float defaultValueOf(std::string_view id) noexcept;

/// "kick.gate.on" for lane 0 and "gate.on"; the suffix alone for what is no lane.
std::string laneParamId(int lane, std::string_view suffix);

int indexOfLaneParam(int lane, std::string_view suffix);

using ChoiceItems = std::span<const std::string_view>;

/// Empty for a parameter that is no choice.
ChoiceItems choiceItemsFor(std::string_view id) noexcept;

/// A switch is on from half its range.
constexpr bool isOn(float value) noexcept { return value >= 0.5f; }

} // namespace bt6::params

#include "ui/widgets/sets/QubEntry.h"

#include <juce_core/juce_core.h>

namespace bt6::ui::library {
namespace {

constexpr int64_t highestArticulation = 16;

bool isArticulationNumber(int64_t number) { return number >= 0 && number <= highestArticulation; }

} // namespace

QubEntry QubEntry::fromFile(const juce::String& path)
{
    // Sets travel between systems with Windows paths in them, so the name is cut at backslashes only.
    const auto text = path.toStdString();
    const auto nameStart = text.find_last_of('\\') == std::string::npos ? 0 : text.find_last_of('\\') + 1;
    const auto dot = text.find_last_of('.');
    const bool hasStem = dot != std::string::npos && dot > nameStart;

    QubEntry entry;
    entry.path = text;
    entry.name = text.substr(nameStart, hasStem ? dot - nameStart : std::string::npos);
    return entry;
}

int32_t QubEntry::articulationNumber() const
{
    const auto number = articulation ? articulation : altArticulation;
    return number && isArticulationNumber(*number) ? static_cast<int32_t>(*number) : -1;
}

} // namespace bt6::ui::library

/*
 * Collects what can be told of the host in one pass, and later answers from those stored facts
 * alone.
 */
#include "processor/host/HostFacts.h"

#include <algorithm>

namespace bt6 {

HostFacts HostFacts::detect(juce::AudioProcessor::WrapperType wrapper)
{
    const juce::PluginHostType type;
    HostFacts facts{wrapper, juce::PluginHostType::getHostPath(), type.getHostDescription(), type.isReaper(),
                    type.isLogic() || type.isReaper() || type.isCubase() || type.isNuendo() || type.isStudioOne()};
    // Here the plug-in is its own program, so the detected description gives way to a fixed one.
    if (facts.isStandalone())
        facts.description = "Brontal 6 (standalone)";
    return facts;
}

std::optional<HostNote> HostFacts::noteAtEditorOpen(const juce::String& versionText) const
{
    if (!offersTrackBinding)
        return std::nullopt;
    // Only the leading digits count: "7.09/linux-x86_64" gives 7. Empty text gives 0, which
    // becomes -1, and the note then carries the description alone.
    const int major = versionText.initialSectionContainingOnly("0123456789").getIntValue();
    const int majorVersion = major > 0 ? major : -1;
    return HostNote{majorVersion, majorVersion > 0 ? description + " " + versionText : description};
}

bool HostFacts::allowsLaneOutputsByDefault() const
{
    constexpr std::array refusingHosts{"acid", "vegas", "audio_plugin_scan_server", "audio_plugin_server"};
    const auto program = programPath.fromLastOccurrenceOf("/", false, false);
    return !isVst3() ||
           std::ranges::none_of(refusingHosts, [&](auto name) { return program.startsWithIgnoreCase(name); });
}

} // namespace bt6

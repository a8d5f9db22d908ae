/*
 * Starts the opener as a child process, with the address as one argument, once its scheme passes a
 * case-insensitive check.
 */
#include "ui/widgets/services/WebAddress.h"

namespace bt6::ui::widgets {

bool openWebAddress(const juce::String& address, const juce::String& opener)
{
    constexpr int noOutputWanted = 0;
    return (address.startsWithIgnoreCase("https://") || address.startsWithIgnoreCase("mailto:")) &&
           juce::ChildProcess().start(juce::StringArray(opener, address), noOutputWanted);
}

} // namespace bt6::ui::widgets

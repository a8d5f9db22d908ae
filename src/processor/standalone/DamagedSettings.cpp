/*
 * Puts a settings file aside under a free name next to it, by renaming or by copying, and gives
 * the new place, or an empty `juce::File` after logging a failure.
 */
#include "processor/standalone/DamagedSettings.h"

#include "core/log/Log.h"
#include "platform/FileReplace.h"

namespace bt6 {
namespace {

// Counts upward until a name is free, so files kept earlier are not overwritten. It creates
// nothing, so the name is not reserved.
juce::File freeDamagedName(const juce::File& file)
{
    auto aside = file.getSiblingFile(file.getFileName() + ".damaged");
    for (int number = 2; aside.exists(); ++number)
        aside = file.getSiblingFile(file.getFileName() + ".damaged-" + juce::String(number));
    return aside;
}

juce::File kept(const juce::File& file, const juce::File& aside, bool done)
{
    if (done)
        return aside;
    log::write("The settings file " + file.getFullPathName().toStdString() + " could not be kept aside");
    return {};
}

} // namespace

juce::File setUnreadableSettingsAside(const juce::PropertiesFile& settings)
{
    const auto file = settings.getFile();
    // A file that does not exist is no damage: there is nothing to keep, and nothing is logged.
    if (settings.isValidFile() || !file.existsAsFile())
        return {};
    const auto aside = freeDamagedName(file);
    // The rename runs while the arguments are evaluated, so `kept` only reports how it went.
    return kept(file, aside,
                fs::renameDurable(file.getFullPathName().toStdString(), aside.getFullPathName().toStdString()));
}

juce::File copySettingsAside(const juce::PropertiesFile& settings)
{
    const auto file = settings.getFile();
    if (!file.existsAsFile())
        return {};
    const auto aside = freeDamagedName(file);
    return kept(file, aside, file.copyFileTo(aside));
}

} // namespace bt6

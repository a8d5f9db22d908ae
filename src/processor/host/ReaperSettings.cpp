/*
 * Finds REAPER's settings file and has the render-ahead time read from its text.
 */
#include "processor/host/ReaperSettings.h"

#include "core/Utf8.h"
#include "midi/time/RenderAhead.h"
#include "platform/UserFolders.h"

namespace bt6 {

namespace {

/// The program itself, or the application bundle that holds it.
juce::File installedItem(const juce::File& program)
{
    // Climbs from the program to the nearest folder ending in ".app":
    // "/Applications/REAPER.app/Contents/MacOS/REAPER" gives "/Applications/REAPER.app", so the
    // settings are sought in "/Applications".
    for (auto item = program; item.exists() && !item.isRoot(); item = item.getParentDirectory())
        if (item.getFileName().endsWith(".app"))
            return item;
    return program;
}

} // namespace

int readReaperRenderAhead(const juce::File& hostProgram)
{
    auto settings = installedItem(hostProgram).getSiblingFile("reaper.ini");
    if (!settings.existsAsFile())
        settings = juce::File(core::utf8(platform::userConfigFolder())).getChildFile("REAPER/reaper.ini");
    // A file that is missing here too is read as empty text.
    return readRenderAheadMs(settings.loadFileAsString().toStdString());
}

} // namespace bt6

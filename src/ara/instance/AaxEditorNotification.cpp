/*
 * Passes a host's view notification to the editor by way of component properties, which are
 * written before the command is posted so that its handler finds them filled.
 */
#include "ara/instance/AaxEditorNotification.h"

#include <cstring>

namespace bt6::ara {

namespace {

constexpr int hostSuccess = 0;
constexpr std::uint32_t viewSizeBytes = 8;

} // namespace

int aaxEditorNotificationHook(juce::Component* editor, std::uint32_t type, const void* data, std::uint32_t size)
{
    if (!editor)
        return hostSuccess;
    auto& properties = editor->getProperties();
    properties.set("bt6.aaxNoteType", static_cast<int>(type));
    properties.set("bt6.aaxNoteBytes", static_cast<int>(size));
    if (type == maximumViewSizeNotification && data && size >= viewSizeBytes) {
        // Copied out, since `data` promises no alignment for floats. The values {600, 800} become
        // a width of 800 and a height of 600.
        float extent[2];
        std::memcpy(extent, data, sizeof extent);
        properties.set("bt6.aaxMaxViewW", static_cast<double>(extent[1]));
        properties.set("bt6.aaxMaxViewH", static_cast<double>(extent[0]));
    }
    editor->postCommandMessage(viewNotificationCommand);
    return hostSuccess;
}

} // namespace bt6::ara

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace bt6::ara {

/// The command that wakes an editor after a view notification: the letters "BT6A" read as a big-endian number.
inline constexpr int viewNotificationCommand = 0x42543641;
/// The notification by which an AAX host announces the largest view it allows: 'AXws'.
inline constexpr std::uint32_t maximumViewSizeNotification = 0x41587773;

/// What the AAX wrapper's editor does with a view notification from the host: it records the notification's type and
/// size on the editor, and the largest view from a maximum-view-size notification (two floats, height first), then
/// posts `viewNotificationCommand` to the editor. Without an editor it does nothing. Returns the host's success code.
///
/// Any thread. The editor reads the properties later, on the message thread, when the command arrives.
int aaxEditorNotificationHook(juce::Component* editor, std::uint32_t type, const void* data, std::uint32_t size);

} // namespace bt6::ara

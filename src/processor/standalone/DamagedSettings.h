#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bt6 {

/// The standalone program's settings file keeps its session, and the next save writes the session that runs over it.
/// Where that file, or the session in it, could not be read, these keep it beside itself first, under its name with
/// ".damaged" added (".damaged-2" and so on when that is taken), and give where it went: none when there was nothing to
/// keep or it could not be kept. Message thread, before anything writes the settings.

/// A file that is there but could not be read at all, cut short or garbled, is moved aside.
juce::File setUnreadableSettingsAside(const juce::PropertiesFile& settings);

/// A file whose session could not be read is copied aside: the rest of it still serves.
juce::File copySettingsAside(const juce::PropertiesFile& settings);

} // namespace bt6

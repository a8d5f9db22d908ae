#pragma once

#include "library/settings/UiSettings.h"
#include "params/EngineSettings.h"
#include "ui/widgets/undo/UndoHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace bt6::ui::shell {

/// What the settings page needs of the processor and the services. Any hook may be empty.
struct SettingsServices {
    struct LibraryLocationsView {
        struct Row {
            juce::String name;
            juce::String path; ///< Identifies the folder to the hooks.
            juce::String status;
            bool fixed = false; ///< Cannot be removed.
            bool missing = false;

            bool operator==(const Row&) const = default;
        };

        std::vector<Row> rows;
        juce::String note; ///< About the last folder action.

        bool operator==(const LibraryLocationsView&) const = default;
    };

    std::function<settings::EngineSettings()> engineSettings;
    std::function<void(const settings::EngineSettings&)> setEngineSettings;
    std::function<bool()> isDuckReceiving;

    std::function<LibraryLocationsView()> libraryLocations;
    std::function<void()> addLibraryLocation;
    std::function<void(const juce::String& path)> removeLibraryLocation;
    std::function<void(const juce::String& path)> relocateLibraryLocation;

    std::function<juce::String()> updateStatusText;
    std::function<void()> openUpdatePage;
};

/// The services, and what the shell itself adds.
struct SettingsHooks : SettingsServices {
    /// Without it the preferences act on this process only.
    ViewState* viewState = nullptr;

    /// Without both, nothing is recorded for undo.
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    UndoHost* undoHost = nullptr;

    std::function<void()> close;
    std::function<void()> afterChange; ///< After every write of the engine settings.

    /// Of the selected lane.
    std::function<bool()> handSwitching;
    std::function<void(bool)> setHandSwitching;
};

} // namespace bt6::ui::shell

#pragma once

#include "import/AutoTrim.h"
#include "library/folders/LibraryLocations.h"
#include "library/settings/KnobMode.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <string_view>

namespace bt6::ui {

/// The user's preferences. All instances of the process share one set of values, so no editor overwrites another's
/// changes. The file is written three seconds after a change and when the last instance goes; if it cannot be written,
/// the values live on in memory. Reading is for any thread but the audio thread, writing for the message thread.
class UiSettings {
public:
    UiSettings();
    ~UiSettings();

    static juce::File settingsFile();
    /// Any thread. Where a settings file that could not be read was moved aside, once: none when nothing was, or
    /// after it has been taken.
    static juce::File takeSetAside();
    /// Any thread. Removes what saves of the settings file, and of the standalone program's, left when their process
    /// ended midway.
    static void removeInterruptedSaves();

    /// Keys begin with "ui.". Texts are UTF-8.
    bool containsKey(std::string_view key) const;
    bool getBoolValue(std::string_view key, bool fallback) const;
    int getIntValue(std::string_view key, int fallback) const;
    double getDoubleValue(std::string_view key, double fallback) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    void setValue(std::string_view key, const juce::var&);
    void setString(std::string_view key, std::string_view text);

    /// Writes the changes at once. False when that failed.
    bool saveNow();

    bool colourSafe() const { return getBoolValue("ui.colorSafe", false); }

    lib::KnobMode knobMode() const;
    void setKnobMode(lib::KnobMode);

    bool previewHits() const { return getBoolValue("ui.previewHits", true); }
    void setPreviewHits(bool on) { setValue("ui.previewHits", on); }

    bool mixStagePre() const { return getBoolValue("ui.mix.stagePre", true); }
    void setMixStagePre(bool pre) { setValue("ui.mix.stagePre", pre); }

    /// With its thresholds snapped to the levels on offer.
    lib::trim::AutoTrim autoTrim() const;

    /// Also saves, and makes it the trim of this process's imports.
    void setAutoTrim(const lib::trim::AutoTrim&);

    bool autoPreview() const { return getBoolValue("ui.library.autoPreview", false); }
    void setAutoPreview(bool on) { setValue("ui.library.autoPreview", on); }

    bool mapHeatmap() const { return getBoolValue("ui.library.mapHeatmap", true); }
    void setMapHeatmap(bool on) { setValue("ui.library.mapHeatmap", on); }

    bool mapPreviews() const { return getBoolValue("ui.library.mapPreviews", true); }
    void setMapPreviews(bool on) { setValue("ui.library.mapPreviews", on); }

    /// The lit filter chips of one group, as a bit mask.
    int libraryChip(const std::string& group) const { return getIntValue("ui.library.chips." + group, 0); }
    void setLibraryChip(const std::string& group, int mask) { setValue("ui.library.chips." + group, mask); }

    std::string browsePath() const { return getString("ui.library.browsePath"); }
    void setBrowsePath(std::string_view path) { setString("ui.library.browsePath", path); }

    /// The version of the terms that the user agreed to; 0 for none.
    int communityTermsAgreed() const { return getIntValue("ui.community.termsAgreed", 0); }
    void setCommunityTermsAgreed(int version) { setValue("ui.community.termsAgreed", version); }

    bool hasLibraryLocations() const;
    lib::LibraryLocations libraryLocations() const;
    void setLibraryLocations(const lib::LibraryLocations&);
    static bool defaultFolderExists();

    /// The first library folder that exists; empty when none does.
    std::string primaryLibraryFolder() const;

private:
    struct Store;
    juce::PropertiesFile& values() const;

    juce::SharedResourcePointer<Store> store;
};

namespace shell {

/// What one editor's views remember: the shared settings, and a library view mode of its own.
class ViewState : public UiSettings {
public:
    const std::string& libraryViewMode() const noexcept { return viewMode; }
    void setLibraryViewMode(std::string_view mode) { viewMode = mode.empty() ? defaultViewMode : mode; }

private:
    static constexpr std::string_view defaultViewMode = "map";

    std::string viewMode{defaultViewMode};
};

} // namespace shell
} // namespace bt6::ui

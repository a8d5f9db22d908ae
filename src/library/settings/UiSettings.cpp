/*
 * Gives typed access to the user's preferences, which lie as text under string keys in one JUCE
 * properties file. Every instance points to the same shared store, which is made with the first
 * instance and goes with the last. Before JUCE parses the file, the store has it checked as plain
 * XML and moved aside if it fails; the new path waits behind a lock until someone takes it.
 * Getters supply a default for a missing key, and some also bring a stored value into the range on
 * offer.
 */
#include "library/settings/UiSettings.h"

#include "core/Utf8.h"
#include "library/folders/LibraryFolders.h"
#include "library/settings/PlainXml.h"
#include "library/settings/TrimLevels.h"
#include "platform/StaleDrafts.h"
#include "platform/UserFolders.h"

#include <mutex>
#include <utility>

namespace bt6::ui {
namespace {

// These names are in the users' saved files: under a changed key, the old value is no longer found
// and the default applies.
constexpr std::string_view knobModeKey = "ui.knobMode";
constexpr std::string_view autoTrimKey = "ui.library.autoTrimOnImport";
constexpr std::string_view trimStartKey = "ui.library.autoTrimStartDb";
constexpr std::string_view trimEndKey = "ui.library.autoTrimEndDb";
constexpr std::string_view locationsKey = "ui.library.locations";
constexpr const char* standaloneSettingsName = "Brontal 6.settings";

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    return options;
}

struct SetAside {
    std::mutex lock;
    juce::File file;
};

// Made on first use, and kept outside the store so that the path is still there to be taken after
// the last settings instance has gone.
SetAside& setAside()
{
    static SetAside aside;
    return aside;
}

/// JUCE's XML reader can loop for ever or read past its buffer on a file that is not well formed, and what the
/// settings are saved as is always of the plain kind. Anything else is moved aside whole, to "<name>.unreadable",
/// before that reader sees it, and the settings start empty, as for any other damaged file.
juce::File readableSettingsFile()
{
    auto file = UiSettings::settingsFile();
    juce::MemoryBlock bytes;
    // A file that is missing, cannot be loaded or is empty has nothing to move aside, so its path
    // is returned as it is.
    if (!file.existsAsFile() || !file.loadFileAsData(bytes) || bytes.isEmpty())
        return file;
    if (lib::isPlainXml({static_cast<const char*>(bytes.getData()), bytes.getSize()}))
        return file;
    // The suffix is added to the present extension, so x.settings becomes x.settings.unreadable.
    // The path is noted only when the move succeeded.
    if (const auto aside = file.withFileExtension(file.getFileExtension() + ".unreadable"); file.moveFileTo(aside)) {
        const std::scoped_lock hold(setAside().lock);
        setAside().file = aside;
    }
    return file;
}

} // namespace

struct UiSettings::Store {
    // The argument is evaluated before the constructor runs, and the constructor loads the file;
    // this is what puts the check ahead of JUCE's parser. It is repeated whenever a new store is
    // made.
    juce::PropertiesFile file{readableSettingsFile(), fileOptions()};
};

// Defaulted here because Store is an incomplete type in the header, and the shared pointer needs
// it whole to make and delete it.
UiSettings::UiSettings() = default;
UiSettings::~UiSettings() = default;

juce::File UiSettings::settingsFile()
{
    return juce::File(core::utf8(platform::userConfigFolder())).getChildFile("CorvaneLabs/Brontal6/Brontal6.settings");
}

juce::File UiSettings::takeSetAside()
{
    const std::scoped_lock hold(setAside().lock);
    // Taking the path leaves an empty one behind, so of several callers only one gets to report
    // it.
    return std::exchange(setAside().file, juce::File());
}

void UiSettings::removeInterruptedSaves()
{
    // JUCE saves settings through a sibling draft: these settings, and the standalone program's own window and
    // device settings, which JUCE keeps in "~/.config/<program name>.settings".
    for (const auto& file : {settingsFile(), juce::File("~/.config").getChildFile(standaloneSettingsName)}) {
        const auto target = file.getFileName().toStdString();
        fs::removeStaleFiles(file.getParentDirectory().getFullPathName().toStdString(),
                             [&](const std::string& name) { return fs::isJuceDraftName(name, target); });
    }
}

juce::PropertiesFile& UiSettings::values() const
{
    return store->file;
}

bool UiSettings::containsKey(std::string_view key) const
{
    return values().containsKey(core::utf8(key));
}

bool UiSettings::getBoolValue(std::string_view key, bool fallback) const
{
    return values().getBoolValue(core::utf8(key), fallback);
}

int UiSettings::getIntValue(std::string_view key, int fallback) const
{
    return values().getIntValue(core::utf8(key), fallback);
}

double UiSettings::getDoubleValue(std::string_view key, double fallback) const
{
    return values().getDoubleValue(core::utf8(key), fallback);
}

std::string UiSettings::getString(std::string_view key, std::string_view fallback) const
{
    return values().getValue(core::utf8(key), core::utf8(fallback)).toStdString();
}

void UiSettings::setValue(std::string_view key, const juce::var& value)
{
    values().setValue(core::utf8(key), value);
}

void UiSettings::setString(std::string_view key, std::string_view text)
{
    setValue(key, core::utf8(text));
}

bool UiSettings::saveNow()
{
    // Also true when there was nothing to save.
    return values().saveIfNeeded();
}

lib::KnobMode UiSettings::knobMode() const
{
    // Anything but the exact text "circular" counts as linear, a missing key included.
    return getString(knobModeKey) == "circular" ? lib::KnobMode::Circular : lib::KnobMode::Linear;
}

void UiSettings::setKnobMode(lib::KnobMode mode)
{
    setString(knobModeKey, mode == lib::KnobMode::Circular ? "circular" : "linear");
}

lib::trim::AutoTrim UiSettings::autoTrim() const
{
    const lib::trim::AutoTrim defaults;
    // A stored level that is not on offer moves to the nearest one: a start of -50 becomes -48,
    // and -51, midway between -48 and -54, becomes -48 too. The defaults go through the same
    // snapping.
    return {getBoolValue(autoTrimKey, defaults.enabled),
            {lib::snapTrimStartDb(getIntValue(trimStartKey, defaults.thresholds.startDb)),
             lib::snapTrimEndDb(getIntValue(trimEndKey, defaults.thresholds.endDb))}};
}

void UiSettings::setAutoTrim(const lib::trim::AutoTrim& trim)
{
    setValue(autoTrimKey, trim.enabled);
    setValue(trimStartKey, trim.thresholds.startDb);
    setValue(trimEndKey, trim.thresholds.endDb);
    saveNow();
    // Read back through autoTrim and not passed on directly, so that imports use the snapped
    // thresholds even if the caller's were not on offer. The values must therefore be set before
    // this.
    lib::trim::setAutoTrimSettings(autoTrim());
}

bool UiSettings::hasLibraryLocations() const
{
    // Tells a user who has never stored locations from one who stored an empty text, which
    // getString alone cannot do.
    return containsKey(locationsKey);
}

lib::LibraryLocations UiSettings::libraryLocations() const
{
    return lib::LibraryLocations::fromText(lib::defaultQubFolder().getFullPathName().toStdString(),
                                           getString(locationsKey));
}

void UiSettings::setLibraryLocations(const lib::LibraryLocations& locations)
{
    setString(locationsKey, locations.toText());
}

bool UiSettings::defaultFolderExists()
{
    return lib::defaultQubFolder().isDirectory();
}

std::string UiSettings::primaryLibraryFolder() const
{
    for (const auto& row : lib::libraryLocationRows(libraryLocations().folders(defaultFolderExists())))
        if (!row.missing)
            return row.path;
    return {};
}

} // namespace bt6::ui

// The library's places as the settings file keeps them (mode 0), and the settings file itself (mode 1).

#include "fuzz/FuzzInput.h"
#include "library/folders/LibraryLocations.h"
#include "library/settings/UiSettings.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    // An even first byte sends the rest through the places text alone, an odd one through a whole
    // settings file.
    const bool placesOnly = fuzz::takeMode(bytes) % 2 == 0;
    const auto text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (placesOnly) {
        (void)lib::LibraryLocations::fromText("/home/user/Brontal6", text).toText();
        return 0;
    }
    (void)fuzz::fileOf({}, "start");
    const auto file = ui::UiSettings::settingsFile();
    file.getParentDirectory().createDirectory();
    // The bytes are on disk before the settings object exists, so whatever it loads from
    // settingsFile() is this input and not the one before.
    file.replaceWithData(bytes.data(), bytes.size());
    const ui::UiSettings settings;
    (void)settings.libraryLocations();
    return 0;
}

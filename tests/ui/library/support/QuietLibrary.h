#pragma once

#include "ui/library/model/LibraryModelHooks.h"

// The library model's interfaces as a test starts them: nothing loads, plays or is asked of the community, no two
// files are one set, and automatic previews are off. A test overrides what it watches.
namespace bt6::ui::library::test {

struct QuietSets : LibrarySets {
    void loadEntry(int, const QubEntry&) override {}
    bool isSameFile(const std::string&, const std::string&) override { return false; }
    void favouriteToggled(int, int) override {}
};

struct QuietPreviews : LibraryPreviews {
    void previewEntry(int, const QubEntry&, int) override {}
    void stopPreview() override {}
    logic::ListPreviewTransport previewTransport() override { return {}; }
    bool autoPreviewEnabled() override { return false; }
    std::uint32_t nowMs() override { return 0; }
};

struct QuietCommunityRows : CommunityRows {
    void previewCommunityEntry(int, const QubEntry&) override {}
    void openCommunityEntry(int, const QubEntry&) override {}
    void updateCommunityFile(const std::string&) override {}
};

} // namespace bt6::ui::library::test

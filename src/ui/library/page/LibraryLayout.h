#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library {

/// Where the parts of the library page lie. Painting, hit testing and the tests share it. An empty rectangle
/// hides nothing by itself: the `shows` flags say what is placed.
struct LibraryLayout {
    struct Request {
        juce::Rectangle<int> bounds;
        bool compact = false;
        bool liveNote = false;  ///< The live note card has a note to show.
        bool fullPage = false;  ///< The community pane shows a page of its own, or the terms card shows.
        bool browser = false;   ///< The mode is "browser".
        bool community = false; ///< The community pane or the terms card takes the panes' room.
        bool stemChips = true;
        int stemChipsWidth = 0; ///< Preferred.
        int editQubWidth = 0, newQubWidth = 0;
        int sampleLabelWidth = 0;  ///< Of "SAMPLE:".
        bool loadedSample = false; ///< The loaded line shows a sample.
        int loadedNaturalWidth = 0;
        int searchRowMinWidth = 0;
        bool includedBanner = false;
        int includedBannerHeight = 0;
        bool importBanner = false;
        int categoryWidth = 0; ///< Fitted to its texts.
    };

    static LibraryLayout of(const Request&);

    static constexpr int rowHeight = 28, liveNoteHeight = 58, importBannerHeight = 64;
    static constexpr int rightColumnWidth = 336, fileBrowserLeastWidth = 336;

    bool showsLiveNote = false, showsHeader = false, showsButtons = false, showsLoadedLine = false;
    juce::Rectangle<int> liveNote, stemChips, autoPreview, editQub, newQub, loadedLine, searchRow;
    juce::Rectangle<int> includedBanner, importBanner, community;
    juce::Rectangle<int> fileBrowser, browseMap, matchMap, category, rankedList;
};

} // namespace bt6::ui::library

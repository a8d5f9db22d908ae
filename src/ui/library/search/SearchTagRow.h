#pragma once

#include "core/Clock.h"
#include "ui/library/search/LibSearchBox.h"
#include "ui/library/search/LibViewRadio.h"
#include "ui/widgets/buttons/B6Chip.h"

#include <array>
#include <functional>
#include <memory>

namespace bt6::ui::library {

inline constexpr int tagChipCount = 6;
using TagWords = std::array<juce::String, tagChipCount>;

/// The words of the six tag chips for a lane (kick 0 .. crash 5); other lanes get the tom sizes and two blanks.
TagWords tagWordsForLane(int lane);

/// Where the search row's items go.
struct SearchRowLayout {
    juce::Rectangle<int> search, store, radio, favourites;
    std::array<juce::Rectangle<int>, tagChipCount> tags;
};

/// Items are taken from the right of `row`, each followed by a 7 px gap; one that does not fit keeps its width and is
/// centred on what was left. A store width of 0 leaves no room for the store chip. The search box takes what remains
/// at the left.
SearchRowLayout layOutSearchRow(juce::Rectangle<int> row, int storeWidth, int radioWidth,
                                const std::array<int, tagChipCount>& tagWidths);

/// The library page's search row: the search box, six tag chips whose words follow the lane, the favourites chip, the
/// mode radio and, once there is a store, the store chip. It holds no library state; the page wires it to its models.
/// Message thread.
class SearchTagRow : public juce::Component, private juce::Timer {
public:
    SearchTagRow();
    ~SearchTagRow() override;

    /// Nothing when all six are the current words; otherwise the chips fade out, take them and fade in (120 ms).
    void setTagWords(const TagWords&);
    const TagWords& getTagWords() const noexcept { return tagWords; }

    /// The width of everything right of the search box.
    int preferredWidth() const;

    widgets::B6Chip& tagChip(int index) { return *tagChips[static_cast<std::size_t>(index)]; }
    widgets::B6Chip& favourites() { return *favouritesChip; }
    widgets::B6Chip& store() { return *storeChip; }

    /// The store chip is hidden, and takes no room, until the page has a store to open.
    void setStoreShown(bool);

    void resized() override;

    std::function<void(unsigned int bit)> onTagToggled;
    std::function<void()> onFavouritesToggled;
    std::function<void()> onStore;

    LibSearchBox searchBox;
    LibViewRadio radio;

    /// High-resolution milliseconds; tests move it instead of waiting.
    std::function<double()> clockMs = core::monotonicMillis;

    /// Advances the fade to the clock's time; the timer calls it every 16 ms.
    void timerCallback() override;

    enum class Fade { Idle = -1, Out = 0, In = 1 };
    Fade fadePhase() const noexcept { return fade; }

private:
    void setChipOpacity(float opacity);
    int storeWidth() const; ///< 0 while the chip is hidden.
    void takeNewWords();

    std::array<std::unique_ptr<widgets::B6Chip>, tagChipCount> tagChips;
    std::array<unsigned int, tagChipCount> tagBits{1, 2, 4, 8, 16, 32};
    TagWords tagWords;
    Fade fade = Fade::Idle;
    double fadeStartMs = 0.0;
    std::array<int, tagChipCount> opacityBytes{};
    std::unique_ptr<widgets::B6Chip> favouritesChip;
    std::unique_ptr<widgets::B6Chip> storeChip;
};

} // namespace bt6::ui::library

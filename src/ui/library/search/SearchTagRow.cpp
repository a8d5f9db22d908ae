/*
 * Lays out the search row from right to left and fades the tag chips when their words change.
 * Clicks on the chips go out through callbacks, with a tag reported as its bit rather than its
 * word. New words are stored at once, but the chips take them halfway through the fade, when they
 * are invisible. The timer runs just for the duration of a fade.
 */
#include "ui/library/search/SearchTagRow.h"

#include "core/Utf8.h"
#include "ui/widgets/displays/NameTips.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::library {
namespace {

constexpr int itemGap = 7;
constexpr int itemHeight = 28;
constexpr int favouritesWidth = 28;
constexpr int fadeFrameMs = 16;
constexpr double fadeHalfMs = 60.0;

void setWord(widgets::B6Chip& chip, const juce::String& word)
{
    if (chip.getButtonText() != word)
        chip.setButtonText(word);
    setNameAndTitle(chip, word);
}

} // namespace

TagWords tagWordsForLane(int lane)
{
    switch (lane) {
    case 0: return {"SUB", "PUNCH", "CLICK", "BOXY", "TIGHT", "BOOMY"};
    case 1: return {"CRACK", "FAT", "WIRES", "RINGY", "TIGHT", "PICCOLO"};
    case 2: return {"CLOSED", "OPEN", "SLOSHY", "CRISP", "DARK", "TRASHY"};
    case 3: return {"DEEP", "HIGH", "BOOMY", "DEAD", "SNAP", "RINGY"};
    case 4:
    case 5: return {"PINGY", "WASHY", "DARK", "SHIMMER", "TRASHY", "FAST"};
    default: return {"FLOOR", "LOW", "MID", "HIGH", "", ""};
    }
}

SearchRowLayout layOutSearchRow(juce::Rectangle<int> row, int storeWidth, int radioWidth,
                                const std::array<int, tagChipCount>& tagWidths)
{
    const int height = std::min(row.getHeight(), itemHeight);
    auto free = row;
    // Taking 90 px from a free width of 400 puts the item at x = 310 and leaves 303. With just 50
    // left, the item stays 90 wide, is centred on those 50 and uses them up, so later items and
    // the search box find no width.
    const auto take = [&](int width) {
        juce::Rectangle<int> item;
        if (free.getWidth() >= width) {
            item = free.removeFromRight(width);
        } else {
            item = juce::Rectangle<int>(width, row.getHeight()).withCentre(free.getCentre()).withY(row.getY());
            free.removeFromRight(free.getWidth());
        }
        free.removeFromRight(std::min(itemGap, free.getWidth()));
        return item.withSizeKeepingCentre(width, height);
    };

    SearchRowLayout layout;
    if (storeWidth > 0)
        layout.store = take(storeWidth);
    layout.radio = take(radioWidth);
    layout.favourites = take(favouritesWidth);
    // Items are taken from the right, so the last tag goes first and tag 0 ends up leftmost.
    for (int i = tagChipCount - 1; i >= 0; --i)
        layout.tags[static_cast<std::size_t>(i)] = take(tagWidths[static_cast<std::size_t>(i)]);
    layout.search = free.withSizeKeepingCentre(free.getWidth(), height);
    return layout;
}

SearchTagRow::SearchTagRow() : tagWords(tagWordsForLane(1))
{
    setNameAndTitle(*this, "Library filters");
    setName("Library head");
    addAndMakeVisible(searchBox);

    for (int i = 0; i < tagChipCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        auto& chip = *(tagChips[index] = std::make_unique<widgets::B6Chip>(tagWords[index]));
        setWord(chip, tagWords[index]);
        // Matches a new component's full alpha, because setChipOpacity skips a chip whose stored
        // byte is unchanged.
        opacityBytes[index] = 255;
        chip.onClick = [this, index] {
            if (onTagToggled)
                onTagToggled(tagBits[index]);
        };
        addAndMakeVisible(chip);
    }

    favouritesChip = std::make_unique<widgets::B6Chip>("Favorites");
    favouritesChip->glyph = GlyphKind::heart;
    favouritesChip->shape = widgets::B6Chip::Shape::Rounded;
    favouritesChip->setTitle("Favorites filter");
    setComponentTag(*favouritesChip, "Favorites");
    favouritesChip->onClick = [this] {
        if (onFavouritesToggled)
            onFavouritesToggled();
    };
    addAndMakeVisible(*favouritesChip);

    storeChip = std::make_unique<widgets::B6Chip>(core::utf8("STORE ▸"));
    storeChip->setClickingTogglesState(false);
    storeChip->setTitle("Store");
    storeChip->onClick = [this] {
        if (onStore)
            onStore();
    };
    addChildComponent(*storeChip);

    addAndMakeVisible(radio);
}

SearchTagRow::~SearchTagRow()
{
    stopTimer();
}

void SearchTagRow::setStoreShown(bool shown)
{
    if (storeChip->isVisible() == shown)
        return;
    storeChip->setVisible(shown);
    // A change of visibility does not lay the row out by itself.
    resized();
}

int SearchTagRow::storeWidth() const
{
    return storeChip->isVisible() ? storeChip->bestWidth() : 0;
}

void SearchTagRow::setTagWords(const TagWords& words)
{
    if (words == tagWords)
        return;
    // The chips still carry the old words here; takeNewWords hands them over later. A call during
    // a fade starts it again from the fade-out, with the latest words.
    tagWords = words;
    fade = Fade::Out;
    fadeStartMs = clockMs();
    startTimer(fadeFrameMs);
    resized();
}

int SearchTagRow::preferredWidth() const
{
    // Counts the same widths and gaps as layOutSearchRow. Without a store, a 120 px radio and six
    // 50 px chips make 120 + 28 + 14 + 6 * 57 = 504, so a 700 px row leaves 196 for the search
    // box.
    int width = radio.contentWidth() + favouritesWidth + 2 * itemGap;
    if (storeWidth() > 0)
        width += storeWidth() + itemGap;
    for (const auto& chip : tagChips)
        width += chip->bestWidth() + itemGap;
    return width;
}

void SearchTagRow::resized()
{
    std::array<int, tagChipCount> tagWidths{};
    for (std::size_t i = 0; i < tagChips.size(); ++i)
        tagWidths[i] = tagChips[i]->bestWidth();

    const auto layout = layOutSearchRow(getLocalBounds(), storeWidth(), radio.contentWidth(), tagWidths);
    storeChip->setBounds(layout.store);
    radio.setBounds(layout.radio);
    favouritesChip->setBounds(layout.favourites);
    for (std::size_t i = 0; i < tagChips.size(); ++i)
        tagChips[i]->setBounds(layout.tags[i]);
    searchBox.setBounds(layout.search);
}

void SearchTagRow::setChipOpacity(float opacity)
{
    // The clamp matters because a late timer tick gives values below 0 or above 1. Comparing whole
    // bytes avoids setting an alpha that would not change; 0.25 is stored as 64.
    const int byte = juce::roundToInt(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
    for (std::size_t i = 0; i < tagChips.size(); ++i)
        if (opacityBytes[i] != byte) {
            opacityBytes[i] = byte;
            tagChips[i]->setAlpha(static_cast<float>(byte) / 255.0f);
        }
}

void SearchTagRow::takeNewWords()
{
    for (std::size_t i = 0; i < tagChips.size(); ++i)
        setWord(*tagChips[i], tagWords[i]);
    // The new words change the chips' best widths, so the row is laid out again while they are
    // invisible.
    resized();
    repaint();
}

void SearchTagRow::timerCallback()
{
    // Both halves count from the same start, which is why the fade-in subtracts 1. At 16 ms the
    // opacity is 0.73; at 64 ms it is clamped to 0 and the words change; at 80 ms it is 0.33; at
    // 128 ms the fade ends.
    const double elapsed = clockMs() - fadeStartMs;
    if (fade == Fade::Out) {
        setChipOpacity(static_cast<float>(1.0 - elapsed / fadeHalfMs));
        if (elapsed >= fadeHalfMs) {
            takeNewWords();
            fade = Fade::In;
        }
    } else if (fade == Fade::In) {
        setChipOpacity(static_cast<float>(elapsed / fadeHalfMs - 1.0));
        if (elapsed >= 2.0 * fadeHalfMs) {
            setChipOpacity(1.0f);
            fade = Fade::Idle;
            stopTimer();
        }
    } else {
        stopTimer();
    }
}

} // namespace bt6::ui::library

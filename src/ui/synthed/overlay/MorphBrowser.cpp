/*
 * Lists one folder of morph files at a time and turns clicks into a selection, a change of folder
 * or a file for the card. rescan() rebuilds the rows from the folders that the owner's hooks name,
 * and painting and hit testing both work from those rows and the scroll offset. A single click
 * only marks a row; a double-click opens a folder and rescans, or passes the file to
 * MorphCard::chooseFile(), which may put an error in the message shown here.
 */
#include "ui/synthed/overlay/MorphBrowser.h"

#include "ui/synthed/overlay/MorphCard.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::synthed {
namespace {

constexpr TypeSpec messageType = type::body;
constexpr TypeSpec rowType = type::menu;
// Pixels scrolled for a wheel delta of 1.
constexpr float wheelPixels = 48.0f;

} // namespace

MorphBrowser::MorphBrowser(MorphCard* card) : owner(card)
{
    setName("Morph browser");
    setTitle("Morph file browser");
}

std::unique_ptr<juce::AccessibilityHandler> MorphBrowser::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::list);
}

logic::MorphRoots MorphBrowser::askRoots() const
{
    if (owner == nullptr)
        return {};
    // Each hook is optional, and an unset one counts as an empty File.
    const auto& hooks = owner->hooks();
    return {hooks.factoryMorphFolder ? hooks.factoryMorphFolder() : juce::File(),
            hooks.userMorphFolder ? hooks.userMorphFolder() : juce::File()};
}

logic::MorphRoots MorphBrowser::roots() const
{
    const auto asked = askRoots();
    return logic::existingRoots(asked.shipped, asked.user);
}

void MorphBrowser::rescan()
{
    rows.clear();
    message.clear();
    scroll = 0.0f;
    const auto asked = askRoots();
    const auto found = logic::existingRoots(asked.shipped, asked.user);
    // With no base folder the rows stay empty, and paint() shows the message instead.
    if (found.base() == juce::File()) {
        message = logic::missingRootsMessage(asked);
        repaint();
        return;
    }
    // The folder is empty only until a listing has set it, so the remembered one is used at the
    // start and later calls stay where the user went.
    if (folder == juce::File()) {
        const auto remembered = owner != nullptr && owner->hooks().lastMorphFolder ? owner->hooks().lastMorphFolder()
                                                                                    : std::string();
        folder = logic::startFolder(found, remembered);
    }
    // The folder may have been deleted or moved since the last listing.
    if (!folder.isDirectory())
        folder = found.base();
    rows = logic::listMorphFolder(found, folder);
    // Row numbers can change with each listing, so the chosen file is found again by its path.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isFolder && rows[i].path == selectedPath)
            selectedRow = static_cast<int>(i);
    repaint();
}

int MorphBrowser::rowAt(float y) const
{
    // Rounds down rather than towards zero, so the inset above the first row stays outside.
    // Unscrolled, y = 2 gives -0.1 and so -1, while y = 30 gives 1.3 and so row 1.
    const int row = static_cast<int>(std::floor((y - listInset + scroll) / rowHeight));
    return row < 0 || row >= static_cast<int>(rows.size()) ? -1 : row;
}

void MorphBrowser::mouseDown(const juce::MouseEvent& event)
{
    const int row = rowAt(event.position.y);
    if (row < 0)
        return;
    selectedRow = row;
    // Clicking a folder highlights it but leaves the chosen file alone.
    if (!rows[static_cast<std::size_t>(row)].isFolder)
        selectedPath = rows[static_cast<std::size_t>(row)].path;
    repaint();
}

void MorphBrowser::mouseDoubleClick(const juce::MouseEvent& event)
{
    const int index = rowAt(event.position.y);
    if (index < 0 || owner == nullptr)
        return;
    // Copied, so the path does not refer into rows, which a rescan clears.
    const auto row = rows[static_cast<std::size_t>(index)];
    // Tested before isFolder, so that a parent row goes up through parentFolder() even if it is
    // marked as a folder too.
    if (row.isParent) {
        folder = logic::parentFolder(roots(), folder);
    } else if (row.isFolder) {
        folder = juce::File(juce::String::fromUTF8(row.path.c_str()));
    } else {
        owner->chooseFile(row.path);
        return;
    }
    owner->rememberFolder(folder);
    rescan();
}

void MorphBrowser::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float next = scroll - wheel.deltaY * wheelPixels;
    // Stops at both ends. With 20 rows the content is 408 high, so a list 200 high scrolls to 208
    // at most; a list that fits stays at 0.
    scroll = next < 0.0f ? 0.0f : std::min(next, static_cast<float>(std::max(0, contentHeight() - getHeight())));
    repaint();
}

void MorphBrowser::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, std::min(bounds.getHeight() / 2.0f, Theme::cornerRadius), ThemeColour::popup,
                        ThemeColour::outline);
    const int w = getWidth(), h = getHeight();
    if (message.isNotEmpty()) {
        g.setColour(themeColour(ThemeColour::warning));
        g.setFont(makeFont(messageType));
        g.drawFittedText(message, {8, 6, std::max(0, w - 16), std::max(0, h - 12)}, juce::Justification::topLeft, 3);
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float top = listInset + rowHeight * static_cast<float>(i) - scroll;
        // Skips rows that lie wholly above or below the view.
        if (top + rowHeight < 0.0f || top > static_cast<float>(h))
            continue;
        const bool selected = static_cast<int>(i) == selectedRow;
        if (selected)
            fillAndStrokeThemed(g, {4.0f, top + 1.0f, std::max(0.0f, w - 8.0f), 18.0f}, std::min(10.0f, Theme::cornerRadius),
                                ThemeColour::raised, ThemeColour::outline);
        const auto& row = rows[i];
        const auto colour = row.isFolder ? ThemeColour::textMuted : selected ? ThemeColour::accent : ThemeColour::textStrong;
        paintText(g, row.label, rowType, colour,
                  {12, static_cast<int>(top), std::max(0, w - 24), rowHeight}, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
    }
}

} // namespace bt6::ui::synthed

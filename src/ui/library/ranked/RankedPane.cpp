#include "ui/library/ranked/RankedPane.h"

#include "core/Utf8.h"
#include "core/log/Trace.h"
#include "platform/Trash.h"
#include "ui/library/browse/DeletePrompt.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::library {
namespace {

constexpr int scrollbarShowMs = 900;
constexpr int scrollbarFadeTickMs = 120;

} // namespace

RankedPane::RankedPane(LibraryViewModel& viewModel) : model(viewModel)
{
    setNameAndTitle(*this, "Ranked samples");
    setName("Library ranked");
    setWantsKeyboardFocus(true);

    searchBox.setPlaceholder("Search samples");
    searchBox.onTextChanged = [this](const juce::String& text) { searchChanged(text); };
    addChildComponent(searchBox);

    fence.onDone = [self = SafePointer(this)] {
        if (self != nullptr)
            self->loadAfterFence();
    };
}

RankedPane::~RankedPane()
{
    stopTimer();
    unlink();
}

void RankedPane::setEmbedded(bool shouldEmbed, bool shouldBeBare)
{
    embedded = shouldEmbed;
    bare = shouldBeBare;
    searchBox.setVisible(embedded);
    resized();
    repaint();
}

void RankedPane::setTopPad(int pixels)
{
    scroll.topInset = pixels;
    repaint();
}

ranked::Geometry RankedPane::geometry() const noexcept
{
    return {getWidth(), getHeight(), embedded};
}

void RankedPane::changed()
{
    if (onChanged)
        onChanged();
}

// --- The current list ------------------------------------------------------------------------------------------

std::vector<int> RankedPane::rankedRows()
{
    return model.visibleRows();
}

const QubEntry* RankedPane::entryOfRow(int row)
{
    model.ensureRows();
    if (!juce::isPositiveAndBelow(row, static_cast<int>(model.current.rows.size())))
        return nullptr;
    const auto ref = model.current.rows[static_cast<std::size_t>(row)];
    if (!isLane(ref.lane))
        return nullptr;
    const auto& list = model.laneList(ref.lane);
    return juce::isPositiveAndBelow(ref.index, static_cast<int>(list.size()))
               ? &list[static_cast<std::size_t>(ref.index)]
               : nullptr;
}

int RankedPane::laneOfRow(int row)
{
    model.ensureRows();
    return juce::isPositiveAndBelow(row, static_cast<int>(model.current.rows.size()))
               ? model.current.rows[static_cast<std::size_t>(row)].lane
               : model.shared.lane;
}

RankedRowKey RankedPane::keyOfRow(int row)
{
    const auto* entry = entryOfRow(row);
    return entry != nullptr ? RankedRowKey::of(*entry, laneOfRow(row)) : RankedRowKey{};
}

RankedRowKey RankedPane::selectedKey()
{
    model.ensureRows();
    return keyOfRow(model.current.cursor);
}

int RankedPane::positionOfKey(const std::vector<int>& rows, const RankedRowKey& key)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keyOfRow(rows[i]) == key)
            return static_cast<int>(i);
    return -1;
}

int RankedPane::rowOfKey(const RankedRowKey& key)
{
    if (key.isEmpty())
        return -1;
    model.ensureRows();
    for (int row = 0; row < static_cast<int>(model.current.rows.size()); ++row)
        if (keyOfRow(row) == key)
            return row;
    return -1;
}

int RankedPane::selectedPosition(const std::vector<int>& rows)
{
    const auto found = std::find(rows.begin(), rows.end(), model.current.cursor);
    return model.current.cursor >= 0 && found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
}

// --- Syncing, revealing and the peer ---------------------------------------------------------------------------

void RankedPane::syncFromModel()
{
    searchBox.setTextIfDifferent(utf8(model.shared.filters.searchText));
    const auto key = selectedKey();
    const auto signature = model.listSignature();
    if (key != shownKey || signature != shownSignature) {
        realignAnchor = anchored && !key.path.empty() && key == anchorKey && signature != shownSignature;
        shownKey = key;
        shownSignature = signature;
        revealPending = true;
    }
    revealSelectionIfNeeded();
    repaint();
}

void RankedPane::revealSelectionIfNeeded()
{
    const auto count = model.shared.revealCount;
    if (!revealPending && count == revealCountSeen)
        return;
    if (model.shared.mode == "browser" || !isVisible())
        return;
    const bool alignTop =
        (count != revealCountSeen && count == model.shared.scrollRevealCount) || (revealPending && realignAnchor);
    if (scrollToSelection(false, alignTop)) {
        revealPending = false;
        realignAnchor = false;
        revealCountSeen = count;
    }
}

bool RankedPane::scrollToSelection(bool propagate, bool alignTop)
{
    const auto g = geometry();
    if (g.width < 1 || g.listHeight() == 0)
        return false;

    const auto rows = rankedRows();
    const int count = static_cast<int>(rows.size());
    clampScroll(count);
    const int position = selectedPosition(rows);
    if (position >= 0) {
        const int most = maxOffset(count);
        if (alignTop) {
            scroll.scrollY = std::clamp(ranked::rowPitch * position, 0, most);
            anchored = true;
            anchorKey = selectedKey();
        } else {
            anchored = false;
            const int rowTop = ranked::rowPitch * position;
            const bool inWindow =
                rowTop < scroll.scrollY + g.listHeight() && rowTop + ranked::rowPitch > scroll.scrollY;
            if (!embedded || inWindow) {
                scroll.scrollY = ranked::revealOffset(position, scroll.scrollY, g.listHeight(), most);
            } else {
                const auto paging = ranked::Paging::of(count, g.listHeight());
                const int page = std::min(paging.lastPage(), position / paging.rowsPerPage);
                scroll.scrollY = std::clamp(ranked::rowPitch * paging.rowsPerPage * page, 0, most);
            }
        }
        repaint();
    }
    if (propagate)
        if (auto* other = dynamic_cast<RankedPane*>(peer.get()))
            other->scrollToSelection(false, false);
    return position >= 0;
}

void RankedPane::link(RankedPane& pagePane, RankedPane& samplePane)
{
    pagePane.unlink();
    samplePane.unlink();
    pagePane.peer = &samplePane;
    samplePane.peer = &pagePane;
    pagePane.syncPeerScroll();
}

void RankedPane::unlink()
{
    if (auto* other = dynamic_cast<RankedPane*>(peer.get()); other != nullptr && other->peer.get() == this)
        other->peer = nullptr;
    peer = nullptr;
}

void RankedPane::syncPeerScroll()
{
    auto* other = dynamic_cast<RankedPane*>(peer.get());
    const auto rows = rankedRows();
    if (other == nullptr || rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    clampScroll(count);
    const int start = std::min(count - 1, scroll.scrollY / ranked::rowPitch);
    for (int i = start; i < count; ++i)
        if (other->showKeyAt(keyOfRow(rows[static_cast<std::size_t>(i)])))
            return;
    for (int i = start - 1; i >= 0; --i)
        if (other->showKeyAt(keyOfRow(rows[static_cast<std::size_t>(i)])))
            return;
}

bool RankedPane::showKeyAt(const RankedRowKey& key)
{
    if (key.path.empty())
        return false;
    const auto rows = rankedRows();
    const int position = positionOfKey(rows, key);
    if (position < 0)
        return false;
    const int count = static_cast<int>(rows.size());
    anchored = false;
    clampScroll(count);
    scroll.scrollY = std::clamp(ranked::rowPitch * position, 0, maxOffset(count));
    repaint();
    return true;
}

// --- Scrolling -------------------------------------------------------------------------------------------------

int RankedPane::maxOffset(int rowCount)
{
    return scroll.maxScroll(rowCount, geometry().scrollViewport());
}

void RankedPane::clampScroll(int rowCount)
{
    const auto signature = model.listSignature();
    if (signature != scroll.listSignature) {
        scroll.listSignature = signature;
        scroll.scrollY = 0;
    }
    scroll.clamp(rowCount, geometry().scrollViewport());
}

void RankedPane::setScrollOffset(int offset)
{
    clampScroll(static_cast<int>(rankedRows().size()));
    scroll.scrollY = std::clamp(offset, 0, maxOffset(static_cast<int>(rankedRows().size())));
    repaint();
}

int RankedPane::currentPage()
{
    if (!embedded)
        return 0;
    const int count = static_cast<int>(rankedRows().size());
    return ranked::Paging::of(count, geometry().listHeight()).currentPage(scroll.scrollY, maxOffset(count));
}

void RankedPane::goToPage(int target, int rowCount)
{
    const auto paging = ranked::Paging::of(rowCount, geometry().listHeight());
    scroll.scrollY = paging.offsetForTarget(target, scroll.scrollY, maxOffset(rowCount));
    flashScrollbar();
}

void RankedPane::flashScrollbar()
{
    scrollbarVisibleUntil = wallClockMs() + scrollbarShowMs;
    startTimer(scrollbarFadeTickMs);
    repaint();
}

void RankedPane::timerCallback()
{
    if (wallClockMs() >= scrollbarVisibleUntil)
        stopTimer();
    repaint();
}

void RankedPane::searchChanged(const juce::String& text)
{
    anchored = false;
    model.setSearchText(text.toStdString());
    scroll.scrollY = 0;
    repaint();
    changed();
    syncPeerScroll();
}

// --- Loading ---------------------------------------------------------------------------------------------------

void RankedPane::activate(int entryIndex, logic::ListPreviewGesture gesture)
{
    model.onActivate = [self = SafePointer(this)] {
        if (self != nullptr)
            self->fence.arm();
    };
    model.activateRow(entryIndex, static_cast<std::uint8_t>(gesture));
}

void RankedPane::loadAfterFence()
{
    traceLine(0x779, {traceSource, static_cast<int>(fence.lastReason()), fence.lastElapsedMs(), model.current.cursor});
    model.afterActivate();
}

void RankedPane::traceLine(std::uint16_t code, std::initializer_list<diag::TraceValue> values)
{
    if (onTrace)
        onTrace(utf8(core::formatTraceLine(code, diag::TraceArgs(values))));
}

// --- The menu --------------------------------------------------------------------------------------------------

RankedMenuFacts RankedPane::menuFactsFor(const QubEntry& entry)
{
    return {model.canPreview(entry), editAllowed, onEditQub != nullptr, onShareQub != nullptr};
}

void RankedPane::showContextMenu(int entryIndex, juce::Point<int> screenPos)
{
    const auto* entry = entryOfRow(entryIndex);
    if (entry == nullptr)
        return;
    const auto lines = rankedMenuLines(*entry, menuFactsFor(*entry));
    if (lines.empty())
        return;

    juce::PopupMenu menu;
    for (const auto& line : lines)
        menu.addItem(static_cast<int>(line.item), line.text, line.enabled);
    auto& root = edit::findEditorRoot(*this);
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(&root == this ? nullptr : &root)
                             .withTargetScreenArea({screenPos.x, screenPos.y, 1, 1});
    // The menu names its entry by key: the list may be re-sorted while it is open.
    menu.showMenuAsync(options, [self = SafePointer(this), key = keyOfRow(entryIndex)](int result) {
        if (self != nullptr)
            self->runMenuItem(result, key);
    });
}

void RankedPane::runMenuItem(int result, const RankedRowKey& key)
{
    const int row = rowOfKey(key);
    const auto* entry = entryOfRow(row);
    if (result == 0 || entry == nullptr)
        return;
    const auto item = static_cast<RankedMenuItem>(result);
    if (!isRankedMenuItemEnabled(item, *entry, menuFactsFor(*entry)))
        return;

    const juce::File file(utf8(entry->path));
    switch (item) {
    case RankedMenuItem::Preview: model.previewRow(row, -1); break;
    case RankedMenuItem::Delete: confirmDelete(file); break;
    case RankedMenuItem::EditQub: onEditQub(file); break;
    case RankedMenuItem::Favourite: model.toggleFavourite(row); break;
    case RankedMenuItem::Share: onShareQub(file); break;
    }
    changed();
}

void RankedPane::confirmDelete(const juce::File& file)
{
    browse::confirmDelete(*this, {file}, [self = SafePointer(this)](const std::vector<juce::File>& files) {
        if (self == nullptr)
            return;
        const auto folder = self->trashFolder.empty() ? platform::userTrashFolder() : self->trashFolder;
        if (const auto failed = browse::trashFiles(files, folder); !failed.empty()) {
            browse::showDeleteFailures(*self, failed);
            return;
        }
        if (self->onDeleted)
            self->onDeleted(files);
    });
}

std::unique_ptr<juce::AccessibilityHandler> RankedPane::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::list);
}

void RankedPane::visibilityChanged()
{
    revealSelectionIfNeeded();
}

void RankedPane::resized()
{
    searchBox.setBounds(geometry().searchBoxBounds());
    revealSelectionIfNeeded();
}

void RankedPane::focusGained(FocusChangeType)
{
    ++focusGains;
}

} // namespace bt6::ui::library

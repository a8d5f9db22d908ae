/*
 * Keeps the catalog's filters and turns them into the fields of a request, a local test of rows
 * and the filters label and empty-list texts. Typed text goes through a draft: setSearchDraft cuts
 * it and sets a deadline, and applyDueSearch moves it, trimmed, into the query once called at or
 * after that time. submitSearch skips the wait. applyDueSearch and setMinimum return whether
 * anything changed, so that the owner can leave its list alone when nothing did.
 */
#include "ui/community/logic/CatalogFilters.h"

#include <algorithm>
#include <string_view>

namespace bt6::ui::community::logic {
namespace {

constexpr int maxCheckedWords = 5;

// Bytes outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters stay intact.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// Steps from lead byte to lead byte, so a cut never splits a well-formed character. With a limit
// of 1, "éa" (C3 A9 61) gives length 2 for C3 and keeps both bytes of the "é". A byte that is no
// known lead counts as one code point.
std::string cutToCodePoints(const std::string& text, std::size_t limit)
{
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < limit) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if ((lead & 0xE0u) == 0xC0u)
            length = 2;
        else if ((lead & 0xF0u) == 0xE0u)
            length = 3;
        else if ((lead & 0xF8u) == 0xF0u)
            length = 4;
        // A sequence broken off at the end of the text would otherwise step past it.
        at = std::min(text.size(), at + length);
        ++count;
    }
    return text.substr(0, at);
}

std::string trimSpacesAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::uint32_t CatalogFilters::minimum(MinimumFilter which) const noexcept
{
    return which == MinimumFilter::DynamicGroups ? minDynamicGroups
           : which == MinimumFilter::RoundRobins ? minRoundRobins
                                                 : minArticulations;
}

bool CatalogFilters::hasMinimums() const noexcept
{
    return minDynamicGroups != 0 || minRoundRobins != 0 || minArticulations != 0;
}

bool CatalogFilters::hasTextOrMinimums() const noexcept
{
    return !text.empty() || hasMinimums();
}

bool CatalogFilters::isDefault() const noexcept
{
    return text.empty() && drumFilter == 0 && sortCode == sortKey::trending && !hasMinimums() && !showingAll;
}

void CatalogFilters::setSearchDraft(const std::string& typed, std::uint64_t nowMs)
{
    auto cut = cutToCodePoints(typed, searchLimit);
    if (cut == draft)
        return;
    // Each change moves the deadline on, so the query waits for a pause in typing; an unchanged
    // draft has returned above and keeps its deadline.
    draft = std::move(cut);
    dueMs = nowMs + searchDelayMs;
    pending = true;
}

bool CatalogFilters::applyDueSearch(std::uint64_t nowMs)
{
    if (!pending || nowMs < dueMs)
        return false;
    // Cleared before the comparison, so a draft that differs from the query only in outer spaces
    // is used up without a change.
    pending = false;
    auto trimmed = trimSpacesAndTabs(draft);
    if (trimmed == text)
        return false;
    text = std::move(trimmed);
    return true;
}

void CatalogFilters::submitSearch(const std::string& chosen)
{
    draft = cutToCodePoints(chosen, searchLimit);
    text = trimSpacesAndTabs(draft);
    // A draft typed earlier must not come due after the chosen text has taken its place.
    pending = false;
    drumFilter = 0;
    minDynamicGroups = minRoundRobins = minArticulations = 0;
    showingAll = false;
    if (sortCode == sortKey::bestMatch)
        sortCode = sortKey::trending;
}

bool CatalogFilters::setMinimum(MinimumFilter which, std::uint32_t value) noexcept
{
    auto& held = which == MinimumFilter::DynamicGroups ? minDynamicGroups
                 : which == MinimumFilter::RoundRobins ? minRoundRobins
                                                       : minArticulations;
    if (value == held)
        return false;
    held = value;
    return true;
}

void CatalogFilters::clear() noexcept
{
    draft.clear();
    text.clear();
    pending = false;
    sortCode = sortKey::trending;
    drumFilter = 0;
    minDynamicGroups = minRoundRobins = minArticulations = 0;
    showingAll = false;
}

void CatalogFilters::applyTo(CatalogQuery& q) const
{
    q.drum = drumKeyOfFilter(drumFilter);
    q.q = text;
    q.sort = sortWireKey(sortCode);
    q.min_dyn = minDynamicGroups;
    q.min_rr = minRoundRobins;
    q.min_art = minArticulations;
}

bool CatalogFilters::matchesLocally(const QubSummary& row) const
{
    if (row.stats.dynamic_groups < minDynamicGroups || row.stats.round_robins < minRoundRobins
        || row.stats.articulations < minArticulations)
        return false;
    if (text.empty())
        return true;
    std::string haystack;
    // The newline after each part keeps a word from matching across the end of one field and the
    // start of the next.
    for (const auto* part : {&row.name, &row.handle, &row.collection_name})
        haystack += lowerCopy(*part) + '\n';
    for (const auto& tag : row.tags)
        haystack += lowerCopy(tag) + '\n';
    const std::string needle = lowerCopy(text);
    int checked = 0;
    std::size_t start = 0;
    // Runs of spaces give empty words, which are passed over and not counted. For "a  b" the words
    // start at 0, 2 and 3, and the one at 2 is empty; the last word ends at the text's size, so
    // start then passes it and the loop stops.
    while (start <= needle.size() && checked < maxCheckedWords) {
        const auto end = std::min(needle.find(' ', start), needle.size());
        if (end > start) {
            ++checked;
            if (haystack.find(needle.substr(start, end - start)) == std::string::npos)
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string CatalogFilters::filtersLabel() const
{
    const int n = (minDynamicGroups != 0) + (minRoundRobins != 0) + (minArticulations != 0);
    return n > 0 ? "FILTERS \xc2\xb7 " + std::to_string(n) : "FILTERS";
}

std::string CatalogFilters::emptyText() const
{
    if (!text.empty())
        return "No QUBs match \xe2\x80\x9c" + text + "\xe2\x80\x9d";
    if (!hasMinimums()) {
        if (drumFilter != 0)
            return "No " + drumWord(drumKeyOfFilter(drumFilter)) + " QUBs yet";
        return "Be the first to share a QUB!";
    }
    return "No QUBs match these filters";
}

} // namespace bt6::ui::community::logic

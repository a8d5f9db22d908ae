/*
 * Decides which items of a folder become rows, how rows are ordered and how paths are split for
 * display. entryForPath gathers the facts from the disk and hands them to entryForDirectoryItem,
 * which applies the rules on hidden names, bundles and extensions; missingEntry can go by the
 * extension alone, having no item to ask. filterAndSort and sortEntries both order by entryLess,
 * so a change there shows in each of them. Nothing is kept between calls.
 */
#include "ui/library/browse/Entry.h"

#include "platform/FileTimes.h"
#include "platform/PathText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

namespace bt6::ui::library::browse {
namespace {

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

unsigned char lowered(char c) noexcept
{
    // Only A to Z are lowered. The result is unsigned so that the bytes of UTF-8 letters beyond
    // ASCII sort after the ASCII ones instead of turning negative.
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    // The ending must be given in lower case, as only the text is lowered. The size test comes
    // first because a shorter text would make the start position wrap round and substr throw.
    return text.size() >= ending.size() && fs::asciiLower(text.substr(text.size() - ending.size())) == ending;
}

/// Programs and plug-ins are folders to the file system but files to the user.
bool isBundle(std::string_view name)
{
    constexpr std::array<std::string_view, 5> endings{".app", ".bundle", ".vst3", ".component", ".framework"};
    return std::ranges::any_of(endings, [&](std::string_view ending) { return endsWithIgnoringCase(name, ending); });
}

std::string typeOf(const Entry& entry)
{
    // Folders share the empty type, so two of them tie by type and are ordered by name.
    return entry.isFolder() ? std::string() : fs::lowerExtension(entry.name);
}

/// Negative, zero or positive.
int compareByKey(SortKey key, const Entry& a, const Entry& b)
{
    // Compares instead of subtracting, since a 64-bit difference cut down to int could change its
    // sign.
    const auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
    case SortKey::modified: return three(a.modified, b.modified);
    case SortKey::added: return three(a.added, b.added);
    case SortKey::size: return three(a.size, b.size);
    case SortKey::type: return three(typeOf(a), typeOf(b));
    // Names count as equal here; entryLess then decides by natural order.
    case SortKey::name: break;
    }
    return 0;
}

} // namespace

EntryKind kindForName(std::string_view name)
{
    const auto extension = fs::lowerExtension(name);
    if (extension == "qub")
        return EntryKind::qub;
    return fs::isAudioFileExtension(name) ? EntryKind::audio : EntryKind::unlisted;
}

bool naturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const auto runEnd = [](std::string_view s, std::size_t from) {
                while (from < s.size() && isDigit(s[from]))
                    ++from;
                return from;
            };
            const auto skipZeros = [](std::string_view s, std::size_t from, std::size_t end) {
                // The last digit is kept even if it is a zero, so "000" becomes "0" and not an
                // empty run.
                while (from + 1 < end && s[from] == '0')
                    ++from;
                return from;
            };
            const auto endA = runEnd(a, i), endB = runEnd(b, j);
            const auto numberA = a.substr(skipZeros(a, i, endA), endA - skipZeros(a, i, endA));
            const auto numberB = b.substr(skipZeros(b, j, endB), endB - skipZeros(b, j, endB));
            // Without leading zeros the longer run is the larger number: in "Take 2" and "Take 10"
            // the sizes are 1 and 2. Nothing is converted to an integer, so long runs cannot
            // overflow.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (const int order = numberA.compare(numberB); order != 0)
                return order < 0;
            // "07" and "7" are equal as numbers. Each side skips its own run, because the runs can
            // differ in length.
            i = endA;
            j = endB;
            continue;
        }
        const auto x = lowered(a[i]), y = lowered(b[j]);
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // One name has ended, and the one with fewer characters left goes first: "Kick" before "Kick
    // 2". "Take 07" and "take 7" both have none left, so neither is less.
    return a.size() - i < b.size() - j;
}

bool entryLess(SortKey key, bool ascending, const Entry& a, const Entry& b)
{
    // Tested before the direction comes in, which keeps folders on top in descending order too.
    if (a.isFolder() != b.isFolder())
        return a.isFolder();
    const int byKey = compareByKey(key, a, b);
    if (byKey != 0)
        return ascending ? byKey < 0 : byKey > 0;

    // Asked both ways to recognise a tie. Turning the ascending answer round for descending order
    // would make equal names less than each other, which breaks the strict weak ordering the sort
    // needs.
    const bool aFirst = naturalLess(a.name, b.name), bFirst = naturalLess(b.name, a.name);
    if (!aFirst && !bFirst)
        return false;
    if (key != SortKey::name)
        return aFirst;
    return ascending ? aFirst : bFirst;
}

void sortEntries(std::vector<Entry>& entries, SortKey key, bool ascending)
{
    std::ranges::stable_sort(entries, [&](const Entry& a, const Entry& b) { return entryLess(key, ascending, a, b); });
}

std::vector<Entry> filterAndSort(const std::vector<Entry>& entries, std::string_view query, SortKey key, bool ascending)
{
    const auto needle = fs::asciiLower(query);
    std::vector<Entry> kept;
    for (const auto& entry : entries)
        if (needle.empty() || fs::asciiLower(entry.name).find(needle) != std::string::npos)
            kept.push_back(entry);
    sortEntries(kept, key, ascending);
    return kept;
}

std::optional<Entry> missingEntry(std::string_view path, std::string_view name)
{
    const auto kind = kindForName(name);
    if (kind == EntryKind::unlisted)
        return std::nullopt;
    // Size and dates stay 0, so sorting by those keys treats the row as the smallest or oldest.
    return Entry{.name = std::string(name), .path = std::string(path), .kind = kind, .missing = true};
}

std::string relativeFolder(std::string_view root, std::string_view path)
{
    // "/samples/" and "/samples" have to give the same answer; a lone "/" is kept.
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
        root.remove_suffix(1);
    const bool rootIsSlash = root == "/";
    // A separator must follow the root, so "/a/kit" does not hold "/a/kits/x.wav". The size test
    // comes first and keeps the index in range.
    const bool inside = path.size() > root.size() + 1 && path.starts_with(root) &&
                        (rootIsSlash || path[root.size()] == '/' || path[root.size()] == '\\');
    if (!inside)
        return {};
    const auto start = rootIsSlash ? root.size() : root.size() + 1;
    const auto lastSeparator = path.find_last_of("/\\");
    // For root "/s" and path "/s/drums/kick.wav", start is 3 and the last separator is at 8, which
    // leaves "drums". For "/s/kick.wav" the last separator is at 2, before start, so the file is a
    // direct child.
    if (lastSeparator == std::string_view::npos || lastSeparator <= start)
        return {};
    auto folder = std::string(path.substr(start, lastSeparator - start));
    std::ranges::replace(folder, '\\', '/');
    return folder;
}

std::vector<std::pair<std::string, std::string>> crumbSegments(std::string_view path, std::string_view rootLabel)
{
    std::vector<std::pair<std::string, std::string>> crumbs;
    if (path.empty() || path.front() != '/')
        return crumbs;
    crumbs.emplace_back(std::string(rootLabel), "/");
    std::string sofar;
    std::size_t from = 1;
    while (from <= path.size()) {
        const auto end = std::min(path.find('/', from), path.size());
        // Empty parts are skipped, so "/a//b/" gives the same crumbs as "/a/b". After the last
        // part end is the path's size, and from moves past it and ends the loop.
        if (end > from) {
            const auto component = std::string(path.substr(from, end - from));
            sofar += "/" + component;
            crumbs.emplace_back(component, sofar);
        }
        from = end + 1;
    }
    return crumbs;
}

std::optional<Entry> entryForDirectoryItem(std::string_view name, std::string_view path, const ItemFacts& facts)
{
    // The empty test must come first, as front() needs at least one character.
    if (name.empty() || name.front() == '.')
        return std::nullopt;
    Entry entry{.name = std::string(name), .path = std::string(path)};
    if (facts.isDirectory) {
        if (isBundle(name))
            return std::nullopt;
        entry.kind = EntryKind::folder;
    } else {
        entry.kind = kindForName(name);
        if (entry.kind == EntryKind::unlisted)
            return std::nullopt;
        entry.size = facts.size;
    }
    entry.modified = facts.modifiedMs;
    entry.added = facts.createdMs;
    return entry;
}

std::optional<Entry> entryForPath(const juce::File& file)
{
    // Without this test a file that has gone could still get a row, since its kind comes from the
    // name alone.
    if (!file.exists())
        return std::nullopt;
    const auto path = file.getFullPathName().toStdString();
    const ItemFacts facts{.isDirectory = file.isDirectory(),
                          .size = file.getSize(),
                          .modifiedMs = file.getLastModificationTime().toMilliseconds(),
                          .createdMs = platform::birthTimeMs(path)};
    return entryForDirectoryItem(file.getFileName().toStdString(), path, facts);
}

} // namespace bt6::ui::library::browse

/*
 * Builds library entries with only the fields a test needs and counts what a model announces. Rows
 * for articulations and map points start from row(), so they have a file path; a store offer has a
 * store id instead.
 */
#pragma once

#include "ui/library/model/LibraryViewModel.h"

#include <string>
#include <vector>

// Small library rows for the model's and the feed's tests.
namespace bt6::ui::library::test {

inline QubEntry row(std::string name, std::string path = {}, std::optional<std::int64_t> articulation = {})
{
    QubEntry entry;
    entry.name = std::move(name);
    // Uses entry.name because name has already been moved from. row("A") gets the path /lib/A.qub.
    entry.path = path.empty() ? "/lib/" + entry.name + ".qub" : std::move(path);
    entry.articulation = articulation;
    return entry;
}

inline QubEntry articulationRow(std::string name, std::string path, std::int64_t articulation)
{
    QubEntry entry = row(std::move(name), std::move(path), articulation);
    // The flag is what sets this entry apart from a row() with the same articulation.
    entry.isArticulationRow = true;
    return entry;
}

inline QubEntry dot(std::string name, double x, double y)
{
    QubEntry entry = row(std::move(name));
    entry.mapX = x;
    entry.mapY = y;
    entry.hasMapPoint = true;
    return entry;
}

// Leaves the path empty; the name Deluxe gives the id store-Deluxe.
inline QubEntry offer(std::string name, std::string detail)
{
    QubEntry entry;
    entry.name = std::move(name);
    entry.detail = std::move(detail);
    entry.storeId = "store-" + entry.name;
    entry.storeOnly = true;
    return entry;
}

inline std::vector<std::string> namesOf(const std::vector<QubEntry>& rows)
{
    std::vector<std::string> names;
    for (const QubEntry& entry : rows)
        names.push_back(entry.name);
    return names;
}

/// Counts the change notifications of the models it watches. It must outlive them.
struct Notifications : LibraryModelListener {
    int changed = 0, rebuilt = 0;
    // Modes in the order they were announced, repeats included.
    std::vector<std::string> modes;

    void watch(LibraryViewModel& model) { model.addListener(*this); }

    void modelChanged(LibraryViewModel&) override { ++changed; }
    void modelRebuilt(LibraryViewModel&) override { ++rebuilt; }
    void modeChanged(LibraryViewModel&, const std::string& mode) override { modes.push_back(mode); }
};

} // namespace bt6::ui::library::test

#pragma once

#include "sources/preview/PreviewClip.h"

#include <list>
#include <memory>
#include <string>

namespace bt6::sources {

using SharedClip = std::shared_ptr<const lib::PreviewClip>;

/// The clips played most recently: at most 16 and 64 MiB, though one larger clip is kept alone. Takes no lock.
class ClipCache {
public:
    /// Counts as a use. Null when the key is not cached.
    SharedClip find(const std::string& key);

    /// Replaces what the key held.
    void store(const std::string& key, SharedClip clip);

    void clear() { entries.clear(); }

private:
    struct Entry {
        std::string key;
        SharedClip clip;
    };

    std::size_t bytes() const;

    std::list<Entry> entries; ///< least recently used first
};

} // namespace bt6::sources

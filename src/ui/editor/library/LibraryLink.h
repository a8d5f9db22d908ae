#pragma once

#include "library/hub/LibraryIndexHub.h"

namespace bt6 {
class Brontal6AudioProcessor;
}

namespace bt6::core {
class ImportRunner;
}

namespace bt6::ui::editor {

/// One editor's seat at the process's library index, known to the process's import runner so that the sets it writes
/// are indexed at once. Message thread.
class LibraryLink {
public:
    explicit LibraryLink(Brontal6AudioProcessor&);
    ~LibraryLink();

    core::LibraryIndexHub::Client& client() noexcept { return hub; }
    const core::LibraryIndexHub::Client& client() const noexcept { return hub; }
    core::ImportRunner& importRunner() noexcept { return runner; }

private:
    core::ImportRunner& runner;
    core::LibraryIndexHub::Client hub;
};

} // namespace bt6::ui::editor

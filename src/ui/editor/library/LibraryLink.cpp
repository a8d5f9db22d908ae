/*
 * Pairs the processor's import runner with its library hub for this object's lifetime: linked on
 * construction, unlinked on destruction.
 */
#include "ui/editor/library/LibraryLink.h"

#include "library/importing/ImportRunner.h"
#include "processor/Brontal6AudioProcessor.h"

namespace bt6::ui::editor {

LibraryLink::LibraryLink(Brontal6AudioProcessor& processor)
    : runner(processor.importRunner()), hub(processor.libraryHub())
{
    runner.link(hub);
}

LibraryLink::~LibraryLink()
{
    runner.unlink(hub);
}

} // namespace bt6::ui::editor

/*
 * Passes the binding's put-off preparation on in the extension's own type; none stays none.
 */
#include "processor/ara/AraExtension.h"

namespace bt6 {

std::optional<AraBinding::PutOffPrepare> AraExtension::editorWillOpen()
{
    const auto putOff = tie->editorWillOpen();
    if (!putOff)
        return std::nullopt;
    return PutOffPrepare{putOff->sampleRate, putOff->blockSize};
}

} // namespace bt6

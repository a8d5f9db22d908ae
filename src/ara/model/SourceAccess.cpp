/*
 * Guards reads of host audio against changes of the document. `read` holds one mutex across its
 * validity check and the host call, and the setters take the same mutex, so a change or close
 * returns only after a running read.
 */
#include "ara/model/SourceAccess.h"

#include "ara/model/Host.h"

namespace bt6::ara {

SourceAccess::Shape SourceAccess::currentShape() const noexcept
{
    const std::scoped_lock hold(mutex);
    return shape;
}

bool SourceAccess::isValid(std::uint64_t openedRevision) const noexcept
{
    // Takes no lock, because `read` calls this while it already holds the non-recursive mutex.
    return open.load(std::memory_order_acquire) && openedRevision == revision();
}

bool SourceAccess::read(std::uint64_t openedRevision, std::int64_t startSample, int count, float* const* channels,
                        int channelCount)
{
    const std::scoped_lock hold(mutex);
    if (!isValid(openedRevision) || !sampleAccess.load(std::memory_order_acquire))
        return false;
    return host.readSamples(source, startSample, count, channels, channelCount);
}

void SourceAccess::setSampleAccess(bool enabled)
{
    const std::scoped_lock hold(mutex);
    sampleAccess.store(enabled, std::memory_order_release);
}

void SourceAccess::setShape(Shape newShape)
{
    const std::scoped_lock hold(mutex);
    shape = newShape;
}

void SourceAccess::signalChanged()
{
    const std::scoped_lock hold(mutex);
    // Readers opened at the old revision fail from here on.
    signalRevision.fetch_add(1, std::memory_order_acq_rel);
}

void SourceAccess::close()
{
    const std::scoped_lock hold(mutex);
    open.store(false, std::memory_order_release);
}

} // namespace bt6::ara

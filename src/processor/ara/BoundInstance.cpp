/*
 * Ties a processor and its document binding together, and finds either again from the general
 * types that other code holds.
 */
#include "processor/ara/BoundInstance.h"

#include "processor/ara/AraExtension.h"
#include "processor/ara/AraProcessorPort.h"

namespace bt6 {

BoundInstance makeBoundInstance(ara::HostProfile host, Extensions extensions)
{
    BoundInstance made;
    made.binding = std::make_shared<ara::InstanceBinding>(std::move(host));
    extensions.ara = std::make_shared<AraExtension>(made.binding);
    made.processor = std::make_unique<Brontal6AudioProcessor>(std::move(extensions));
    // Comes last: the port needs the finished processor, which was itself built from extensions
    // that already hold the binding.
    made.binding->attach(std::make_unique<AraProcessorPort>(*made.processor));
    return made;
}

ara::InstanceBinding* documentBinding(const Extensions& extensions) noexcept
{
    // The cast yields null both for no extension and for one of another class.
    const auto* extension = dynamic_cast<const AraExtension*>(extensions.ara.get());
    return extension ? &extension->binding() : nullptr;
}

Brontal6AudioProcessor* processorOf(ara::ProcessorPort* port) noexcept
{
    auto* own = dynamic_cast<AraProcessorPort*>(port);
    return own ? &own->instance() : nullptr;
}

} // namespace bt6

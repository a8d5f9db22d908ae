#include "models/ModelFile.h"

#include "platform/ReadDescriptor.h"

namespace bt6::kitsense {

WipedBytes readModelFile(const std::string& path, const ModelFileRules& rules)
{
    const auto file = fs::openReadDescriptor(path);
    require(static_cast<bool>(file), rules.cannotOpen);
    const auto size = file.size();
    require(size >= 0, rules.unknownSize);
    require(size >= rules.leastBytes && size <= rules.mostBytes, rules.wrongSize);

    WipedBytes bytes(static_cast<std::size_t>(size));
    require(file.preadAll(bytes, 0), rules.cutShort);
    return bytes;
}

} // namespace bt6::kitsense

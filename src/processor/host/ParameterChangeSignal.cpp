/*
 * Registers one listener for each parameter of the catalogue and removes it under the same ids, so
 * the tree holds no pointer to it after its end.
 */
#include "processor/host/ParameterChangeSignal.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"

namespace bt6 {

ParameterChangeSignal::ParameterChangeSignal(params::ParameterTree& parameters, engine::ParamCompiler& target)
    : tree(parameters), compiler(target)
{
    for (const auto& spec : params::kParamSpecs)
        tree.addParameterListener(core::utf8(spec.id), this);
}

ParameterChangeSignal::~ParameterChangeSignal()
{
    for (const auto& spec : params::kParamSpecs)
        tree.removeParameterListener(core::utf8(spec.id), this);
}

} // namespace bt6

#pragma once

#include "format/model/Qub6Model.h"
#include "ui/qubedit/logic/QubEditDataSource.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <memory>

namespace bt6::test {

/// A set model with `bands` groups, a direct layer (id 1), an empty room layer (id 2, role 1), articulations with
/// the ids 1 and 3, and `samples` samples spread over bands and articulations. No audio.
std::shared_ptr<fmt::Qub6Model> setModel(int bands = 4, int samples = 12);

/// Loads the model into `edit` as the editor would load a converted set.
void loadInto(ui::qubedit::logic::QubEditModel& edit, std::shared_ptr<const fmt::Qub6Model> model);

/// The uids of the samples that a band column shows, in display order.
std::vector<std::uint64_t> columnOf(const ui::qubedit::logic::QubEditModel& model, std::size_t band,
                                    ui::qubedit::logic::ViewFilter filter = {});

} // namespace bt6::test

#pragma once

#include "core/Lane.h"
#include "core/threads/Lifetime.h"
#include "ui/editor/edit/backend/SessionAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace bt6::ui::edit {
class EditView;
}

namespace bt6::ui::qubedit {
class SampleChooser;
struct QubEditDeps;
}

namespace bt6::ui::editor {

struct EditorContext;

/// The hit editor's samples of each lane's set: their names for the hit readouts, and the chooser that pins the
/// selected hit to one of them. Message thread.
class HitSampleChoice {
public:
    HitSampleChoice(EditorContext& editor, SessionAccess& access, edit::EditView& view);
    ~HitSampleChoice();

    /// The name of sample `sampleNumber` (from 1) of the lane's set; "#n" when the set has no such sample.
    juce::String labelOf(int lane, int sampleNumber);
    /// Opens the chooser over the hit editor for the selected hit; nothing while one is open or none is selected.
    void openChooser();
    /// The lane has a set again: its names are read afresh.
    void forgetNames(int lane);

private:
    struct Names {
        std::string path;
        std::map<int, std::string> labels;
    };

    std::string lanePath(int lane) const;
    qubedit::QubEditDeps depsFor(int lane) const;
    void closeChooser();

    EditorContext& editor;
    SessionAccess& access;
    edit::EditView& view;
    core::PerLane<Names> names;
    std::unique_ptr<qubedit::SampleChooser> chooser;
    core::Lifetime lifetime; ///< last, so that closes posted by the chooser die with it
};

} // namespace bt6::ui::editor

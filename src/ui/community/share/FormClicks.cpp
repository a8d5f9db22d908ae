/*
 * Tests a click against the rights row, the handle links and the tag crosses in turn; the first
 * hit changes the form.
 */
#include "ui/community/share/FormClicks.h"

namespace bt6::ui::community {

bool pressFormControl(const FormControls& form, juce::Point<int> at, const std::function<void()>& refresh)
{
    if (form.rights.contains(at)) {
        form.rightsConfirmed = !form.rightsConfirmed;
    } else if (!form.handle.editing && form.handleLayout.changeLink.contains(at)) {
        // beginHandleEdit() calls `refresh` itself, before the keyboard focus, hence the early
        // return.
        beginHandleEdit(form.handle, form.handleField, refresh);
        return true;
    } else if (form.handle.editing && form.handleLayout.cancelLink.contains(at)) {
        cancelHandleEdit(form.handle);
    } else if (!removeTagAt(form.tagLayout, at, form.tags, form.tagError)) {
        return false;
    }
    refresh();
    return true;
}

} // namespace bt6::ui::community

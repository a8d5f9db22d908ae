#pragma once

#include "support/MessageLoop.h"
#include "ui/widgets/services/FileChoosers.h"

#include <optional>

namespace bt6::test {

/// File dialogs that the test answers.
class ScriptedChoosers final : public ui::widgets::FileChoosers {
public:
    void choose(const ui::widgets::FileRequest& asked, std::function<void(const Chosen&)> onFinished) override
    {
        request = asked;
        finish = std::move(onFinished);
    }

    bool asksBeforeReplacing(ui::widgets::FileRequest::Kind kind) const override
    {
        return asksLikeTheDesktop && kind == ui::widgets::FileRequest::Kind::SaveFile;
    }

    /// No files stand for Cancel. Throws when no dialog is open.
    void answer(const Chosen& files)
    {
        request.reset();
        std::exchange(finish, nullptr)(files);
        pumpPending();
    }

    /// The dialog that is open.
    std::optional<ui::widgets::FileRequest> request;

    /// As the desktop's own save dialogs do, the user has been asked before a file is replaced; JUCE's own asks
    /// nothing.
    bool asksLikeTheDesktop = false;

private:
    std::function<void(const Chosen&)> finish;
};

} // namespace bt6::test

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

    /// No files stand for Cancel. Throws when no dialog is open.
    void answer(const Chosen& files)
    {
        request.reset();
        std::exchange(finish, nullptr)(files);
        pumpPending();
    }

    /// The dialog that is open.
    std::optional<ui::widgets::FileRequest> request;

private:
    std::function<void(const Chosen&)> finish;
};

} // namespace bt6::test

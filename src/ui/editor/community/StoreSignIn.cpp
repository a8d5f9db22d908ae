/*
 * Runs the store sign-in from the card: the entered e-mail and password go to the community
 * client, and the outcome returns to the card as no text for success or as a line from
 * signInRefusalText.
 */
#include "ui/editor/community/StoreSignIn.h"

#include "ui/community/cards/SignInCard.h"

namespace bt6::ui::editor {

std::string signInRefusalText(const core::store::StoreStatus& status)
{
    using Code = core::store::StoreStatus::Code;
    switch (status.code) {
    case Code::Ok: return {};
    case Code::Unreachable:
    // The escapes are the UTF-8 bytes of a typographic apostrophe. A hex escape takes in all hex
    // digits that follow, so a letter from a to f right after one would be read as part of it.
    case Code::Canceled: return "The store can\xe2\x80\x99t be reached. Try again when you\xe2\x80\x99re connected.";
    case Code::Refused:
        // rfind from position 0 matches at the start only: "sign-in failed: x" fits, "the sign-in
        // failed" does not.
        if (status.message.rfind("sign-in failed", 0) == 0)
            return "The store didn\xe2\x80\x99t accept that e-mail address and password.";
        return "The account could not be kept on this computer.";
    default: return "The store\xe2\x80\x99s answer could not be read. Try again later.";
    }
}

void askStoreSignIn(community::ShareLayer& layer, std::function<core::store::community::CommunityHost*()> host,
                    std::function<void()> signedIn)
{
    community::showSignInCard(
        layer, [host = std::move(host), signedIn = std::move(signedIn)](std::string email, std::string password,
                                                                        community::SignInCard::Answer answer) {
            // An empty getter and a getter that returns null end alike, as an unreachable store.
            auto* client = host ? host() : nullptr;
            if (client == nullptr)
                return answer(
                    signInRefusalText(core::store::StoreStatus::make(core::store::StoreStatus::Code::Unreachable)));
            client->signIn(std::move(email), std::move(password),
                           [answer = std::move(answer), signedIn](core::store::community::CommunityStatus,
                                                                  core::store::StoreStatus outcome) {
                               if (outcome.ok()) {
                                   // The card gets its answer before signedIn runs.
                                   answer(std::nullopt);
                                   if (signedIn)
                                       signedIn();
                               } else
                                   answer(signInRefusalText(outcome));
                           });
        });
}

} // namespace bt6::ui::editor

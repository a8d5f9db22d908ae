#pragma once

#include "store/community/CommunityHost.h"
#include "ui/community/ShareLayer.h"

#include <functional>
#include <string>

namespace bt6::ui::editor {

/// The line that a sign-in card shows for a sign-in that did not succeed.
std::string signInRefusalText(const core::store::StoreStatus&);

/// Shows the sign-in card over the editor. Its SIGN IN asks the host that `host` gives at that moment; without one
/// the card says that the store can't be reached. `signedIn` runs after a sign-in that succeeded. Message thread.
void askStoreSignIn(community::ShareLayer&, std::function<core::store::community::CommunityHost*()> host,
                    std::function<void()> signedIn = {});

} // namespace bt6::ui::editor

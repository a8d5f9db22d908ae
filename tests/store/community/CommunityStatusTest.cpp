/*
 * Checks the translation between the general store status and the finer community status, in both
 * directions. Going in, the kind, the HTTP status and the exact server message together choose the
 * code; going out, several community codes fold back into one store kind. Share states read from
 * text follow the same exact-word rule.
 */
#include "store/community/CommunityStatus.h"

#include <gtest/gtest.h>

namespace bt6::core::store::community {
namespace {

using Code = CommunityStatus::Code;
using Kind = StoreStatus::Code;

TEST(ToCommunityStatus, ClassifiesRefusalsByStatusAndExactMessage)
{
    // The same words can mean different things: "handle required" is HandleRequired with 409 but
    // HandleInvalid with 400. Matching is exact, so 404 without the final full stop becomes
    // NotFound instead of Unavailable, and "Processing" with a capital falls back to Refused. An
    // unfamiliar kind also ends as Refused.
    const struct {
        Kind kind;
        int http;
        const char* message;
        Code expected;
    } cases[] = {
        {Kind::Ok, 200, "", Code::Ok},
        {Kind::Unreachable, 503, "", Code::Offline},
        {Kind::Canceled, 0, "", Code::Canceled},
        {Kind::Malformed, 200, "catalog paging", Code::Malformed},
        {Kind::ChecksumMismatch, 0, "", Code::Integrity},
        {Kind::Refused, 409, "handle reserved", Code::HandleTaken},
        {Kind::Refused, 409, "handle taken", Code::HandleTaken},
        {Kind::Refused, 409, "handle required", Code::HandleRequired},
        {Kind::Refused, 400, "handle required", Code::HandleInvalid},
        {Kind::Refused, 400, "handle length", Code::HandleInvalid},
        {Kind::Refused, 400, "nope", Code::BadRequest},
        {Kind::Refused, 401, "", Code::SignIn},
        {Kind::Refused, 403, "removed", Code::Removed},
        {Kind::Refused, 403, "own qub", Code::OwnQub},
        {Kind::Refused, 403, "other", Code::Refused},
        {Kind::Refused, 404, "This service is not available.", Code::Unavailable},
        {Kind::Refused, 404, "This service is not available", Code::NotFound},
        {Kind::Refused, 409, "collection full", Code::CollectionFull},
        {Kind::Refused, 409, "collection unshared", Code::CollectionUnshared},
        {Kind::Refused, 409, "collection mismatch", Code::CollectionMismatch},
        {Kind::Refused, 409, "upload closed", Code::UploadClosed},
        {Kind::Refused, 409, "reservation expired", Code::ReservationExpired},
        {Kind::Refused, 409, "not ticketed", Code::NotTicketed},
        {Kind::Refused, 409, "processing", Code::Processing},
        {Kind::Refused, 409, "Processing", Code::Refused},
        {Kind::Refused, 413, "", Code::TooLarge},
        {static_cast<Kind>(9), 500, "", Code::Refused}, // "store error"
        {Kind::Refused, 0, "", Code::Refused},
    };
    for (const auto& c : cases) {
        // Whatever code is chosen, the HTTP status and message must pass through unchanged, so
        // callers can still show or log what the service said.
        const auto status = toCommunityStatus(StoreStatus::make(c.kind, c.message), c.http);
        EXPECT_EQ(status.code, c.expected) << c.http << " " << c.message;
        EXPECT_EQ(status.http, c.http);
        EXPECT_EQ(status.message, c.message);
    }
}

TEST(ToStoreStatus, KeepsTheMessageOrNamesTheCode)
{
    // No message is given here, so the code's own name, "not found", fills the gap. NotFound has
    // no store kind of its own in this mapping and folds into Refused.
    const auto notFound = toStoreStatus(CommunityStatus::make(Code::NotFound, 404));
    EXPECT_EQ(notFound.code, Kind::Refused);
    EXPECT_EQ(notFound.message, "not found");
    // A message that is present wins over the code's name, and Malformed keeps its matching kind.
    const auto malformed = toStoreStatus(CommunityStatus::make(Code::Malformed, 200, "qub answer shape"));
    EXPECT_EQ(malformed.code, Kind::Malformed);
    EXPECT_EQ(malformed.message, "qub answer shape");
    EXPECT_EQ(toStoreStatus(CommunityStatus::make(Code::Offline, 0)).code, Kind::Unreachable);
    EXPECT_EQ(toStoreStatus(CommunityStatus::make(Code::Integrity, 0)).code, Kind::ChecksumMismatch);
    // A default-constructed status counts as success, so code that never sets one reports ok.
    EXPECT_TRUE(toStoreStatus(CommunityStatus{}).ok());
    EXPECT_STREQ(codeName(static_cast<Code>(5)), "error");
    EXPECT_STREQ(codeName(Code::SignIn), "sign in");
}

// Case and trailing spaces matter. Anything but the exact word, the empty string included, becomes
// Unknown rather than a guess at the nearest state.
TEST(ParseShareState, TakesOnlyTheExactWords)
{
    EXPECT_EQ(parseShareState("live"), ShareState::Live);
    EXPECT_EQ(parseShareState("removed"), ShareState::Removed);
    EXPECT_EQ(parseShareState("Live"), ShareState::Unknown);
    EXPECT_EQ(parseShareState("live "), ShareState::Unknown);
    EXPECT_EQ(parseShareState(""), ShareState::Unknown);
}

} // namespace
} // namespace bt6::core::store::community

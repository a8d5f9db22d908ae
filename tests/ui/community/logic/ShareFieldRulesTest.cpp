#include "ui/community/logic/ShareFieldRules.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

using Code = CommunityStatus::Code;

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ShareFieldRules, NamesAreCheckedOnTheirCleanedCharacters)
{
    EXPECT_EQ(normaliseSpaces("  Dry\t\tKick \n"), "Dry Kick");
    EXPECT_EQ(normaliseSpaces(" \t\r\n"), "");
    const std::string e = "\xC3\xA9"; // two bytes, one character
    struct Case {
        std::string name;
        const char* error;
    };
    for (const auto& [name, error] : std::vector<Case>{
             {repeated(e, 64), ""},
             {std::string("  ").append(repeated(e, 64)).append("  "), ""},
             {repeated(e, 65), "Use at most 64 characters."},
             {repeated("a", 70) + "\t", "A name can't hold control characters."},
             {"Kick\x7F", "A name can't hold control characters."},
             {"   ", "Give it a name."},
         })
        EXPECT_EQ(nameError(name), error) << name;
}

TEST(ShareFieldRules, TagsAreLowerCasedAndLimited)
{
    EXPECT_EQ(normaliseTag("  Hi-Hat  and   Top "), "hi-hat and top");
    EXPECT_EQ(normaliseTag("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89"); // accents kept, ASCII lowered
    EXPECT_EQ(normaliseTag(std::string(24, 'a')), std::string(24, 'a'));
    EXPECT_FALSE(normaliseTag(std::string(25, 'a')));
    EXPECT_FALSE(normaliseTag("dry.kick"));
    EXPECT_FALSE(normaliseTag("  "));
}

TEST(ShareFieldRules, DescriptionsAreTrimmedBeforeTheyAreCounted)
{
    EXPECT_EQ(normaliseDescription("one\r\n\r\n\r\ntwo"), "one\n\ntwo");
    EXPECT_EQ(normaliseDescription("a\rb"), "a\nb");
    EXPECT_EQ(normaliseDescription(" \n \n\n "), "");
    EXPECT_FALSE(normaliseDescription("a\tb"));
    EXPECT_EQ(descriptionError("a\tb"), "The description can't hold control characters.");
    EXPECT_EQ(descriptionError(std::string(2000, 'x').append("   \n\n ")), "");
    EXPECT_EQ(descriptionError(std::string(2001, 'x')), "Use at most 2,000 characters.");
}

TEST(ShareFieldRules, EveryRefusalCauseHasItsMessageKind)
{
    using R = ShareRefusal;
    for (const auto& [refusal, kind] : std::vector<std::pair<R, int>>{{R::none, 0},
                                                                      {R::notAFile, 1},
                                                                      {R::notAQub, 1},
                                                                      {R::legacyFormat, 2},
                                                                      {R::encryptedStore, 3},
                                                                      {R::tooLarge, 4},
                                                                      {R::noPlayableSamples, 5},
                                                                      {R::privateData, 6},
                                                                      {R::unreadable, 7},
                                                                      {R::copyFailed, 7},
                                                                      {static_cast<R>(40), 10}})
        EXPECT_EQ(refusalKindOfLocal(refusal), kind) << int(refusal);
    for (const auto& [code, kind] : std::vector<std::pair<const char*, int>>{{"encrypted", 3},
                                                                             {"too_large", 4},
                                                                             {"empty", 5},
                                                                             {"removed", 9},
                                                                             {"invalid", 8},
                                                                             {"Removed", 10},
                                                                             {"", 10}})
        EXPECT_EQ(refusalKindOfCode(code), kind) << code;
    for (const auto& [code, kind] : std::vector<std::pair<Code, int>>{{Code::Ok, 0},
                                                                      {Code::Offline, 12},
                                                                      {Code::Unavailable, 13},
                                                                      {Code::TooLarge, 4},
                                                                      {Code::Removed, 9},
                                                                      {Code::Integrity, 8},
                                                                      {Code::Canceled, 10},
                                                                      {Code::SignIn, 10}})
        EXPECT_EQ(refusalKindOfStatus(CommunityStatus::make(code, 0)), kind) << int(code);
}

TEST(HandleField, ADraftIsTrimmedAndChecked)
{
    HandleField field;
    for (const auto& [draft, error] : std::vector<std::pair<std::string, const char*>>{
             {"   ", "Type a handle."},
             {std::string(33, 'a'), "Use at most 32 characters."},
             {"a\x01"
              "b",
              "A handle can't hold control characters."},
             {"  Drummer ", ""},
         }) {
        field.setDraft(draft);
        EXPECT_EQ(field.draftError(), error) << draft;
    }
    EXPECT_EQ(field.validatedDraft(), "Drummer");
}

TEST(HandleField, AnEmptyHandleAsksForOneAndAnswersSetTheError)
{
    HandleField field;
    field.setKnown("Drummer");
    EXPECT_EQ(field.state, HandleState::known);
    field.setKnown("");
    EXPECT_EQ(field.state, HandleState::missing);
    EXPECT_TRUE(field.editing);
    EXPECT_EQ(field.handle, "");

    struct Case {
        Code code;
        const char* message;
        std::string error;
    };
    for (const auto& [code, message, error] : std::vector<Case>{
             {Code::Offline, "", "You're offline. Try again when you're connected."},
             {Code::HandleTaken, "handle reserved", "That handle can't be used. Try another."},
             {Code::HandleTaken, "taken", "Someone already uses that handle. Try another."},
             {Code::HandleInvalid, "handle length", "Use at most 32 characters."},
             {Code::HandleInvalid, "", "A handle can't hold control characters."},
             {Code::Unavailable, "", "The Community isn't available right now. Nothing was shared."},
         }) {
        field.saving = true;
        field.applySaveAnswer(CommunityStatus::make(code, 409, message), "");
        EXPECT_EQ(field.error, error);
        EXPECT_FALSE(field.saving);
        EXPECT_TRUE(field.editing);
    }
    field.applySaveAnswer(CommunityStatus::make(Code::Ok, 200), "Drummer");
    EXPECT_EQ(field.state, HandleState::known);
    EXPECT_FALSE(field.editing);
    EXPECT_EQ(field.error, "");
}

} // namespace
} // namespace bt6::ui::community::logic

/*
 * Checks the reference counting of HostRunLoopHold against a fake host that counts its references
 * and can refuse to offer a run loop. Each test passes hosts to take(), then compares held() and
 * the counts. A count of 1 is the host's own reference, and 2 means that the hold has one as well.
 */
#include "processor/host/HostRunLoopHold.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bt6::test {

namespace {

const Steinberg::TUID runLoopIid = INLINE_UID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

/// A host's application object that counts its references; it offers a run loop (itself) when asked to.
class CountedHost final : public Steinberg::FUnknown {
public:
    explicit CountedHost(bool offersRunLoop) : offers(offersRunLoop) {}

    // Follows the COM rule that a successful query hands the caller a reference to release, while
    // a refusal leaves a null pointer and the count unchanged.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        *object = nullptr;
        if (!offers || std::memcmp(iid, runLoopIid, sizeof(Steinberg::TUID)) != 0)
            return Steinberg::kNoInterface;
        addRef();
        *object = this;
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++references); }
    // Reaching zero deletes nothing, since the tests keep these objects on the stack.
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--references); }

    int references = 1;

private:
    bool offers;
};

} // namespace

TEST(HostRunLoopHold, KeepsTheLatestRunLoopAndLetsGoOfTheOneBefore)
{
    // Declared outside the inner block, so that the counts can still be read after the hold has
    // ended.
    CountedHost first(true), second(true);
    {
        HostRunLoopHold hold;
        hold.take(&first);
        EXPECT_EQ(first.references, 2) << "the instance's host is held beyond the host's own reference";
        EXPECT_EQ(hold.held(), &first);

        hold.take(&second);
        EXPECT_EQ(first.references, 1);
        EXPECT_EQ(second.references, 2);
        EXPECT_EQ(hold.held(), &second);
    }
    EXPECT_EQ(second.references, 1) << "a hold that ends lets go";
}

TEST(HostRunLoopHold, AHostWithoutARunLoopOrNoneChangesNothing)
{
    CountedHost withLoop(true), without(false);
    HostRunLoopHold hold;
    hold.take(&withLoop);
    hold.take(&without);
    hold.take(nullptr);
    // Neither a refusal nor a null host displaces the loop already held, and the refusing host
    // keeps no extra reference.
    EXPECT_EQ(hold.held(), &withLoop);
    EXPECT_EQ(withLoop.references, 2);
    EXPECT_EQ(without.references, 1);
}

} // namespace bt6::test

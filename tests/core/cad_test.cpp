/*
 * Checks CadPickPoint against ScriptedCad, a Cad that answers from preset fields and records each
 * call in order. A successful pick attaches, shows, opens the document, asks for a point and
 * translates it from world to user coordinates. The result then carries the user X and Y with ok
 * set. When attaching fails, the pick is cancelled or the application throws anything at all, ok
 * is false, the coordinates are zero and no exception escapes.
 */
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cad.h"
#include "core/errors.h"

namespace ferolin {
namespace {

// A CAD application that answers from a script and records the calls it gets.
class ScriptedCad : public Cad {
public:
    // When false, Attach throws, as if no application were running.
    bool running = true;
    // When true, GetPoint throws, as a cancelled pick would.
    bool cancel = false;
    // Returned by GetPoint in world coordinates; TranslateCoordinates expects to receive exactly
    // this point.
    CadPoint picked{};
    // Returned by TranslateCoordinates as the user-system point.
    CadPoint user{};
    std::vector<std::string> calls;

    void Attach() override {
        calls.push_back("Attach");
        if (!running) throw Error("none runs");
    }
    void Start() override { calls.push_back("Start"); }
    void Show() override { calls.push_back("Show"); }
    void Document() override { calls.push_back("Document"); }
    CadPoint GetPoint(std::string_view prompt) override {
        calls.push_back("GetPoint " + std::string(prompt));
        if (cancel) throw Error("cancelled");
        return picked;
    }
    // The expectations pin down one conversion only, from World to User, applied to the picked
    // point.
    CadPoint TranslateCoordinates(const CadPoint& point, CadSystem from, CadSystem to) override {
        calls.push_back("Translate");
        EXPECT_EQ(point, picked);
        EXPECT_EQ(from, CadSystem::World);
        EXPECT_EQ(to, CadSystem::User);
        return user;
    }
    void AddLine(const CadPoint&, const CadPoint&) override { calls.push_back("AddLine"); }
    void AddText(std::string_view, const CadPoint&, int) override { calls.push_back("AddText"); }
    void Update() override { calls.push_back("Update"); }
    void ZoomExtents() override { calls.push_back("ZoomExtents"); }
};

using Calls = std::vector<std::string>;

TEST(CadPickPoint, GivesThePickedPointInUserCoordinates) {
    ScriptedCad cad;
    cad.picked = {1000.5, 2000.25, 3};
    cad.user = {12.5, -7.125, 3};
    const PickedPoint p = CadPickPoint(cad, "请你拾取第一点:");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.x, 12.5);
    EXPECT_EQ(p.y, -7.125);
    // Start is absent because Attach succeeded. Translation comes last, after the pick.
    EXPECT_EQ(cad.calls, (Calls{"Attach", "Show", "Document", "GetPoint 请你拾取第一点:", "Translate"}));
}

TEST(CadPickPoint, FailsQuietlyWithoutAnApplicationOrWhenCancelled) {
    ScriptedCad none;
    none.running = false;
    const PickedPoint a = CadPickPoint(none, "p");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    // After a failed Attach, no Start is tried and nothing else is called.
    EXPECT_EQ(none.calls, (Calls{"Attach"})) << "never starts an application";

    ScriptedCad cancelled;
    cancelled.cancel = true;
    cancelled.user = {5, 6, 0};
    const PickedPoint b = CadPickPoint(cancelled, "p");
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    // GetPoint is the last call, so nothing is translated after a cancel, and the preset user
    // point never reaches the result.
    EXPECT_EQ(cancelled.calls.back(), "GetPoint p");
}

TEST(CadPickPoint, NeverThrowsWhateverTheApplicationThrows) {
    struct Odd final : ScriptedCad {
        // The thrown value is an int, not an Error, so CadPickPoint must catch every kind of
        // exception.
        CadPoint GetPoint(std::string_view) override { throw 42; }
    } odd;
    const PickedPoint p = CadPickPoint(odd, "p");
    EXPECT_FALSE(p.ok);
}

}  // namespace
}  // namespace ferolin

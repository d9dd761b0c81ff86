// The process-wide window system: what the program installs, and a clear
// refusal while nothing is installed.
#include "platform/Presenter.h"
#include "platform/WindowSystem.h"
#include "platform/headless/CapturingSink.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quib {
namespace {

size_t LinesSaying(const CapturingSink& sink, const std::string& words)
{
    return size_t(std::count_if(sink.debugLines.begin(), sink.debugLines.end(),
                                [&](const std::string& line) { return line.find(words) != std::string::npos; }));
}

TEST(WindowSystemSlot, WithoutAnInstalledSystemNothingIsMadeAndTheLogSaysSo)
{
    CapturingSink sink;
    WindowSystem* installed = SetWindowSystem(nullptr);
    ASSERT_NE(installed, nullptr); // the test program installs the headless one

    WindowSystem& absent = GetWindowSystem();
    EXPECT_EQ(dynamic_cast<HeadlessWindowSystem*>(&absent), nullptr);
    GetWindowSystem();
    EXPECT_EQ(LinesSaying(sink, "no window system is installed"), 1u); // once, not per call

    WindowSpec spec;
    spec.width = 640;
    spec.height = 480;
    EXPECT_EQ(absent.CreateMainWindow(spec), nullptr);
    auto window = absent.CreateInvisibleWindow(u"hidden");
    ASSERT_TRUE(window);
    EXPECT_EQ(absent.CreatePresenter(*window), nullptr);
    EXPECT_EQ(LinesSaying(sink, "no window system is installed"), 3u);
    EXPECT_EQ(absent.Screen().width, 0);
    EXPECT_FALSE(absent.GetClipboard().SetText("kept nowhere"));
    EXPECT_EQ(absent.GetClipboard().GetText(), "");
    EXPECT_EQ(absent.Cursors().GetStandardCursor(StandardCursor::Arrow), 0u);
    WindowMessage message;
    EXPECT_FALSE(absent.PeekMessage(message));
    window.reset();

    // Installing hands back what was there; absence is told again next time.
    HeadlessWindowSystem mine;
    EXPECT_EQ(SetWindowSystem(&mine), nullptr);
    EXPECT_EQ(&GetWindowSystem(), &mine);
    EXPECT_EQ(SetWindowSystem(nullptr), &mine);
    GetWindowSystem();
    EXPECT_EQ(LinesSaying(sink, "no window system is installed"), 4u);
    SetWindowSystem(installed);
}

} // namespace
} // namespace Quib

// The application in a real SDL window (the offscreen driver in CI).
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Quib {
namespace {

using namespace Testing;

TEST(AppOnSdl, OpensARealWindowDrawsTakesInputAndExits)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An SDL_VIDEODRIVER that is already set is kept; otherwise the offscreen driver lets the test
    // run without a screen.
    ScopedEnv video("SDL_VIDEODRIVER", driver ? driver : "offscreen");
    HeadlessAppEnvironment env;
    std::unique_ptr<SdlWindowSystem> sdl = SdlWindowSystem::Create();
    // Without SDL video the test is skipped, not failed.
    if (!sdl)
        GTEST_SKIP() << "no SDL video";
    SetWindowSystem(sdl.get());
    {
        TestApp app;
        app.Config().SetWindowTitle(u"Quib SDL");
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        ASSERT_TRUE(app.MainWindow());
        EXPECT_TRUE(app.MainWindow()->HasNativeWindow());
        EXPECT_NE(app.MainWindow()->NativeHandle(), nullptr);
        EXPECT_EQ(app.MainWindow()->Title(), u"Quib SDL");

        auto* widget = app.Adopt(new RecordingWidget);
        widget->SetBounds(0, 0, 640, 480);
        widget->animate = true;
        app.GetWidgetManager()->SetFocusWidget(widget);
        auto* presenter = dynamic_cast<SdlPresenter*>(app.DisplayInterface()->GetPresenter());
        ASSERT_NE(presenter, nullptr);
        presenter->SetCapture(true); // the presented frames are kept
        const int threads = ProcessThreadCount();
        std::string shot;
        // At update 10 a key and its character go through SDL's own queue to the focused
        // full-screen widget, as key 90 and char 122. At update 20 one screenshot is taken and the
        // window is closed.
        app.onUpdate = [&](int update) {
            if (update == 10) {
                // Input through the SDL system's own queue.
                sdl->PostMessage(app.MainWindow(), WM_KEYDOWN, 'Z', 0);
                sdl->PostMessage(app.MainWindow(), WM_CHAR, 'z', 0);
            } else if (update == 20 && shot.empty()) {
                shot = app.TakeScreenshot();
                sdl->PostMessage(app.MainWindow(), WM_CLOSE);
            }
        };
        app.Run();
        EXPECT_TRUE(app.WindowState().ClosedByUser());
        EXPECT_GE(app.Timing().UpdateCount(), 20);
        EXPECT_GT(widget->draws, 0);
        EXPECT_FALSE(presenter->Captured().empty()); // frames were presented
        EXPECT_EQ(widget->log, (std::vector<std::string>{"key 90", "char 122"}));
        EXPECT_LE(ProcessThreadCountSettled(threads), threads); // the cursor thread joined
        EXPECT_FALSE(shot.empty());
        // The screenshot path is checked on disk, not only returned.
        EXPECT_TRUE(std::filesystem::exists(shot));
    }
    // The headless system is put back before sdl is destroyed at the end of the test, so the
    // installed system never refers to a destroyed one.
    SetWindowSystem(&env.windows);
}

} // namespace
} // namespace Quib

/*
 * Draws the loading layout and, from the "line" layer's corner, a row of copies of the "lamp"
 * image, one for each share of the application's finished loading tasks out of kLampCount. Update
 * redraws every frame. Once finished is true and more than minimumSeconds have passed since
 * construction, it calls Finish one time. Finish hands over only while this widget is still the
 * application's loading screen.
 */
#include "src/screens/LoadingScreen.h"

#include "framework/files/UpdateClock.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/screens/GameApp.h"
#include "src/PsdPicture.h"
#include "src/PsdPictureLayer.h"

namespace Quib {

LoadingScreen::LoadingScreen(Image* picture)
{
    (void)picture;
    startMs = UpdateClock::Milliseconds();
    layout = std::make_unique<PsdPicture>("data/gui/loading/", true);
    lamp = layout->FindLayer("lamp");
    // The layout would otherwise draw the lamp once in place, whereas Draw repeats it along the
    // line.
    if (lamp)
        lamp->drawn = false;
    if (PsdPictureLayer* line = layout->FindLayer("line")) {
        lineX = line->x;
        lineY = line->y;
        if (line->image) {
            lineWidth = line->image->width;
            lineHeight = line->image->height;
        }
    }
}

LoadingScreen::~LoadingScreen() = default;

int LoadingScreen::LampsFor(int done, int total)
{
    if (done <= 0 || total <= 0)
        return 0;
    // For example, 18 of 36 tasks gives 0.5 × 37 = 18.5, which truncates to 18 lamps, and done
    // above total is capped at all 37.
    const double progress = std::min(1.0, double(done) / double(total));
    return int(progress * kLampCount);
}

void LoadingScreen::Update()
{
    // The lamps follow the loading thread's count.
    Invalidate();
    // After done is set Finish never runs again, and before finished is set nothing is timed.
    if (done || !finished)
        return;
    // The time counts from construction, not from when loading ended.
    const double elapsed = double(UpdateClock::Milliseconds() - startMs) / 1000.0;
    if (elapsed > minimumSeconds) {
        done = true;
        Finish();
    }
}

void LoadingScreen::Draw(Graphics& g)
{
    layout->DrawAll(g);
    if (!lamp || !lamp->image)
        return;
    GameApp* app = GetGameApp();
    const int lamps = app ? LampsFor(app->LoadingTasksDone(), app->LoadingTasksTotal()) : 0;
    // The lamps sit side by side, each one lamp image wide.
    for (int i = 0; i < lamps; ++i)
        g.DrawImageAt(lamp->image, lineX + i * lamp->image->width, lineY);
}

void LoadingScreen::Finish()
{
    // Nothing happens when another widget has become the application's loading screen.
    if (GameApp* app = GetGameApp(); app && app->GetLoadingScreen() == this)
        app->FinishLoadingScreen();
}

} // namespace Quib

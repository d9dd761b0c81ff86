/*
 * Turns the old board away like a page. Start freezes the old board into a design-size image and
 * builds the mesh. Each Advance deforms the mesh by the elapsed fraction of [Game] ScreenFade
 * within the bounds, and Draw paints the new board, or black, under the mesh textured with that
 * image. Without a new board, DoneAt ends the transition half way.
 */
#include "src/screens/BoardTransformerPager.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameSettings.h"
#include "src/ui/BaseBoard.h"

namespace Quib {

BoardTransformerPager::BoardTransformerPager() : duration(GetGameIniFloat("ScreenFade", "Game", 0.0f)) {}

BoardTransformerPager::~BoardTransformerPager() = default;

void BoardTransformerPager::Start()
{
    auto image = std::make_unique<MemoryImage>();
    image->Resize(kImageWidth, kImageHeight);
    // Without an old board the image stays blank, but it is still used as the texture.
    if (oldBoard) {
        Graphics g(image.get());
        // The board at the image's origin.
        g.transX = float(x - oldBoard->x);
        g.transY = float(y - oldBoard->y);
        DrawBoard(g, oldBoard);
    }
    oldImage = std::move(image);
    BuildMesh();
}

void BoardTransformerPager::Advance(float seconds)
{
    time += seconds;
    // The mesh is deformed before the end test, so the last frame has the final shape.
    DeformMesh(Progress(time, duration), GetBounds());
    if (DoneAt(time, duration))
        Finish();
}

void BoardTransformerPager::Draw(Graphics& g)
{
    if (newBoard) {
        DrawBoard(g, newBoard);
    } else {
        g.color = Color(0, 0, 0, 255);
        g.FillRectangle(0, 0, width, height);
    }
    DrawMesh(g);
}

void BoardTransformerPager::BuildMesh()
{
    mesh.Build();
}

void BoardTransformerPager::DeformMesh(float p, const Rect& bounds)
{
    mesh.Deform(p, bounds);
}

void BoardTransformerPager::DrawMesh(Graphics& g)
{
    if (!oldImage || mesh.vertices.empty())
        return;
    // The mesh is laid out in the parent's coordinates.
    Graphics meshGraphics(g);
    meshGraphics.transX -= float(x);
    meshGraphics.transY -= float(y);
    meshGraphics.DrawTexturedTriangles(oldImage.get(), mesh.vertices.data(), mesh.TriangleCount());
}

} // namespace Quib

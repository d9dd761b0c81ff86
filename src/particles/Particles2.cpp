/*
 * Wraps one emitter from the particle library for the game's effect interface. The constructor
 * looks the name up in the open .ptc files, and copies duplicate the library emitter. Update
 * advances the library's simulation in milliseconds until the library reports the emitter done.
 * Draw locks each particle type in turn, makes sure the type's texture frames have a matching
 * image in the shared texture manager, and draws every particle with a transform built from its
 * pivot, size, angle and position. Particle positions are relative to the stored position, which
 * is why MoveTo shifts them back unless the effect is following.
 */
#include "src/particles/Particles2.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "src/particles/EmitterFile.h"
#include "src/particles/Particles2_TextureManager.h"

#include <cmath>
#include <set>
#include <vector>

namespace Quib {

namespace {

std::string LowerName(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// base x particle / 255 per channel, truncated, clamped.
int32_t Channel(int32_t base, uint32_t particle)
{
    // Computed in 64 bits and then clamped: base 200 with particle 128 gives 25600 / 255, which is
    // 100.
    const int64_t v = int64_t(base) * int64_t(particle) / 255;
    return v < 0 ? 0 : v > 255 ? 255 : int32_t(v);
}

} // namespace

Particles2::Particles2(const std::string& name)
{
    const auto& files = EmitterFiles();
    // This case is logged on every construction, because no name is recorded for it.
    if (files.empty()) {
        QUIB_LOG_ERROR("Particles not loaded: \"%s\"", name.c_str());
        return;
    }
    // The first file that loads the name wins, so files earlier in name order take precedence.
    for (const auto& file : files)
        if (PtcLoadEmitter(file->Handle(), name, &emitter) == PTC_SUCCESS)
            return;
    // A zero emitter makes IsFinished true, so Update and Draw do nothing.
    emitter = 0;
    static std::set<std::string> reported;
    // Names are recorded in lower case, so the same name in another case is not logged again.
    if (reported.insert(LowerName(name)).second)
        QUIB_LOG_ERROR("Particle effect not found: \"%s\"", name.c_str());
}

// The copy keeps its default started flag of false, so it stays idle until started.
Particles2::Particles2(const Particles2& other) : ParticlesCommon(), emitter(PtcDuplicateEmitter(other.emitter))
{
}

Particles2::~Particles2()
{
    if (emitter)
        PtcUnloadEmitter(emitter);
}

void Particles2::StartAt(const TPoint<float>& at)
{
    position = at;
    Start();
}

void Particles2::Start()
{
    started = true;
    finished = false;
}

void Particles2::Stop()
{
    PtcSetInterrupt(emitter, true);
}

void Particles2::MoveTo(const TPoint<float>& to, bool follow)
{
    // The offset runs from the new position to the old one; adding it to each particle keeps its
    // screen place.
    const float dx = position.x - to.x, dy = position.y - to.y;
    position = to;
    if (follow)
        return;
    // The particles are relative to the position: shift them back so that
    // they stay where they are on screen.
    const int types = PtcGetParticlesTypeCount(emitter);
    for (int t = 0; t < types; ++t) {
        // Each particle type must be locked before its particles can be walked, and unlocked
        // afterwards.
        if (PtcLockParticlesType(emitter, t) != PTC_SUCCESS)
            continue;
        while (PtcGetNextParticle())
            PtcMoveParticle(dx, dy);
        PtcUnlockParticlesType();
    }
}

void Particles2::Rewind(float seconds)
{
    // Restarts the emitter and then runs it forward by the given seconds, converted to
    // milliseconds.
    PtcSetPosition(emitter, 0);
    PtcUpdate(emitter, double(seconds) * 1000.0);
}

void Particles2::SetLooping(bool looping)
{
    PtcSetLoopMode(emitter, looping ? PTC_LOOP_FOREVER : PTC_LOOP_ONCE);
}

void Particles2::Update(float seconds)
{
    if (!started || IsFinished())
        return;
    // In interpolation mode the real elapsed time is passed; otherwise the emitter's own fixed
    // step is used whatever the frame time.
    const double step = PtcIsInterpolationMode(emitter) ? double(seconds) * 1000.0 : PtcGetUpdateTime(emitter);
    // The library reports false once the emitter has nothing left to run.
    finished = !PtcUpdate(emitter, step);
}

bool Particles2::IsFinished()
{
    return finished || !emitter;
}

void Particles2::Draw(Graphics* g)
{
    Particles2_TextureManager* textures = ParticleTextures();
    if (!started || IsFinished() || !g || !g->destImage || !textures)
        return;
    // State changed below (clip, mode, colour, smoothing) is restored by the matching RestoreState
    // at the end.
    g->SaveState();
    float ex = 0, ey = 0;
    PtcGetEmitterPosition(emitter, &ex, &ey);
    const float originX = position.x + ex, originY = position.y + ey;
    // The current colour tints the particles only when the caller already colorizes; otherwise
    // white leaves their own colour.
    const Color base = g->colorizeImages ? g->color : Color::White;
    g->colorizeImages = true;
    g->smooth = true;
    const Rect whole(0, 0, g->destImage->width, g->destImage->height);

    // Being static, the buffer is shared by all effects and reused across calls.
    static std::vector<PtcTexture> frames; // kept between draws: no allocation per frame
    // Types are drawn from the last to the first.
    for (int t = PtcGetParticlesTypeCount(emitter) - 1; t >= 0; --t) {
        if (PtcLockParticlesType(emitter, t) != PTC_SUCCESS)
            continue;
        const int count = PtcGetTextureCount();
        frames.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            PtcGetTexture(i, &frames[size_t(i)]);
        int id = PtcGetTextureID();
        // The texture id stored on the type is reused while its frames still match; otherwise an
        // existing entry is looked up or a new one built, and the id is stored back on the type.
        if (!textures->Matches(id, frames.data(), count)) {
            id = textures->Find(frames.data(), count);
            if (!id)
                id = textures->Create(frames.data(), count);
            PtcSetTextureID(id);
        }
        DDImage* image = textures->GetImage(id);
        if (!image) {
            // A type without texture frames draws nothing.
            PtcUnlockParticlesType();
            continue;
        }
        g->clipRect = whole;
        g->drawMode = PtcIsIntensive() ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
        while (const PtcParticle* p = PtcGetNextParticle()) {
            // A frame index outside the type's textures skips the particle.
            if (p->frame < 0 || p->frame >= count)
                continue;
            const PtcTexture& f = frames[size_t(p->frame)];
            // The particle's size is in pixels across, so dividing by the frame width gives the
            // scale factor.
            const float scale = p->size / float(f.frameWidth);
            // Nothing to draw for a particle shrunk to nothing.
            if (!(scale != 0.0f) || !std::isfinite(scale) || !std::isfinite(p->x) || !std::isfinite(p->y) ||
                !std::isfinite(p->angle))
                continue;
            // The packed colour holds alpha in the top byte, then red, green and blue.
            g->color = Color(Channel(base.red, (p->color >> 16) & 255), Channel(base.green, (p->color >> 8) & 255),
                             Channel(base.blue, p->color & 255), Channel(base.alpha, p->color >> 24));
            // The source rectangle comes from the frame's fractional bounds times the texture
            // size.
            const Rect source(int32_t(float(f.textureWidth) * f.left), int32_t(float(f.textureHeight) * f.top),
                              int32_t(float(f.textureWidth) * (f.right - f.left)),
                              int32_t(float(f.textureHeight) * (f.bottom - f.top)));
            DrawTransform transform;
            // The pivot is moved to the origin first, so that scaling and rotation (degrees turned
            // into radians) happen about it before placement.
            transform.Translate(-f.pivotX, -f.pivotY);
            transform.Scale(scale, scale);
            transform.Rotate(p->angle * 3.1415927f / 180.0f);
            transform.Translate(p->x + originX, p->y + originY);
            g->DrawImageWithTransform(image, transform, source, 0.0f, 0.0f, true);
        }
        PtcUnlockParticlesType();
    }
    g->RestoreState();
}

} // namespace Quib

/*
 * Runs the program's own particle effect: a parameter block read from a file, and particles taken
 * from ParticlePool and linked into a doubly linked list. The clock drives emission, with two
 * negative sentinels: kIdle means no emission, and kEndless means emission that never times out.
 * Update ages, moves and recolours each particle, frees the ones past their life, and then emits
 * new ones at the block's rate, carrying fractions of a particle between updates. New particles
 * are spread along the path between the previous and current emitter positions. Draw renders each
 * particle as one cel of the shared sprite sheet, tinted with its colour.
 */
#include "src/particles/Particles.h"

#include "framework/files/PakInterface.h"
#include "framework/files/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "platform/FileNames.h"
#include "src/particles/Particle.h"
#include "src/particles/ParticlePool.h"

#include <cmath>

namespace Quib {

namespace {

constexpr float kHalfPi = 1.5707964f;

Image* sSpriteSheet = nullptr;

// trunc(value * 255) clamped to 0..255; NaN gives 0.
int32_t ChannelByte(float value)
{
    const float v = value * 255.0f;
    // Written as a negated comparison so that NaN fails and falls to 0; 0.5 gives 127.5, which
    // truncates to 127.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return int32_t(v);
}

// A start drawn between s and s + (e - s) * variation, and the change per
// second that brings it to e at the end of the life.
void StartAndDelta(float s, float e, float variation, float life, float& start, float& delta)
{
    // With s 1, e 0 and variation 0.5, the start is drawn between 1 and 0.5; if it is 0.8 and the
    // life is 2, the change is -0.4 per second.
    start = RandomFloat(s, s + (e - s) * variation);
    // A life of 0 ends in the first update; it needs no change.
    delta = life > 0.0f ? (e - start) / life : 0.0f;
}

} // namespace

void Particles::SetSpriteSheet(Image* sheet)
{
    sSpriteSheet = sheet;
}
Image* Particles::SpriteSheet()
{
    return sSpriteSheet;
}

// The sheet is captured now, so a later SetSpriteSheet does not affect this effect.
Particles::Particles(const std::string& name) : sheet(sSpriteSheet)
{
    animated = sheet && sheet->animation && sheet->animation->type != ImageAnimation::TYPE_NONE;
    const std::string path = "data\\particles\\" + name;
    // An empty name or a folder is no effect file.
    if (name.empty() || IsDirectory(path))
        return;
    PakFile* file = PakFOpen(path);
    if (!file)
        return;
    uint8_t bytes[ParticleParams::kSize];
    // A short file gives fewer bytes; Read receives the count actually read.
    const size_t got = PakFRead(bytes, 1, sizeof bytes, file);
    PakFClose(file);
    params = ParticleParams::Read(bytes, got);
    // Set whenever the file opened, even if it was shorter than a full block.
    loaded = true;
}

Particles::Particles(const Particles& other)
    : ParticlesCommon(), params(other.params), sheet(other.sheet), animated(other.animated), loaded(other.loaded)
{
}

Particles::~Particles()
{
    ReleaseAll();
}

void Particles::ReleaseAll()
{
    // Once the pool is gone at exit its records are gone with it.
    if (ParticlePool::IsAlive()) {
        // The next pointer is read before the record is given back.
        for (Particle* p = first; p;) {
            Particle* next = p->next;
            ParticlePool::ReleaseParticle(p);
            p = next;
        }
    }
    first = last = nullptr;
    liveCount = 0;
}

void Particles::StartAt(const TPoint<float>& position)
{
    MoveTo(position, false);
    Start();
}

void Particles::Start()
{
    // A timed run counts up from 0, while an endless one holds the kEndless sentinel, which Update
    // never advances.
    clock = params.duration == kEndless ? kEndless : 0.0f;
    stopped = false;
}

void Particles::Stop()
{
    stopped = true;
    clock = kIdle;
}

void Particles::MoveTo(const TPoint<float>& position, bool follow)
{
    if (follow) {
        // Following moves every live particle and the previous position by the same offset, so the
        // whole effect travels with the emitter.
        const float dx = position.x - curPos.x, dy = position.y - curPos.y;
        for (Particle* p = first; p; p = p->next) {
            p->x += dx;
            p->y += dy;
        }
        prevPos.x += dx;
        prevPos.y += dy;
    } else {
        // While emitting, the next update spreads its particles along the
        // way from the old place; otherwise the emitter jumps.
        prevPos = clock != kIdle ? curPos : position;
    }
    curPos = position;
}

bool Particles::IsFinished()
{
    return stopped && liveCount == 0;
}

// A particle with no neighbour on one side is the list's end on that side, so first or last is
// updated instead.
void Particles::Unlink(Particle* p)
{
    (p->prev ? p->prev->next : first) = p->next;
    (p->next ? p->next->prev : last) = p->prev;
}

void Particles::Update(float dt)
{
    // Only timed runs count here: both sentinels are negative.
    if (clock >= 0.0f) {
        clock += dt;
        // When the duration is reached, emission stops and the clock becomes idle, while the live
        // particles play out.
        if (clock >= params.duration) {
            stopped = true;
            clock = kIdle;
        }
    }

    for (Particle* p = first; p;) {
        // Saved first because unlinking and releasing p invalidates its links.
        Particle* next = p->next;
        p->age += dt;
        if (p->age >= p->life) {
            Unlink(p);
            ParticlePool::ReleaseParticle(p);
            --liveCount;
            p = next;
            continue;
        }
        // The unit vector from the emitter to the particle; a particle exactly on the emitter gets
        // no radial or tangential push.
        float nx = p->x - curPos.x, ny = p->y - curPos.y;
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length != 0.0f) {
            nx /= length;
            ny /= length;
        } else {
            nx = ny = 0.0f;
        }
        // Radial acceleration acts along that vector, and tangential acceleration along its
        // perpendicular (-ny, nx).
        const float ax = nx * p->radial + -ny * p->tangential;
        const float ay = ny * p->radial + nx * p->tangential;
        p->vx += ax * dt;
        p->vy += ay * dt;
        p->vy += p->gravity * dt;
        p->x += 0.5f * p->vx;
        p->y += 0.5f * p->vy;
        p->rotation += p->rotationDelta * dt;
        p->scale += p->scaleDelta * dt;
        p->red += p->redDelta * dt;
        p->green += p->greenDelta * dt;
        p->blue += p->blueDelta * dt;
        p->alpha += p->alphaDelta * dt;
        p = next;
    }

    if (clock != kIdle) {
        // The sum is taken in double, and the fraction carries to the next update: rate 30, dt
        // 0.05 and carry 0.4 give 1.9, so 1 particle is emitted and 0.9 is kept.
        float c = float(double(params.rate) * double(dt) + double(carry));
        if (!std::isfinite(c))
            c = 0.0f;
        const float whole = std::trunc(c);
        carry = c - whole;
        // At most what the limit leaves room for; a negative count emits none.
        const int32_t room = kMaxLiveParticles - liveCount;
        // The count is clamped into 0 to room, so a NaN-free but huge value cannot exceed the live
        // limit.
        const int32_t count = whole <= 0.0f ? 0 : whole >= float(room) ? room : int32_t(whole);
        for (int32_t i = 0; i < count; ++i)
            EmitOne();
    }
    // The next update's emission path starts here.
    prevPos = curPos;
}

void Particles::EmitOne()
{
    // When the pool has no record, this particle is simply not emitted.
    Particle* p = ParticlePool::TakeParticle();
    if (!p)
        return;
    const ParticleParams& b = params;
    p->age = 0.0f;
    p->life = RandomFloat(b.lifeMin, b.lifeMax);

    // A random point on the segment from the previous to the current position, plus up to 2 units
    // of jitter on each axis.
    const float f = RandomFloat(0.0f, 1.0f);
    p->x = prevPos.x + f * (curPos.x - prevPos.x);
    p->y = prevPos.y + f * (curPos.y - prevPos.y);
    p->x += RandomFloat(-2.0f, 2.0f);
    p->y += RandomFloat(-2.0f, 2.0f);

    // The angle is centred on direction minus a quarter turn and spread evenly: spread 1 with
    // direction pi/2 gives -0.5 to 0.5.
    float angle = RandomFloat(0.0f, b.spread) + (b.direction - kHalfPi) - b.spread * 0.5f;
    // Relative emitters also turn the angle by one computed from the emitter's movement since the
    // last update.
    if (b.IsRelative())
        angle += std::atan2(prevPos.x - curPos.x, prevPos.y - curPos.y) + kHalfPi;
    const float speed = RandomFloat(b.speedMin, b.speedMax);
    p->vx = std::cos(angle) * speed;
    p->vy = std::sin(angle) * speed;

    p->gravity = RandomFloat(b.gravityMin, b.gravityMax);
    p->radial = RandomFloat(b.radialMin, b.radialMax);
    p->tangential = RandomFloat(b.tangentialMin, b.tangentialMax);

    const float life = p->life;
    StartAndDelta(b.scaleStart, b.scaleEnd, b.scaleVariation, life, p->scale, p->scaleDelta);
    StartAndDelta(b.rotationStart, b.rotationEnd, b.rotationVariation, life, p->rotation, p->rotationDelta);
    StartAndDelta(b.startColor[0], b.endColor[0], b.colorVariation, life, p->red, p->redDelta);
    StartAndDelta(b.startColor[1], b.endColor[1], b.colorVariation, life, p->green, p->greenDelta);
    StartAndDelta(b.startColor[2], b.endColor[2], b.colorVariation, life, p->blue, p->blueDelta);
    StartAndDelta(b.startColor[3], b.endColor[3], b.alphaVariation, life, p->alpha, p->alphaDelta);

    // New particles are appended at the tail, so the list stays in emission order.
    p->next = nullptr;
    p->prev = last;
    (last ? last->next : first) = p;
    last = p;
    ++liveCount;
}

void Particles::Draw(Graphics* g)
{
    if (!g || !g->destImage || !sheet || sheet->width <= 0 || sheet->height <= 0 || !first)
        return;
    Image* img = sheet;
    // Missing cell counts are treated as 1, so the sheet is then drawn as a single cel.
    const int32_t cols = img->cols > 0 ? img->cols : 1;
    const int32_t rows = img->rows > 0 ? img->rows : 1;
    const int32_t cels = cols * rows;
    const int32_t celW = img->width / cols, celH = img->height / rows;
    const ImageAnimation* anim = animated ? img->animation.get() : nullptr;

    const DrawMode oldMode = g->drawMode;
    g->drawMode = params.IsNormalBlend() ? DRAWMODE_NORMAL : DRAWMODE_ADDITIVE;
    g->colorizeImages = true;
    for (const Particle* p = first; p; p = p->next) {
        int32_t cel = params.cel;
        if (anim) {
            float at;
            // A play-once animation spreads all cels over the life: with 8 cels, age 0.5 and life
            // 2 it shows cel 2. Other types step a cel every frameDelay hundredths of a second and
            // wrap.
            if (anim->type == ImageAnimation::TYPE_ONCE && p->age >= 0.0f)
                at = p->life > 0.0f ? std::trunc(float(cels) * p->age / p->life) : 0.0f;
            else
                at = std::fmod(std::trunc(p->age * 100.0f / float(anim->frameDelay > 0 ? anim->frameDelay : 1)),
                               float(cels));
            // Results past the end clamp to the last cel, and negative or NaN results fall to cel
            // 0.
            cel = at >= 0.0f && at < float(cels) ? int32_t(at) : at >= float(cels) ? cels - 1 : 0;
        }
        // A cel outside the sheet, or a particle shrunk to nothing or gone
        // off the numbers, draws nothing.
        if (cel < 0 || cel >= cels || !(p->scale != 0.0f) || !std::isfinite(p->scale) || !std::isfinite(p->x) ||
            !std::isfinite(p->y) || !std::isfinite(p->rotation))
            continue;
        // Cels are numbered row by row: cel 5 with 4 columns is column 1 of row 1.
        const Rect source((cel % cols) * celW, (cel / cols) * celH, celW, celH);
        const Color color(ChannelByte(p->red), ChannelByte(p->green), ChannelByte(p->blue), ChannelByte(p->alpha));
        Matrix3x3 m;
        m.PreRotate(p->rotation);
        m.PreScale(p->scale, p->scale);
        m.PreTranslate(p->x, p->y);
        g->destImage->PutImageMatrix(img, g->transX, g->transY, m, g->clipRect, color, g->drawMode, source,
                                     g->smooth ? 1 : 0);
    }
    // The draw mode is restored, but colorizing is switched off rather than restored.
    g->drawMode = oldMode;
    g->colorizeImages = false;
}

} // namespace Quib

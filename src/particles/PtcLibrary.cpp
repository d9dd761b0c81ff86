// The emitter library's calls: handle tables, emitter simulation and the
// locked particle type.
#include "src/particles/PtcLibrary.h"

#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "src/particles/PtcModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quib {

namespace {

using namespace Ptc;

// Multiplier from degrees to radians; the definition's directions and spawn angles are given in
// degrees.
constexpr float kDegrees = 3.14159265f / 180.0f;
// Longest simulated step; longer updates are cut into steps of this size.
constexpr double kStepSeconds = 0.02;

// One live particle. shown is the part handed out by PtcGetNextParticle. Velocity, age and life
// drive motion. size0 and size1 are the sizes at birth and at the end of life, and frameBase is
// the frame picked at birth.
struct ParticleState {
    PtcParticle shown;
    float vx = 0, vy = 0;
    float age = 0, life = 0;
    float size0 = 0, size1 = 0;
    float spin = 0;
    int32_t frameBase = 0;
};

// The live particles of one type. carry is the fraction of a particle owed by the rate and not yet
// spawned. textureId is a number stored through PtcSetTextureID and read back by PtcGetTextureID.
struct TypeState {
    const TypeDef* def = nullptr;
    std::vector<ParticleState> particles;
    float carry = 0;
    int textureId = 0;
};

// One emitter instance. def is a shared pointer held alongside the file's copy, so the definition
// outlives PtcCloseFile and is shared with duplicates.
struct EmitterState {
    std::shared_ptr<const EmitterDef> def;
    std::vector<TypeState> types;
    double lapTime = 0;      // seconds into the lap
    bool lapStarted = false; // the lap's burst is out
    bool emitting = true;    // false once the last lap has ended
    // Set by PtcSetInterrupt; it stops spawning and freezes the lap clock like the end of
    // emitting, but it can be cleared again.
    bool interrupted = false;
    int loopMode = PTC_LOOP_ONCE;
    // Latched by PtcUpdate once nothing can spawn and no particle is left; PtcSetPosition resets
    // it.
    bool finished = false;
};

// A parsed file and the folder that relative paths and PtcFindFirst start from.
struct FileState {
    std::unique_ptr<FileData> data;
    Folder* current = nullptr;
};

// Handles: slot index + 1 in the low 20 bits, the slot's generation above,
// so that a handle of a freed slot never names its next occupant.
template <class T>
class HandleTable {
public:
    // Reuses the first empty slot, or else appends one. Indices start at 1, so 0 is never a
    // handle. Example: the first item goes in slot 0 with generation 1 and gets (1 << 20) | 1 =
    // 1048577.
    uint32_t Add(std::unique_ptr<T> item)
    {
        size_t i = 0;
        while (i < slots.size() && slots[i])
            ++i;
        if (i == slots.size()) {
            // Stops before the index could reach the mask, so index + 1 always fits in the low 20
            // bits; 0 tells the caller the table is full.
            if (i >= kIndexMask - 1)
                return 0;
            slots.emplace_back();
            generations.push_back(1);
        }
        slots[i] = std::move(item);
        return (uint32_t(generations[i]) << kIndexBits) | uint32_t(i + 1);
    }
    // A handle is valid only when its index is in range and its high bits equal the slot's current
    // generation. An empty slot yields null through get().
    T* Get(uint32_t handle) const
    {
        const uint32_t index = handle & kIndexMask;
        if (index == 0 || index > slots.size())
            return nullptr;
        // After Remove, the generation has moved on, so the old handle fails here even once the
        // slot holds a new item.
        return generations[index - 1] == (handle >> kIndexBits) ? slots[index - 1].get() : nullptr;
    }
    bool Remove(uint32_t handle)
    {
        if (!Get(handle))
            return false;
        const size_t i = (handle & kIndexMask) - 1;
        slots[i].reset();
        // Generations run from 1 to 2047 and wrap to 1, never 0: 2047 % 2047 + 1 = 1. The same
        // handle value recurs only after 2047 removals from one slot.
        generations[i] = uint16_t(generations[i] % kMaxGeneration + 1);
        return true;
    }

private:
    static constexpr int kIndexBits = 20;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr uint16_t kMaxGeneration = 2047;
    std::vector<std::unique_ptr<T>> slots;
    std::vector<uint16_t> generations;
};

// Global state. The handle tables hold files and emitters. The lock names one particle type of one
// emitter. next is PtcGetNextParticle's cursor, and last is the particle PtcMoveParticle moves,
// max when there is none yet.
struct Library {
    HandleTable<FileState> files;
    HandleTable<EmitterState> emitters;
    // The locked type.
    PtcEmitter lockedEmitter = 0;
    int lockedType = -1;
    size_t next = 0;
    size_t last = std::numeric_limits<size_t>::max();
};

// Never destroyed: emitters held in static objects may be unloaded during
// exit, in any order.
Library& Lib()
{
    static auto* library = new Library;
    return *library;
}

// Resolves the lock through the handle table on each call, so a lock on an unloaded emitter or an
// out-of-range type reads as no lock.
TypeState* LockedType()
{
    Library& lib = Lib();
    EmitterState* e = lib.emitters.Get(lib.lockedEmitter);
    if (!e || lib.lockedType < 0 || size_t(lib.lockedType) >= e->types.size())
        return nullptr;
    return &e->types[size_t(lib.lockedType)];
}

// ---- simulation ----

uint8_t UnitByte(float v)
{
    // Maps 0..1 to 0..255 with rounding and clamps values outside that range: 0.5 gives int(127.5
    // + 0.5) = 128.
    return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0f + 0.5f));
}

// Interpolates between the keys around t and packs the result as alpha, red, green, blue from the
// high byte down. keys must not be empty; Reader::Close gives every type at least one. Before the
// first key, a and b are both the first key, so span is 0 and that colour holds; at or past the
// last key the last colour holds. Example: keys at 0 and 1 with t = 0.25 gives f = 0.25.
uint32_t ColourAt(const std::vector<ColorKey>& keys, float t)
{
    const ColorKey* a = &keys.front();
    const ColorKey* b = a;
    if (t >= keys.back().at) {
        a = b = &keys.back();
    } else {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].at > t) {
                b = &keys[i];
                a = i > 0 ? &keys[i - 1] : b;
                break;
            }
        }
    }
    const float span = b->at - a->at;
    const float f = span > 0 ? (t - a->at) / span : 0.0f;
    const auto mix = [f](float x, float y) { return x + (y - x) * f; };
    return (uint32_t(UnitByte(mix(a->a, b->a))) << 24) | (uint32_t(UnitByte(mix(a->r, b->r))) << 16) |
           (uint32_t(UnitByte(mix(a->g, b->g))) << 8) | UnitByte(mix(a->b, b->b));
}

// At least 1, even with no texture or no frames, so the modulo in Appearance never divides by
// zero.
int32_t FrameCount(const TypeDef& def)
{
    return def.texture && !def.texture->frames.empty() ? int32_t(def.texture->frames.size()) : 1;
}

// Recomputes what a particle shows from its life fraction t. A zero life counts as fully aged (t =
// 1). Size goes linearly from size0 to size1. Life mode with 4 frames and t = 0.6 gives int(2.4) =
// 2, and t = 1 is capped at frame 3. Cycle mode adds age × fps frames to frameBase.
void Appearance(const TypeDef& def, ParticleState& p)
{
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    p.shown.size = p.size0 + (p.size1 - p.size0) * t;
    p.shown.color = ColourAt(def.colors, t);
    const int32_t frames = FrameCount(def);
    int64_t frame = p.frameBase;
    if (def.frameMode == FrameMode::Life)
        frame = int64_t(std::min(t * float(frames), float(frames - 1)));
    else if (def.frameMode == FrameMode::Cycle)
        frame += int64_t(std::fmod(double(p.age) * def.fps, double(frames)));
    // Wraps a frame number beyond this texture's count: fixed frame 5 of 4 frames shows frame 1.
    p.shown.frame = int32_t(frame % frames);
}

// Creates one particle at an offset from the emitter origin inside the type's area. Its direction
// is drawn within direction ± spread/2. Life, speed, size factor, angle and spin are each drawn
// from their ranges. The sine is negated, so 90 degrees points toward negative y.
void Spawn(TypeState& type)
{
    const TypeDef& d = *type.def;
    ParticleState p;
    p.life = RandomFloat(d.lifeMin, d.lifeMax);
    switch (d.area) {
    case Area::Point: break;
    case Area::Box:
        p.shown.x = RandomFloat(-d.areaWidth * 0.5f, d.areaWidth * 0.5f);
        p.shown.y = RandomFloat(-d.areaHeight * 0.5f, d.areaHeight * 0.5f);
        break;
    case Area::Circle:
    case Area::Ring: {
        const float a = RandomFloat(0, 360) * kDegrees;
        // A circle uses radius width × sqrt(u), which spreads points evenly over the disc's area
        // instead of bunching them at the centre. A ring puts every point at radius width.
        const float r = d.area == Area::Ring ? d.areaWidth : d.areaWidth * std::sqrt(RandomFloat(0, 1));
        p.shown.x = std::cos(a) * r;
        p.shown.y = -std::sin(a) * r;
        break;
    }
    }
    const float direction = (d.direction + RandomFloat(-d.spread * 0.5f, d.spread * 0.5f)) * kDegrees;
    const float speed = RandomFloat(d.speedMin, d.speedMax);
    p.vx = std::cos(direction) * speed;
    p.vy = -std::sin(direction) * speed;
    // One factor scales both ends, so each particle keeps the type's start-to-end size ratio; a
    // sizeVariation of 0.2 gives a factor from 0.8 to 1.2.
    const float factor = 1.0f + RandomFloat(-d.sizeVariation, d.sizeVariation);
    p.size0 = d.sizeStart * factor;
    p.size1 = d.sizeEnd * factor;
    p.shown.angle = RandomFloat(d.angleMin, d.angleMax);
    p.spin = RandomFloat(d.spinMin, d.spinMax);
    const int32_t frames = FrameCount(d);
    // Clamped to frames - 1 in case the draw reaches its upper bound.
    if (d.frameMode == FrameMode::Random || d.frameMode == FrameMode::Cycle)
        p.frameBase = std::min(int32_t(RandomFloat(0, float(frames))), frames - 1);
    else
        p.frameBase = d.frame;
    Appearance(d, p);
    type.particles.push_back(p);
}

// Spawns floor(count) particles, but never past the type's max. Example: max 100 with 98 alive and
// count 5 spawns 2; the other 3 are dropped, not carried.
void SpawnSome(TypeState& type, double count)
{
    const size_t room = size_t(type.def->max) > type.particles.size()
                            ? size_t(type.def->max) - type.particles.size()
                            : 0;
    const size_t n = count <= 0 ? 0 : std::min(room, size_t(count));
    for (size_t i = 0; i < n; ++i)
        Spawn(type);
}

bool EmitsMore(const EmitterState& e)
{
    return e.emitting && !e.interrupted;
}

// One simulation step. It first ages and moves the living particles, compacting out the dead in
// place. Then, while emitting, it sends the lap's burst once and spawns by rate. Last, it advances
// the lap clock. New particles are born after the move, so they begin the next step at age 0.
void Step(EmitterState& e, double step)
{
    const float dt = float(step);
    for (TypeState& type : e.types) {
        const TypeDef& d = *type.def;
        // Linear drag per step, floored at 0 so that a large drag × dt stops a particle instead of
        // reversing it. Example: drag 10 with dt 0.02 keeps 0.8 of the velocity.
        const float keep = d.drag > 0 ? std::max(0.0f, 1.0f - d.drag * dt) : 1.0f;
        size_t out = 0;
        for (size_t i = 0; i < type.particles.size(); ++i) {
            ParticleState& p = type.particles[i];
            p.age += dt;
            // A dead particle is not copied forward and falls off at the resize below; survivors
            // keep their order.
            if (p.age >= p.life)
                continue;
            if (d.wander > 0) {
                p.vx += RandomFloat(-d.wander, d.wander) * dt;
                p.vy += RandomFloat(-d.wander, d.wander) * dt;
            }
            p.vx = (p.vx + d.gravityX * dt) * keep;
            p.vy = (p.vy + d.gravityY * dt) * keep;
            p.shown.x += p.vx * dt;
            p.shown.y += p.vy * dt;
            // fmod keeps the angle within (-360, 360) degrees.
            p.shown.angle = std::fmod(p.shown.angle + p.spin * dt, 360.0f);
            Appearance(d, p);
            if (out != i)
                type.particles[out] = p;
            ++out;
        }
        type.particles.resize(out);
    }
    if (!EmitsMore(e))
        return;
    if (!e.lapStarted) {
        for (TypeState& type : e.types)
            SpawnSome(type, type.def->burst);
        e.lapStarted = true;
    }
    for (TypeState& type : e.types) {
        // A hair over, so that rate x step lands on the whole number it means.
        const double c = double(type.def->rate) * step + type.carry;
        // Example: rate 30 and step 0.02 give c = 0.6, so nothing spawns and carry becomes 0.6;
        // the next step gives c = 1.2, so one particle spawns and carry becomes 0.2.
        const double whole = std::floor(c + 1e-9);
        type.carry = float(std::max(0.0, c - whole));
        SpawnSome(type, whole);
    }
    e.lapTime += step;
    const double duration = e.def->duration;
    // Any mode other than PTC_LOOP_ONCE carries the overshoot into the next lap and rearms the
    // burst. Once mode stops emitting, but living particles run out their lives.
    if (e.lapTime >= duration - 1e-9) {
        if (e.loopMode != PTC_LOOP_ONCE) {
            e.lapTime = std::max(0.0, e.lapTime - duration);
            e.lapStarted = false;
        } else {
            e.emitting = false;
        }
    }
}

// carry is zeroed too, so a restart does not inherit a fraction of a particle.
void ClearParticles(EmitterState& e)
{
    for (TypeState& type : e.types) {
        type.particles.clear();
        type.carry = 0;
    }
}

// Moves the clock on without simulating: used for the part of a long step
// whose particles would all be gone by its end.
void SkipAhead(EmitterState& e, double seconds)
{
    ClearParticles(e);
    if (!EmitsMore(e))
        return;
    const double duration = e.def->duration;
    if (e.loopMode != PTC_LOOP_ONCE) {
        // Lands at the point of the lap the clock would have reached: duration 2, lapTime 0.5 and
        // a skip of 5 give fmod(5.5, 2) = 1.5. lapStarted is set, so no burst fires for the lap
        // already under way.
        e.lapTime = std::fmod(e.lapTime + seconds, duration);
        e.lapStarted = true;
    } else if (e.lapTime + seconds >= duration) {
        e.emitting = false;
    } else {
        e.lapTime += seconds;
    }
}

bool IsEmpty(const EmitterState& e)
{
    for (const TypeState& type : e.types)
        if (!type.particles.empty())
            return false;
    return true;
}

// Builds a fresh instance with one TypeState per type of the definition: no particles, lap at 0,
// not interrupted.
std::unique_ptr<EmitterState> NewEmitter(std::shared_ptr<const EmitterDef> def, int loopMode)
{
    auto e = std::make_unique<EmitterState>();
    e->types.resize(def->types.size());
    for (size_t i = 0; i < def->types.size(); ++i)
        e->types[i].def = &def->types[i];
    // Moving the shared pointer leaves the definition where it is, so the TypeDef pointers taken
    // above stay valid.
    e->def = std::move(def);
    e->loopMode = loopMode;
    return e;
}

// ---- folders ----

const Entry* FindIn(const Folder& folder, std::string_view name, bool wantFolder)
{
    // Looks only at folders or only at emitters, as wantFolder says, and takes the first
    // case-insensitive match in file order.
    for (const Entry& e : folder.entries)
        if (bool(e.folder) == wantFolder && SameName(e.Name(), name))
            return &e;
    return nullptr;
}

// Depth first: this folder's own emitters come before any subfolder, and subfolders are searched
// in file order.
const Entry* FindAnywhere(const Folder& folder, std::string_view name)
{
    if (const Entry* e = FindIn(folder, name, false))
        return e;
    for (const Entry& e : folder.entries)
        if (e.folder)
            if (const Entry* found = FindAnywhere(*e.folder, name))
                return found;
    return nullptr;
}

// Follows the folder part of a path; null when a folder is missing.
Folder* Walk(const FileState& f, std::string_view path, std::string_view* last)
{
    Folder* folder = f.current;
    // A leading separator starts from the root; otherwise the walk starts from the current folder.
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        folder = &f.data->root;
        path.remove_prefix(1);
    }
    while (true) {
        const size_t sep = path.find_first_of("\\/");
        const std::string_view part = path.substr(0, sep);
        // When the caller wants the last part, that part is returned as the entry's name and not
        // walked. Example: "fx/smoke" walks into fx and sets last to "smoke".
        if (sep == std::string_view::npos && last) {
            *last = part;
            return folder;
        }
        // ".." at the root fails; empty parts, from doubled or trailing separators, and "." leave
        // the folder unchanged.
        if (part == "..") {
            if (!folder->parent)
                return nullptr;
            folder = folder->parent;
        } else if (!part.empty() && part != ".") {
            const Entry* e = FindIn(*folder, part, true);
            if (!e)
                return nullptr;
            folder = e->folder.get();
        }
        if (sep == std::string_view::npos)
            return folder;
        path.remove_prefix(sep + 1);
    }
}

// Looks the name up relative to the current folder. If it is not there and the name has no
// separator, the whole file is searched from the root. A name ending in a separator has an empty
// last part and fails.
std::shared_ptr<const EmitterDef> FindEmitter(const FileState& f, std::string_view name)
{
    std::string_view last;
    const Folder* folder = Walk(f, name, &last);
    if (!folder || last.empty())
        return nullptr;
    if (const Entry* e = FindIn(*folder, last, false))
        return e->emitter;
    if (name.find_first_of("\\/") != std::string_view::npos)
        return nullptr;
    // A plain name: anywhere in the file, in file order.
    const Entry* e = FindAnywhere(f.data->root, name);
    return e ? e->emitter : nullptr;
}

// Resumes the listing at data->next in the folder saved by PtcFindFirst and returns the next entry
// whose kind is in mask.
const char* FindFrom(PtcFindData* data)
{
    const FileState* f = Lib().files.Get(data->file);
    // Removing a file makes its handle fail here, so a listing in progress stops instead of
    // reading its folder.
    if (!f || !data->folder)
        return nullptr;
    const auto* folder = static_cast<const Folder*>(data->folder);
    while (data->next < folder->entries.size()) {
        const Entry& e = folder->entries[data->next++];
        const int type = e.folder ? PTC_FOLDER : PTC_EMITTER;
        if (data->mask & type) {
            data->type = type;
            data->name = e.Name().c_str();
            return data->name;
        }
    }
    data->name = nullptr;
    return nullptr;
}

// Reads the whole pak file in 16 KB chunks. It stops once past kMaxFileBytes, so the reader's size
// check refuses the file without reading the rest. opened tells a missing file apart from an empty
// one.
std::string ReadFile(std::string_view path, bool& opened)
{
    std::string bytes;
    PakFile* file = PakFOpen(path);
    opened = file != nullptr;
    if (!file)
        return bytes;
    char buffer[16384];
    size_t got;
    while ((got = PakFRead(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > kMaxFileBytes)
            break;
    }
    PakFClose(file);
    return bytes;
}

} // namespace

// ---- files ----

int PtcOpenFile(std::string_view path, PtcFile* file)
{
    // Cleared first, so every failure leaves 0, which no handle equals.
    if (file)
        *file = 0;
    bool opened = false;
    const std::string text = ReadFile(path, opened);
    const std::string name(path);
    if (!opened) {
        QUIB_LOG_ERROR("Particle file %s cannot be opened", name.c_str());
        return PTC_ERROR;
    }
    auto state = std::make_unique<FileState>();
    state->data = std::make_unique<FileData>();
    ReadNote error;
    std::vector<ReadNote> notes;
    // Notes are logged whether or not the read succeeds; they report problems, such as unusable
    // pictures, that do not refuse the file.
    const bool ok = ReadPtcText(text, *state->data, error, notes);
    for (const ReadNote& note : notes)
        QUIB_LOG_ERROR("Particle file %s, line %d, column %d: %s", name.c_str(), note.line, note.column,
                       note.message.c_str());
    if (!ok) {
        QUIB_LOG_ERROR("Particle file %s refused at line %d, column %d: %s", name.c_str(), error.line, error.column,
                       error.message.c_str());
        return PTC_ERROR;
    }
    // Relative paths start at the root until PtcSetCurrentFolder changes this.
    state->current = &state->data->root;
    const PtcFile handle = Lib().files.Add(std::move(state));
    // The handle table is full.
    if (!handle)
        return PTC_ERROR;
    if (file)
        *file = handle;
    return PTC_SUCCESS;
}

int PtcCloseFile(PtcFile file)
{
    // Emitters loaded from the file keep running, since each one holds its definition through its
    // own shared pointer.
    return Lib().files.Remove(file) ? PTC_SUCCESS : PTC_ERROR;
}

const char* PtcFindFirst(PtcFile file, PtcFindData* data, int mask)
{
    // data is reset first, so a failed start leaves no stale listing for PtcFindNext to continue.
    if (!data)
        return nullptr;
    *data = PtcFindData();
    const FileState* f = Lib().files.Get(file);
    if (!f)
        return nullptr;
    data->file = file;
    data->folder = f->current;
    data->mask = mask;
    return FindFrom(data);
}

const char* PtcFindNext(PtcFile file, PtcFindData* data)
{
    // Refuses a listing that was started on a different file.
    if (!data || data->file != file)
        return nullptr;
    return FindFrom(data);
}

int PtcSetCurrentFolder(PtcFile file, std::string_view path)
{
    FileState* f = Lib().files.Get(file);
    if (!f)
        return PTC_ERROR;
    // Walks the whole path as folders, with no last part. If any part is missing, the call fails
    // and the current folder stays as it was.
    Folder* folder = Walk(*f, path, nullptr);
    if (!folder)
        return PTC_ERROR;
    f->current = folder;
    return PTC_SUCCESS;
}

// ---- emitters ----

int PtcLoadEmitter(PtcFile file, std::string_view name, PtcEmitter* emitter)
{
    if (emitter)
        *emitter = 0;
    const FileState* f = Lib().files.Get(file);
    if (!f || !emitter)
        return PTC_ERROR;
    std::shared_ptr<const EmitterDef> def = FindEmitter(*f, name);
    if (!def)
        return PTC_ERROR;
    // The definition's loop setting picks the instance's first loop mode; PtcSetLoopMode can
    // change it per instance.
    const int loop = def->loop ? PTC_LOOP_FOREVER : PTC_LOOP_ONCE;
    *emitter = Lib().emitters.Add(NewEmitter(std::move(def), loop));
    return *emitter ? PTC_SUCCESS : PTC_ERROR;
}

// Shares the definition but starts fresh, with no particles and the lap at 0; only the loop mode
// is copied.
PtcEmitter PtcDuplicateEmitter(PtcEmitter emitter)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    if (!e)
        return 0;
    return Lib().emitters.Add(NewEmitter(e->def, e->loopMode));
}

int PtcUnloadEmitter(PtcEmitter emitter)
{
    Library& lib = Lib();
    // The lock is released when it names this emitter.
    if (lib.lockedEmitter == emitter)
        PtcUnlockParticlesType();
    return lib.emitters.Remove(emitter) ? PTC_SUCCESS : PTC_ERROR;
}

// Returns whether the emitter is still alive after advancing it by milliseconds in steps of at
// most 0.02 s. A zero or negative time only recomputes finished. Example: with maxLife 3 s and
// 10000 ms, the window is 4 s. So 6 s are skipped, with particles cleared and the clock moved, and
// the last 4 s run as 200 steps.
bool PtcUpdate(PtcEmitter emitter, double milliseconds)
{
    EmitterState* e = Lib().emitters.Get(emitter);
    if (!e || e->finished)
        return false;
    if (milliseconds > 0) {
        // Capped at 1e9 seconds, so huge inputs stay finite in the arithmetic below.
        double seconds = std::min(milliseconds / 1000.0, 1e9);
        // Particles born before the last (longest life + 1 s) are gone by
        // the end: skip that part of a long step.
        const double window = double(e->def->maxLife) + 1.0;
        if (seconds > window + kStepSeconds) {
            SkipAhead(*e, seconds - window);
            seconds = window;
        }
        // The 1e-9 threshold ends the loop on the rounding remainder of repeated subtraction, so
        // it does not run an almost empty step.
        while (seconds > 1e-9) {
            const double dt = std::min(seconds, kStepSeconds);
            Step(*e, dt);
            seconds -= dt;
        }
    }
    // Set only when spawning has stopped and every particle has died; it stays set until
    // PtcSetPosition.
    e->finished = !EmitsMore(*e) && IsEmpty(*e);
    return !e->finished;
}

bool PtcIsInterpolationMode(PtcEmitter emitter)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    return e && e->def->interpolation;
}

double PtcGetUpdateTime(PtcEmitter emitter)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    return e ? e->def->updateTime : 0.0;
}

// Interrupting halts spawning and freezes the lap clock while living particles run out. Clearing
// it resumes spawning at the same point of the lap.
int PtcSetInterrupt(PtcEmitter emitter, bool interrupt)
{
    EmitterState* e = Lib().emitters.Get(emitter);
    if (!e)
        return PTC_ERROR;
    e->interrupted = interrupt;
    return PTC_SUCCESS;
}

// Takes effect at the next lap end. A once emitter that has already stopped emitting is not
// restarted by switching modes.
int PtcSetLoopMode(PtcEmitter emitter, int mode)
{
    EmitterState* e = Lib().emitters.Get(emitter);
    if (!e)
        return PTC_ERROR;
    e->loopMode = mode;
    return PTC_SUCCESS;
}

// Restarts the instance at the beginning of a lap, with the loop mode kept. For a positive time,
// it then simulates forward to that time.
int PtcSetPosition(PtcEmitter emitter, double milliseconds)
{
    EmitterState* e = Lib().emitters.Get(emitter);
    if (!e)
        return PTC_ERROR;
    ClearParticles(*e);
    e->lapTime = 0;
    e->lapStarted = false;
    e->emitting = true;
    e->interrupted = false;
    e->finished = false;
    if (milliseconds > 0)
        PtcUpdate(emitter, milliseconds);
    return PTC_SUCCESS;
}

// Reports the definition's offset, not a position that changes at run time; an unknown handle gets
// zeros and an error.
int PtcGetEmitterPosition(PtcEmitter emitter, float* x, float* y)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    if (x)
        *x = e ? e->def->offsetX : 0.0f;
    if (y)
        *y = e ? e->def->offsetY : 0.0f;
    return e ? PTC_SUCCESS : PTC_ERROR;
}

int PtcGetParticleCount(PtcEmitter emitter)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    int n = 0;
    if (e)
        for (const TypeState& type : e->types)
            n += int(type.particles.size());
    return n;
}

// ---- the locked type ----

int PtcGetParticlesTypeCount(PtcEmitter emitter)
{
    const EmitterState* e = Lib().emitters.Get(emitter);
    return e ? int(e->types.size()) : 0;
}

// One type can be locked at a time across all emitters. Locking resets the cursor, so
// PtcGetNextParticle starts at the first particle.
int PtcLockParticlesType(PtcEmitter emitter, int type)
{
    Library& lib = Lib();
    // A lock left on an unloaded emitter does not block this, because LockedType resolves it to
    // null.
    if (LockedType())
        return PTC_ERROR;
    const EmitterState* e = lib.emitters.Get(emitter);
    if (!e || type < 0 || size_t(type) >= e->types.size())
        return PTC_ERROR;
    lib.lockedEmitter = emitter;
    lib.lockedType = type;
    lib.next = 0;
    lib.last = std::numeric_limits<size_t>::max();
    return PTC_SUCCESS;
}

int PtcUnlockParticlesType()
{
    Library& lib = Lib();
    // The lock fields are cleared either way; the result only says whether a valid lock was there.
    const bool was = LockedType() != nullptr;
    lib.lockedEmitter = 0;
    lib.lockedType = -1;
    return was ? PTC_SUCCESS : PTC_ERROR;
}

bool PtcIsLocked(PtcEmitter* emitter, int* type)
{
    const bool locked = LockedType() != nullptr;
    if (emitter)
        *emitter = locked ? Lib().lockedEmitter : 0;
    if (type)
        *type = locked ? Lib().lockedType : -1;
    return locked;
}

// Hands out the locked type's particles in order and remembers the last one for PtcMoveParticle.
// The pointer is into the particle vector, so it is good only until the next update compacts or
// grows that vector.
PtcParticle* PtcGetNextParticle()
{
    TypeState* type = LockedType();
    Library& lib = Lib();
    if (!type || lib.next >= type->particles.size())
        return nullptr;
    lib.last = lib.next++;
    return &type->particles[lib.last].shown;
}

// Moves the particle last returned by PtcGetNextParticle. Before the first such call after a lock,
// or after the vector shrank below it, it does nothing.
void PtcMoveParticle(float dx, float dy)
{
    TypeState* type = LockedType();
    const size_t last = Lib().last;
    if (!type || last >= type->particles.size())
        return;
    type->particles[last].shown.x += dx;
    type->particles[last].shown.y += dy;
}

int PtcGetTextureCount()
{
    const TypeState* type = LockedType();
    // 0 for an untextured type, although FrameCount counts it as one frame.
    return type && type->def->texture ? int(type->def->texture->frames.size()) : 0;
}

// Fills texture from one frame of the locked type. data is the frame's block, built by
// FillFrameData. identity is the frame's address, which Particles2_TextureManager keeps to
// recognise a frame set. Both pointers stay good while the definition is alive.
int PtcGetTexture(int index, PtcTexture* texture)
{
    const TypeState* type = LockedType();
    if (!type || !texture || !type->def->texture || index < 0 || size_t(index) >= type->def->texture->frames.size())
        return PTC_ERROR;
    const TextureDef& tex = *type->def->texture;
    const Frame& frame = tex.frames[size_t(index)];
    texture->data = frame.data.data();
    texture->identity = &frame;
    texture->left = frame.left;
    texture->top = frame.top;
    texture->right = frame.right;
    texture->bottom = frame.bottom;
    texture->frameWidth = tex.frameWidth;
    texture->frameHeight = tex.frameHeight;
    texture->textureWidth = tex.textureWidth;
    texture->textureHeight = tex.textureHeight;
    texture->pivotX = tex.pivotX;
    texture->pivotY = tex.pivotY;
    return PTC_SUCCESS;
}

int PtcGetTextureID()
{
    const TypeState* type = LockedType();
    // The id belongs to this instance's type, so a duplicate starts at 0 and needs its own id.
    return type ? type->textureId : 0;
}

void PtcSetTextureID(int id)
{
    if (TypeState* type = LockedType())
        type->textureId = id;
}

bool PtcIsIntensive()
{
    const TypeState* type = LockedType();
    // The type's "additive" setting.
    return type && type->def->additive;
}

} // namespace Quib

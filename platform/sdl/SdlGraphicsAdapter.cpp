/*
 * Describes the graphics adapter behind an SDL renderer and makes its devices. For the OpenGL
 * renderers it asks the current GL context for its strings, memory figures and entry points, and
 * looks among the loaded shared objects for the driver's file. For SDL's own renderer, SDL's
 * library stands as the driver. The GL queries answer only while some GL context is current on the
 * calling thread. Otherwise they give empty strings and no memory figures.
 */
#include "platform/sdl/SdlGraphicsAdapter.h"

#include "platform/sdl/SdlDevice3D.h"

#include <SDL.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

namespace Quib {

namespace {

constexpr unsigned kGlVendor = 0x1F00;
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;
constexpr unsigned kGpuMemoryTotalNvx = 0x9048;     // kilobytes
constexpr unsigned kGpuMemoryAvailableNvx = 0x9049; // kilobytes
constexpr unsigned kTextureFreeMemoryAti = 0x87FC;  // four values, kilobytes
constexpr int kRendererVideoMemoryMesa = 0x8187;    // megabytes

using GetStringFn = const unsigned char* (*)(unsigned);
using GetIntegervFn = void (*)(unsigned, int*);
using QueryRendererIntegerFn = int (*)(int, unsigned*);

bool IsGlRenderer(const std::string& name)
{
    // A prefix test: a name such as "opengles2" counts as GL, while "software" does not.
    return name.rfind("opengl", 0) == 0;
}

// A GL entry point, only while a GL context is current on this thread (the
// GL renderers keep theirs current).
void* GlFunction(const char* name)
{
    // Without a current context, SDL_GL_GetProcAddress could hand back an entry point that has
    // nothing to act on. So callers get null and fall back to their empty results.
    if (!SDL_GL_GetCurrentContext())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

std::string GlString(unsigned which)
{
    auto getString = reinterpret_cast<GetStringFn>(GlFunction("glGetString"));
    // A missing entry point or a null string both become an empty std::string.
    const unsigned char* text = getString ? getString(which) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The file of the first loaded object whose name holds one of the parts.
std::string LoadedObjectLike(const char* const* parts)
{
    struct Search {
        const char* const* parts;
        std::string found;
    } search{parts, {}};
    // dl_iterate_phdr stops at the first callback that returns nonzero. So the first match in load
    // order wins, and later matches are never looked at.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is reported with an empty name, and it is skipped here.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            // The parts array ends with a null pointer, which stops this loop.
            for (const char* const* p = s->parts; *p; ++p)
                if (std::strstr(info->dlpi_name, *p)) {
                    s->found = info->dlpi_name;
                    return 1;
                }
            return 0;
        },
        &search);
    // This is empty when no loaded object's path holds any of the parts.
    return search.found;
}

std::string FileOf(const void* address)
{
    Dl_info info{};
    // dladdr names the shared object that contains the address. A null address, or an address
    // outside any object, gives an empty string.
    if (address && dladdr(address, &info) && info.dli_fname)
        return info.dli_fname;
    return {};
}

} // namespace

SdlGraphicsAdapter::SdlGraphicsAdapter(SDL_Renderer* renderer) : renderer(renderer)
{
    SDL_RendererInfo info{};
    // When there is no renderer, or its info cannot be read, the name stays empty.
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
        rendererName = info.name;
}

HRESULT SdlGraphicsAdapter::Identify(AdapterIdentity* out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = AdapterIdentity{};
    if (!renderer)
        return DDERR_INVALIDOBJECT;
    std::string key = rendererName;
    if (IsGlRenderer(rendererName)) {
        const std::string vendor = GlString(kGlVendor), chip = GlString(kGlRenderer);
        const std::string version = GlString(kGlVersion);
        // Vendor "V" and chip "C" give "V C". When both are empty, the text becomes, for example,
        // "opengl renderer".
        out->description = vendor.empty() && chip.empty() ? rendererName + " renderer" : vendor + " " + chip;
        // The GUID key joins the name with all three GL strings. A different driver version, or
        // another GPU behind the same renderer, therefore gives a different GUID.
        key += "|" + vendor + "|" + chip + "|" + version;
        static const char* const kDrivers[] = {"_dri.so",     "libnvidia-glcore",  "libGLX_nvidia", "libGLX_mesa",
                                               "libEGL_mesa", "libnvidia-eglcore", "libgallium",    nullptr};
        out->driver = LoadedObjectLike(kDrivers);
        // No known driver object was found, so the file that holds glGetString is reported
        // instead.
        if (out->driver.empty())
            out->driver = FileOf(GlFunction("glGetString"));
    } else {
        out->description = rendererName + " renderer";
        // SDL draws it itself: its library is the driver.
        out->driver = FileOf(reinterpret_cast<const void*>(&SDL_CreateRenderer));
    }
    // Software renderers key on the renderer name alone.
    out->guid = IdentityGuid(key);
    return DD_OK;
}

HRESULT SdlGraphicsAdapter::GetAvailableVideoMemory(uint64_t* total, uint64_t* free)
{
    if (!total || !free)
        return DDERR_INVALIDPARAMS;
    *total = *free = 0;
    if (!renderer)
        return DDERR_INVALIDOBJECT;
    // Software rasterizers draw in the machine's memory.
    if (DrawsOnProcessor()) {
        const long pages = sysconf(_SC_PHYS_PAGES), available = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return DDERR_UNSUPPORTED;
        *total = uint64_t(pages) * uint64_t(pageSize);
        *free = available > 0 ? uint64_t(available) * uint64_t(pageSize) : *total;
        return DD_OK;
    }
    if (!IsGlRenderer(rendererName))
        return DDERR_UNSUPPORTED;
    auto getIntegerv = reinterpret_cast<GetIntegervFn>(GlFunction("glGetIntegerv"));
    // The NVX figures are in kilobytes, so 4194304 KB shifted left by 10 gives 4 GiB.
    if (getIntegerv && SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        int totalKb = 0, freeKb = 0;
        getIntegerv(kGpuMemoryTotalNvx, &totalKb);
        getIntegerv(kGpuMemoryAvailableNvx, &freeKb);
        if (totalKb > 0) {
            *total = uint64_t(totalKb) << 10;
            *free = uint64_t(std::max(freeKb, 0)) << 10;
            return DD_OK;
        }
    }
    if (getIntegerv && SDL_GL_ExtensionSupported("GL_ATI_meminfo")) {
        int values[4] = {0, 0, 0, 0};
        getIntegerv(kTextureFreeMemoryAti, values);
        if (values[0] > 0) {
            // Only the free memory is told.
            *total = *free = uint64_t(values[0]) << 10;
            return DD_OK;
        }
    }
    if (auto query = reinterpret_cast<QueryRendererIntegerFn>(GlFunction("glXQueryCurrentRendererIntegerMESA"))) {
        unsigned megabytes = 0;
        // The query reports success with a nonzero return. Then 2048 MB shifted left by 20 gives
        // 2147483648 bytes.
        if (query(kRendererVideoMemoryMesa, &megabytes) && megabytes > 0) {
            *total = *free = uint64_t(megabytes) << 20;
            return DD_OK;
        }
    }
    return DDERR_UNSUPPORTED;
}

bool SdlGraphicsAdapter::DrawsOnProcessor()
{
    if (IsSoftwareRenderer())
        return true;
    // Only the GL renderers have a GL renderer string to search. Any other non-software renderer
    // counts as GPU-drawn.
    const std::string chip = IsGlRenderer(rendererName) ? GlString(kGlRenderer) : std::string();
    return chip.find("llvmpipe") != std::string::npos || chip.find("softpipe") != std::string::npos ||
           chip.find("swrast") != std::string::npos;
}

HRESULT SdlGraphicsAdapter::CreateDevice(uint32_t width, uint32_t height, std::unique_ptr<Device3D>* out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    // The output is reset before any check, so a failure never leaves a stale device in it.
    out->reset();
    if (!renderer)
        return DDERR_INVALIDOBJECT;
    auto device = SdlDevice3D::Create(renderer, width, height);
    if (!device)
        return D3DERR_INITFAILED;
    *out = std::move(device);
    return DD_OK;
}

} // namespace Quib

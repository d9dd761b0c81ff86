/*
 * Helpers for the particle tests. LogCapture reopens the process log so debug lines reach its
 * sink, then counts or joins the captured lines. ParticleFolder makes a temporary folder the
 * working directory, writes effect bytes under data/particles and ptc text under res, and loads
 * them with LoadParticleFiles. Ptc and OneEmitter build that text.
 */
#include "tests/game/ParticleTestSupport.h"

#include "framework/files/ProcessLog.h"
#include "src/particles/EmitterFile.h"

namespace Quib::Testing {

LogCapture::LogCapture()
{
    // Opened each time: a test may have destroyed the singletons, the log
    // among them, and entries reach the sink only from an open log.
    ProcessLog::GetInstance()->Open(TempDir::ForProgram() / "log.html");
}

int LogCapture::Count(std::string_view text) const
{
    int n = 0;
    // Lines are counted, not occurrences: a line holding the text twice still adds one.
    for (const std::string& line : sink.debugLines)
        n += line.find(text) != std::string::npos;
    return n;
}

std::string LogCapture::All() const
{
    std::string all;
    for (const std::string& line : sink.debugLines)
        all += line;
    return all;
}

ParticleFolder::ParticleFolder() : cwd(std::make_unique<ScopedWorkingDirectory>(dir.Path())) {}

ParticleFolder::~ParticleFolder()
{
    UnloadParticleFiles();
    cwd.reset();
}

void ParticleFolder::OwnEffect(const std::string& name, const ParticleParams& params)
{
    // A fixed kSize buffer that Write fills; it is passed with its full length, so zero bytes in
    // it still reach the file.
    uint8_t bytes[ParticleParams::kSize];
    params.Write(bytes);
    OwnEffectBytes(name, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

void ParticleFolder::OwnEffectBytes(const std::string& name, std::string_view bytes)
{
    dir.WriteFile("data/particles/" + name, bytes);
}

void ParticleFolder::PtcFile(const std::string& fileName, std::string_view text)
{
    dir.WriteFile("res/" + fileName, text);
}

void ParticleFolder::Load()
{
    LoadParticleFiles();
}

std::string Ptc(std::string_view body)
{
    return "ptc 1\n" + std::string(body);
}

std::string OneEmitter(std::string_view name, std::string_view typeSettings, std::string_view emitterSettings)
{
    // A dot texture of size 8 and one emitter with one particle type, p, that draws it;
    // emitterSettings go in the emitter, typeSettings in the type.
    return Ptc("texture dot\n shape = dot\n size = 8\nend\nemitter " + std::string(name) + "\n" +
               std::string(emitterSettings) + "\n particles p\n  texture = dot\n" + std::string(typeSettings) +
               "\n end\nend\n");
}

} // namespace Quib::Testing

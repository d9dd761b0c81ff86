/*
 * Implements the scratch effect folder. The constructor makes the temporary directory the working
 * directory, the writers put own-kind effects under data/particles and library texts under res,
 * and Load reads them all.
 */
#include "tests/particles/ParticleTestSupport.h"

#include "src/particles/EmitterFile.h"

namespace Quib::Testing {

ParticleFolder::ParticleFolder() : cwd(std::make_unique<ScopedWorkingDirectory>(dir.Path())) {}

ParticleFolder::~ParticleFolder()
{
    // Particle files are unloaded while the scratch folder is still the working directory; only
    // then is the previous directory restored.
    UnloadParticleFiles();
    cwd.reset();
}

void ParticleFolder::OwnEffect(const std::string& name, const ParticleParams& params)
{
    // The buffer is the block's size, kSize bytes, and Write fills it.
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
    // The emitter's settings come before its particles block, and the type's settings follow its
    // texture line. Each line is indented under its parent.
    return Ptc("texture dot\n shape = dot\n size = 8\nend\nemitter " + std::string(name) + "\n" +
               std::string(emitterSettings) + "\n particles p\n  texture = dot\n" + std::string(typeSettings) +
               "\n end\nend\n");
}

} // namespace Quib::Testing

"""The game's own-kind particle effects: each [[effect]] of
data-src/particles/own.toml becomes data\\particles\\<name>, the 128-byte
parameter block the game reads (docs/particle-format.md, "Own-kind
effects"). Angles are written in degrees here and stored in radians.
"""
import math
import struct

BLENDS = {"normal": 6, "additive": 0}


def _colour(text):
    text = text.lstrip("#")
    return [int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]


def _pair(effect, key, default=(0.0, 0.0)):
    value = effect.get(key, default)
    if len(value) != 2:
        raise ValueError(f"{effect['name']}: {key} takes two numbers")
    return [float(v) for v in value]


def _triple(effect, key, default=(0.0, 0.0, 0.0)):
    value = effect.get(key, default)
    if len(value) != 3:
        raise ValueError(f"{effect['name']}: {key} takes three numbers")
    return [float(v) for v in value]


def block(effect):
    """The 128 bytes of one effect, little-endian, field by field."""
    rad = math.radians
    blend = BLENDS[effect.get("blend", "additive")]
    rotation = _triple(effect, "rotation")
    start = _colour(effect.get("start_color", "#FFFFFF")) + [float(effect.get("start_alpha", 1.0))]
    end = _colour(effect.get("end_color", "#FFFFFF")) + [float(effect.get("end_alpha", 0.0))]
    data = struct.pack("<hHif", int(effect["cel"]), blend, int(effect["rate"]), float(effect["duration"]))
    data += struct.pack("<2f", *_pair(effect, "life"))
    data += struct.pack("<2f", rad(float(effect.get("direction", 0.0))), rad(float(effect.get("spread", 0.0))))
    data += struct.pack("<I", 1 if effect.get("relative", False) else 0)
    for key in ("speed", "gravity", "radial", "tangential"):
        data += struct.pack("<2f", *_pair(effect, key))
    data += struct.pack("<3f", *_triple(effect, "scale", (1.0, 1.0, 0.0)))
    data += struct.pack("<3f", rad(rotation[0]), rad(rotation[1]), rotation[2])
    data += struct.pack("<4f", *start) + struct.pack("<4f", *end)
    data += struct.pack("<2f", float(effect.get("color_variation", 0.0)), float(effect.get("alpha_variation", 0.0)))
    assert len(data) == 128, len(data)
    return data


def make(spec, write_bytes, out):
    for effect in spec.get("effect", []):
        name = effect["name"]
        if not name or "/" in name or "\\" in name or name.lower().endswith(".ptc"):
            raise ValueError(f"own-kind effect name {name!r}: a plain file name without .ptc")
        write_bytes(out, f"data/particles/{name}", block(effect))

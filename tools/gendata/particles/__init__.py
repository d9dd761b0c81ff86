"""The game's own-kind particle effects."""

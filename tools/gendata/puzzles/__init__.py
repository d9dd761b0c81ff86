"""The puzzle scenes study and workshop (data-src/minigames/) with their close-ups. It stands on the things, the
materials and the kit, never on another of the rooms that show."""

"""The puzzle scenes study and workshop (data-src/minigames/) with their close-ups."""

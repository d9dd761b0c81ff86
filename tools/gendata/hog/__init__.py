"""The hidden-object levels: their places, the things to find, and the levels' files. It stands on the things,
the materials and the kit, never on another of the rooms that show."""

"""The hidden-object levels: their places, the things to find, and the levels' files."""

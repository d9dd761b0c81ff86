"""The movies: their pictures and the art they are painted from. It stands on the things, the materials and the
kit, never on another of the rooms that show."""

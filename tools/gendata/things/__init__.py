"""The things of the game's places, grouped by where they stand or what they are, and what several
pictures share: the harbour town, the quay, the pier, the keeper's boat, the study's and the workshop's things,
the rooms' fittings, the close-up's frame, the lock, the bag's pictures, the interface's things. They stand on
the materials and the kit, and on each other."""

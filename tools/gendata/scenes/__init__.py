"""The quest scenes and their close-ups: data\\scenes\\<scene>.xml and their layered pictures. It stands on the
things, the materials and the kit, never on another of the rooms that show."""

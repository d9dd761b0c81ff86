"""The quest scenes and their close-ups: data\\scenes\\<scene>.xml and their layered pictures."""

"""The demo game's data generator (see tools/gen_data.py): its painters in layers, kit/ at the bottom, then
materials/, things/, and the rooms of what the game shows side by side (the table layers.txt)."""

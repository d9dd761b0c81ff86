"""The game's own-kind particle effects. They import nothing of the painters."""

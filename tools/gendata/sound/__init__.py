"""Sound effects, the music's instruments, and the music composed from them. They import nothing of the painters."""

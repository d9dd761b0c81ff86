"""Sound effects, the music's instruments, and the music composed from them."""

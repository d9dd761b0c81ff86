"""The movies: their pictures and the art they are painted from."""

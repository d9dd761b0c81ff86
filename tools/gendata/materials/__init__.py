"""Materials, each in a module named for what it is: wood, metal, cloth, paper, the sea and the
sky. They stand on the kit alone."""

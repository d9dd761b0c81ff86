"""The painting kit at the bottom of the painters: canvas, shapes, blur and noise, light and shade, text,
saving. It imports nothing of the generator."""

"""The screens and the interface: the main menu, logos, popups, menus, the adventure board's and the
movie
board's parts, the inventory, the images of the manifest and the fonts. It stands on the things, the materials
and the kit, never on another of the rooms that show."""

"""Story props drawn for more than one scene: the keeper's shelves of the
workshop (a hidden-object level) with the oil can found there, and the
ship's lantern of the boat in its three inventory pictures (empty, filled,
lit)."""
from .kit.blur_noise import grip
from .kit.canvas import Canvas
from .things.props import oilcan_icon


def workshop_bench_layers(pic):
    """The workshop's bench (the keeper's shelves, painted in workshop_things) and the oil can's inventory
    picture."""
    from .kit.shade import cast_shadow
    from .things.workshop import bench as shelves
    c = shelves()
    shadow = Canvas(c.w, c.h, alpha=0.0)
    cast_shadow(shadow, c.a, 5, 8, 4, 0.55)
    shadow.paste(c, 0, 0)
    pic.add("main/bench", grip(shadow), 690, 96, 10)
    pic.add("pool/oilcan", oilcan_icon(), 0, 0, 90)

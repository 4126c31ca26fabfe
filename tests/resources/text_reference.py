# Reference images for the text pixel tests. Glyph images are cut, scaled
# and turned with PIL from the same page pixels the font draws from (or
# rendered by PIL's own FreeType for TrueType fonts) and blended with the
# blend equation of pixel_reference.py (source alpha, inverse source alpha).
import os
import sys

import numpy as np
from PIL import Image, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'graphics'))
import pixel_reference as R  # noqa: E402


def reset():
    R.img[:] = 0
    R.img[:, :, 3] = 1
    R.blend = ('srcalpha', 'invsrcalpha')
    R.alpha_ref = None


def page_image(width, height, words):
    """The page as an RGBA PIL image from 0xAARRGGBB words."""
    a = np.array(words, dtype=np.uint32).reshape(height, width)
    rgba = np.stack([(a >> 16) & 255, (a >> 8) & 255, a & 255, a >> 24], axis=-1).astype(np.uint8)
    return Image.fromarray(rgba, 'RGBA')


def put(coverage, x, y, left_rgb, right_rgb=None, alpha=1.0):
    """Blends a coverage image (PIL 'L') with its top-left at (x, y): colour
    left_rgb, or a left-to-right ramp to right_rgb across the image."""
    cov = np.asarray(coverage, dtype=np.float64) / 255.0
    h, w = cov.shape
    colours = np.zeros((R.H, R.W, 4))
    mask = np.zeros((R.H, R.W), bool)
    for j in range(h):
        for i in range(w):
            px, py = x + i, y + j
            if 0 <= px < R.W and 0 <= py < R.H:
                t = (i + 0.5) / w if right_rgb is not None else 0.0
                rgb = np.array(left_rgb) * (1 - t) + (np.array(right_rgb) * t if right_rgb is not None else 0)
                colours[py, px, :3] = rgb / 255.0
                colours[py, px, 3] = cov[j, i] * alpha
                mask[py, px] = True
    R.write(mask, colours)


def glyph(page, sx, sy, g, scale=(1, 1), turn=False):
    """Coverage of glyph g = (x, y, w, h) cut from the page entry at (sx, sy)."""
    x, y, w, h = g
    im = page.crop((sx + x, sy + y, sx + x + w, sy + y + h)).getchannel('A')
    im = im.resize((w * scale[0], h * scale[1]), Image.NEAREST)
    return im.transpose(Image.ROTATE_90) if turn else im


def ttf_text(path, size, x, y, text, advances, rgb):
    """PIL's FreeType glyphs of `text` at pen positions from `advances`; y is
    the line top (PIL's ascender anchor)."""
    font = ImageFont.truetype(path, size)
    pen = x
    for ch, adv in zip(text, advances):
        if ch != ' ':
            mask, (ox, oy) = font.getmask2(ch, mode='L')
            im = Image.frombytes('L', mask.size, bytes(mask))
            put(im, pen + ox, y + oy, rgb)
        pen += adv


def out():
    R.out()
    sys.stdout.write('\n')

# Writes the decoder fixtures into the folder named by argv[1]: for each case
# an encoded file NAME.img and, for the cases that must decode, NAME.rgba
# with the pixels PIL reads from it (RGBA bytes, rows top first).
import io
import os
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def save(name, data, im=None):
    with open(os.path.join(out, name + '.img'), 'wb') as f:
        f.write(data)
    if im is not None:
        with open(os.path.join(out, name + '.rgba'), 'wb') as f:
            f.write(im.convert('RGBA').tobytes())


def encode(im, fmt, **kw):
    b = io.BytesIO()
    im.save(b, fmt, **kw)
    return b.getvalue()


def pattern(w, h):
    im = Image.new('RGBA', (w, h))
    im.putdata([((x * 37) % 256, (y * 53) % 256, (x * y * 7) % 256, (x * 11 + y * 3) % 256)
                for y in range(h) for x in range(w)])
    return im


def keep(name, im, fmt, **kw):
    data = encode(im, fmt, **kw)
    save(name, data, Image.open(io.BytesIO(data)))
    return data


rgba = keep('png_rgba', pattern(13, 7), 'PNG')
keep('png_rgb', pattern(9, 5).convert('RGB'), 'PNG')
keep('png_interlaced', pattern(17, 9), 'PNG', interlace=1)
grey = pattern(11, 6).convert('L')
keep('png_grey', grey, 'PNG')
keep('png_grey_alpha', pattern(11, 6).convert('LA'), 'PNG')
keep('png_grey_1bit', grey.convert('1'), 'PNG')
keep('png_grey_trns', grey, 'PNG', transparency=grey.getpixel((0, 0)))
pal = pattern(10, 8).convert('RGB').quantize(16)
keep('png_palette', pal, 'PNG')
keep('png_palette_trns', pal, 'PNG', transparency=3)
keep('png_palette_4bit', pal, 'PNG', bits=4)
rgb16 = Image.new('I;16', (6, 4))
rgb16.putdata([x * 9000 + y * 700 for y in range(4) for x in range(6)])
data = encode(rgb16, 'PNG')
# PIL reads 16-bit grey as I;16; the expected 8-bit value is the high byte.
ref = Image.new('L', (6, 4))
ref.putdata([(x * 9000 + y * 700) >> 8 for y in range(4) for x in range(6)])
save('png_grey_16bit', data, ref)

jg = Image.new('L', (16, 16), 0x80)
keep('jpeg_grey', jg, 'JPEG', quality=95)
keep('jpeg_colour', pattern(24, 16).convert('RGB'), 'JPEG', quality=90)
keep('jpeg_progressive', pattern(24, 16).convert('RGB'), 'JPEG', quality=90, progressive=True)

gif = pattern(12, 9).convert('RGB').quantize(8)
keep('gif_transparent', gif, 'GIF', transparency=5)
keep('gif_plain', gif, 'GIF')

# Wider than any device texture of 16384: decoders are bounded by memory,
# not by a side.
wide = pattern(16385, 2)
keep('png_wide', wide, 'PNG')
keep('jpeg_wide', wide.convert('RGB'), 'JPEG', quality=90)
keep('gif_wide', wide.convert('RGB').quantize(8), 'GIF')

# Hostile and broken inputs: none of these may give an image.
jpeg = encode(pattern(24, 16).convert('RGB'), 'JPEG', quality=90)
gifdata = encode(gif, 'GIF', transparency=5)
for n in (9, 33, len(rgba) // 2, len(rgba) - 13):
    save('bad_png_cut_%d' % n, rgba[:n])
for n in (4, 40, len(jpeg) // 2, len(jpeg) - 10):
    save('bad_jpeg_cut_%d' % n, jpeg[:n])
for n in (7, 20, len(gifdata) // 2, len(gifdata) - 3):
    save('bad_gif_cut_%d' % n, gifdata[:n])
huge = bytearray(rgba)
huge[16:24] = (100000).to_bytes(4, 'big') * 2
save('bad_png_huge', bytes(huge))
save('bad_garbage', bytes((i * 131 + 7) % 256 for i in range(300)))
save('bad_jpeg_header_only', b'\xff\xd8\xff\xe0' + bytes(40))
# 235 bytes whose logical screen of 16384 x 16384 its data could never fill
# (a 1 x 1 image and a comment block): refused before a gigabyte is filled.
huge_screen = (b'GIF89a\x00\x40\x00\x40\x80\x00\x00' + b'\x00\x00\x00\xff\xff\xff' +
               b'\x21\xfe' + bytes([196]) + b'c' * 196 + b'\x00' +
               b'\x2c' + bytes(4) + b'\x01\x00\x01\x00\x00' + b'\x02\x02\x44\x01\x00\x3b')
assert len(huge_screen) == 235
save('bad_gif_huge_screen', huge_screen)
save('bad_gif_no_table', b'GIF89a\x04\x00\x04\x00\x00\x00\x00' + b'\x2c' + bytes(8) + b'\x02\x02\x44\x01\x00\x3b')

#!/usr/bin/env python3
"""Writes the mesh-loader fixtures of the scene's Windows tests (run in this folder)."""
import struct

# A cube of 8 shared corners and 12 triangles; 32-byte vertices of position, normal
# (the corner's direction) and texture coordinates.
verts = []
for i in range(8):
    x = 1.0 if i & 1 else -1.0
    y = 1.0 if i & 2 else -1.0
    z = 1.0 if i & 4 else -1.0
    n = (x / 3 ** 0.5, y / 3 ** 0.5, z / 3 ** 0.5)
    verts.append(struct.pack('<8f', x, y, z, *n, (x + 1) / 2, (y + 1) / 2))
faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
         (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
indices = b''.join(struct.pack('<3H', *f) for f in faces)
# magic, data offset 32, -, 8 vertices, fvf, stride 32, 36 indices, INDEX16, 2 bytes
header = b'QTK' + struct.pack('<8I', 32, 0, 8, 0x112, 32, 36, 101, 2)
open('qtk_cube.bin', 'wb').write(header + b''.join(verts) + indices)
open('empty.bin', 'wb').write(b'')
open('junk.bin', 'wb').write(b'MZ not a mesh')

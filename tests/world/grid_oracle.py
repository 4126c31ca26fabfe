# Breadth-first shortest cell distances on blocked grids, the oracle of the
# grid path search. Input lines: "w h diag sx sy gx gy cells" with cells a
# string of w*h characters, row by row, '#' blocked and '.' free. Output per
# line: the number of moves of a shortest path, or -1 when there is none.
# A diagonal move needs the diagonal cell and both cells beside it free.
import sys
from collections import deque

for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    width, height, diag, sx, sy, gx, gy = map(int, w[:7])
    cells = w[7]
    free = lambda x, y: 0 <= x < width and 0 <= y < height and cells[y * width + x] == '.'
    if not free(sx, sy) or not free(gx, gy):
        print(-1)
        continue
    dist = {(sx, sy): 0}
    queue = deque([(sx, sy)])
    while queue:
        x, y = queue.popleft()
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, 1), (1, 1), (-1, -1), (1, -1)):
            if dx != 0 and dy != 0 and (not diag or not free(x + dx, y) or not free(x, y + dy)):
                continue
            n = (x + dx, y + dy)
            if free(*n) and n not in dist:
                dist[n] = dist[(x, y)] + 1
                queue.append(n)
    print(dist.get((gx, gy), -1))

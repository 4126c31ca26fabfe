"""Sizes of the compare_frames.sh measurements, shared by its two scripts."""
INSTANCES = {1000: (20, 1020), 10000: (10, 110), 100000: (3, 13)}   # count: (frames, more frames)
COLLISIONS = {500: (2, 42), 2000: (2, 22), 8000: (2, 8)}
MAP_KEYS = 1000000
JSON_KEYS = 100000
JSON_ROUNDS = 10
LOAD_OBJECTS = 8000

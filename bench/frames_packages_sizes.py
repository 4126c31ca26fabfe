"""Sizes of the compare_frames.sh measurements, shared by its two scripts."""
INSTANCES = {1000: (20, 2020), 10000: (10, 310), 100000: (3, 33)}   # count: (frames, more frames)
MOVING = {100000: (3, 123)}                    # invisible instances: (frames, more frames); enough
                                               # frames that start-up swings drop out
PLACES = {8000: (2, 7)}                        # instances each calling place_meeting once a frame
COLLISIONS = {500: (2, 402), 2000: (2, 102), 8000: (2, 22)}
MAP_KEYS = 1000000
GET_PASSES = 8
JSON_KEYS = 100000
JSON_ROUNDS = 10
LOAD_OBJECTS = 8000

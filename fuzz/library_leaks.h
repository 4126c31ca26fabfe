// Include in one file of a fuzz target whose inputs reach the Ogg Vorbis
// decoder: the integer decoder library (libvorbisidec) loses a few bytes of
// its own when a stream's headers are damaged part way, even when the stream
// is opened and closed as its interface asks. That is the library's leak,
// not ours, and it must not stop the fuzzing of everything else.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisidec.so\n"; }

// The input record file: one fixed-size record of the frame-side input per
// frame, written while recording and fed back instead of live input during
// playback.
#pragma once

#include <cstdint>
#include <cstdio>

#include "input/input_state.h"

/// Bytes of one recorded frame.
constexpr size_t INPUT_FRAME_SIZE = 3034;

/// The frame's record bytes (little-endian, fields in file order).
void InputFrame_Write(const InputState& state, uint8_t* out);
/// Reads a record of `length` bytes into the state; a short record sets only
/// the fields it holds whole and leaves the others as they are. False, with
/// the state untouched, when the record holds values no frame can have (a
/// corrupt file).
bool InputFrame_Read(const uint8_t* in, InputState* state, size_t length = INPUT_FRAME_SIZE);

/// Opens the file: playback reads it and turns recording off; recording
/// creates or truncates it. False when it cannot be opened, which the first
/// time for a name is said on stderr (the mode stays on, with no file).
bool IO_OpenRecordFile(const char* path, bool playback);
void IO_CloseRecordFile();
bool IO_IsPlayingBack();
bool IO_IsRecording();
/// One recorded frame into the frame side. At the end of the file playback
/// stops; a short last record gives the fields it holds whole and stops it
/// with a message; a corrupt record stops it, and nothing of it is used.
void IO_PlaybackFrame();
/// The frame side as one record, flushed at once.
void IO_RecordFrame();

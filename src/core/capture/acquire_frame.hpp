#pragma once
// Taking the next desktop image of one display without waiting.
#include "core/capture/capture_output.hpp"

namespace wendloft {

enum class FrameStatus { new_frame, no_new_frame, failed };

// Makes the duplication when there is none, acquires with a time-out of 0 and,
// for a new image, copies it into level 0 of the frame texture and makes its
// mips. A broken duplication is made again once at once; when that fails too
// the output has failed this tick.
FrameStatus acquire_output_frame(CaptureOutput& output);

// Releases the frame texture with its view and both staging textures, and
// flushes the context; the duplication stays.
void release_display_textures(CaptureOutput& output);

}  // namespace wendloft

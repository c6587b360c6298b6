// sound_file.h: audio files decoded while they play. A reader keeps only a
// window of the song around the position it reads (kSoundWindowFrames), so the
// memory a song takes does not grow with its length:
//   - files libsndfile reads (WAV, FLAC, Ogg Vorbis/Opus, MP3, ...) are read
//     in blocks, and a read behind the window or far ahead of it seeks;
//   - other formats (AAC/M4A and whatever else ffmpeg decodes) go through an
//     ffmpeg child process decoding to raw 16-bit stereo on a pipe, restarted
//     at the new position (-ss) when a read jumps; ffprobe gives their sample
//     rate and length first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound.h"

// Sample frames a reader keeps in memory (about 12 s at 44.1 kHz, 3 MB).
constexpr std::int64_t kSoundWindowFrames = std::int64_t{1} << 19;

class FileSound : public Sound {
public:
    // Sample frames decoded so far by this reader (what it has read of the file).
    virtual std::int64_t decoded() const = 0;
    // "libsndfile" or "ffmpeg".
    virtual const char* decoder() const = 0;
    // What to call the song: "Artist - Title" from its tags, else its file name.
    virtual const std::string& title() const = 0;
};

// Opens the song at path: libsndfile when it reads the file, else ffmpeg when
// it is installed. Null with a one-line reason ("cannot open audio file x:
// ...", "x is not an audio file vishost can decode: ...").
std::unique_ptr<FileSound> OpenSoundFile(const std::string& path, std::string& error);

// The ffprobe program beside the ffmpeg found (or VISHOST_FFPROBE when set);
// empty when there is none.
std::string FindFfprobe();

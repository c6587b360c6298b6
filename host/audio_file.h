// audio_file.h: reading songs from audio files (WAV, FLAC, Ogg Vorbis/Opus,
// MP3 and whatever else libsndfile decodes) and writing a clip as a 16-bit WAV
// file (the sound track handed to ffmpeg).
#pragma once

#include <cstdint>
#include <string>

#include "audio_clip.h"
#include "sound.h"

// Longest song accepted: 2^28 sample frames (over 100 minutes at 44.1 kHz).
// A longer file, or one whose header claims more, is refused rather than
// filling memory.
constexpr std::int64_t kMaxAudioFrames = std::int64_t{1} << 28;

// Decodes the file at path into clip. More than two channels: the first two
// are kept (left, right). On failure returns false with a one-line reason in
// `error` ("cannot open audio file x: ...", "x is not an audio file vishost
// can decode: ..."), and clip is left empty.
bool ReadAudioFile(const std::string& path, AudioClip& clip, std::string& error);

// Writes the first `frames` sample frames of the sound (silence past its end)
// as a stereo 16-bit PCM WAV file. False with a reason on failure.
bool WriteWavFile(const std::string& path, Sound& sound, std::int64_t frames, std::string& error);
bool WriteWavFile(const std::string& path, const AudioClip& clip, std::int64_t frames, std::string& error);

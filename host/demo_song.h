// demo_song.h: the built-in demo song, played when no audio file is given. It
// is made in code, the same on every run: 16 seconds (eight bars at 120 beats
// per minute) of a minor-key groove with kick, snare, hi-hats, a bass line,
// chord pads and an arpeggio, so the spectrum moves across its low, middle and
// high bins.
#pragma once

#include "audio_clip.h"

constexpr int kDemoSongRate = 44100;
constexpr double kDemoSongSeconds = 16.0;

AudioClip MakeDemoSong();

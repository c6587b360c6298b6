// demo_song.cpp: synthesises the demo song (see demo_song.h).
//
// Eight bars at 120 BPM over the chords Am, F, C, G (twice). Every voice is a
// function of time since its note began, plus one-pole filters whose state
// runs through the song; the drums are sampled once and replayed at each hit;
// noise comes from a fixed-seed xorshift generator.
// From the first bar: kick on every beat, closed hats on the eighths, the bass
// and the pads; the snare joins in bar 2, the arpeggio in bar 3 and
// sixteenth-note hats in bar 5. The mix goes through a tanh limiter into
// 16-bit stereo.
#include "demo_song.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // seconds per beat at 120 BPM
constexpr double kBar = 4 * kBeat;

// Semitones from A4 (440 Hz).
double Note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

struct Chord {
    int bass;      // bass root, semitones from A4
    int tones[3];  // pad voices, semitones from A4
};

// Am, F, C, G.
constexpr Chord kChords[4] = {
    {-36, {-12, -9, -5}},  // A1; A3 C4 E4
    {-40, {-16, -12, -9}}, // F1; F3 A3 C4
    {-33, {-9, -5, -2}},   // C2; C4 E4 G4
    {-38, {-14, -10, -7}}, // G1; G3 B3 D4
};

// Chord tones the arpeggio steps through, one per sixteenth note.
constexpr int kArpPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};

struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

struct OnePole {
    double a, y = 0.0;
    OnePole(double cutoff, double rate) : a(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    double LowPass(double x) { return y += a * (x - y); }
    double HighPass(double x) { return x - LowPass(x); }
};

double Saw(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }

double Triangle(double phase) {
    double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

// Kick: a sine falling from 155 to 45 Hz, with a short click.
double Kick(double t) {
    if (t >= 0.45) return 0.0;
    double phase = 45.0 * t + 110.0 / 30.0 * (1.0 - std::exp(-30.0 * t));
    return std::sin(2.0 * kPi * phase) * std::exp(-7.0 * t) * 0.95;
}

// A sound that starts at each note, sampled once: [0, n) sample frames.
std::vector<double> Hit(long n, double rate, double (*sound)(double t, Noise& noise, OnePole& filter), double cutoff) {
    Noise noise;
    OnePole filter(cutoff, rate);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = sound(i / rate, noise, filter);
    return out;
}

double KickHit(double t, Noise&, OnePole&) { return Kick(t); }

double SnareHit(double t, Noise& noise, OnePole& filter) {
    double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-28.0 * t) * 0.35;
    return body + filter.HighPass(noise.Next()) * std::exp(-16.0 * t) * 0.45;
}

double HatHit(double t, Noise& noise, OnePole& filter) { return filter.HighPass(noise.Next()) * std::exp(-55.0 * t); }
double ShortHatHit(double t, Noise& noise, OnePole& filter) { return filter.HighPass(noise.Next()) * std::exp(-70.0 * t); }
double OpenHatHit(double t, Noise& noise, OnePole& filter) { return filter.HighPass(noise.Next()) * std::exp(-9.0 * t); }

double At(const std::vector<double>& hit, double t, double rate) {
    std::size_t i = static_cast<std::size_t>(t * rate);
    return i < hit.size() ? hit[i] : 0.0;
}

}  // namespace

AudioClip MakeDemoSong() {
    const double rate = kDemoSongRate;
    const long frames = static_cast<long>(kDemoSongSeconds * rate);
    AudioClip clip;
    clip.rate = kDemoSongRate;
    clip.samples.resize(static_cast<std::size_t>(frames) * 2);

    // Every pitch the song uses, worked out once: [chord][step].
    static const int octave[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    double bassHz[4][8], padHz[4][3], arpHz[4][16];
    for (int c = 0; c < 4; ++c) {
        for (int e = 0; e < 8; ++e) bassHz[c][e] = Note(kChords[c].bass + octave[e]);
        for (int v = 0; v < 3; ++v) padHz[c][v] = Note(kChords[c].tones[v]);
        for (int step = 0; step < 16; ++step)
            arpHz[c][step] = Note(kChords[c].tones[kArpPattern[step % 8]] + 24 + (step >= 8 ? 12 : 0));
    }
    // The drums are the same at every hit, as from a drum machine.
    const long beatFrames = static_cast<long>(kBeat * rate) + 1;
    const std::vector<double> kick = Hit(beatFrames, rate, KickHit, 1.0);
    const std::vector<double> snare = Hit(beatFrames, rate, SnareHit, 1500.0);
    const std::vector<double> hat = Hit(beatFrames / 2 + 1, rate, HatHit, 7000.0);
    const std::vector<double> shortHat = Hit(beatFrames / 4 + 1, rate, ShortHatHit, 7000.0);
    const std::vector<double> openHat = Hit(beatFrames / 2 + 1, rate, OpenHatHit, 7000.0);

    OnePole bassFilter(420.0, rate), padFilterL(1800.0, rate), padFilterR(1800.0, rate);

    for (long i = 0; i < frames; ++i) {
        const double t = i / rate;
        const int bar = static_cast<int>(t / kBar);
        const double inBar = t - bar * kBar;
        const int chord = bar % 4;
        const double inBeat = std::fmod(t, kBeat);
        const int beat = static_cast<int>(inBar / kBeat);
        const double inEighth = std::fmod(t, kBeat / 2);
        const int eighth = static_cast<int>(inBar / (kBeat / 2));
        const double inSixteenth = std::fmod(t, kBeat / 4);
        const int sixteenth = static_cast<int>(inBar / (kBeat / 4));
        double left = 0.0, right = 0.0;

        double drums = At(kick, inBeat, rate);
        if (bar >= 1 && (beat == 1 || beat == 3)) drums += At(snare, inBeat, rate);  // snare on 2 and 4 from bar 2
        left += drums;
        right += drums;

        // Hats: closed on the eighths (off-beats louder), sixteenths from bar 5,
        // an open hat at the end of each bar; a little to the right.
        double hats;
        if (eighth == 7)
            hats = At(openHat, inEighth, rate) * 0.14;
        else if (bar >= 4)
            hats = At(shortHat, inSixteenth, rate) * (sixteenth % 2 ? 0.10 : 0.16);
        else
            hats = At(hat, inEighth, rate) * (eighth % 2 ? 0.20 : 0.12);
        left += hats * 0.7;
        right += hats;

        // Bass: eighth notes, root and octave.
        {
            double f = bassHz[chord][eighth];
            double env = std::min(1.0, inEighth / 0.004) * (0.35 + 0.65 * std::exp(-10.0 * inEighth));
            double tone = Saw(f * t) * 0.7 + std::sin(2.0 * kPi * f * t) * 0.6;
            double bass = bassFilter.LowPass(tone) * env * 0.55;
            left += bass;
            right += bass;
        }

        // Pads: three voices, two detuned saws each, swelling in every bar.
        {
            double env = std::min(1.0, inBar / 0.25) * std::min(1.0, (kBar - inBar) / 0.08);
            double l = 0.0, r = 0.0;
            for (int v = 0; v < 3; ++v) {
                double f = padHz[chord][v];
                l += Saw(f * 1.003 * t) + Triangle(f * t);
                r += Saw(f * 0.997 * t) + Triangle(f * 1.5 * t) * 0.3;
            }
            left += padFilterL.LowPass(l) * env * 0.09;
            right += padFilterR.LowPass(r) * env * 0.09;
        }

        // Arpeggio from bar 3: sixteenth-note plucks over the chord, two octaves up,
        // panned from side to side.
        if (bar >= 2) {
            double f = arpHz[chord][sixteenth];
            double env = std::min(1.0, inSixteenth / 0.002) * std::exp(-14.0 * inSixteenth);
            double pluck = (std::sin(2.0 * kPi * f * inSixteenth) * 0.7 + Triangle(2.0 * f * inSixteenth) * 0.3) *
                           env * 0.22;
            double pan = 0.5 + 0.35 * std::sin(2.0 * kPi * t / (2.0 * kBar));
            left += pluck * (1.0 - pan) * 2.0;
            right += pluck * pan * 2.0;
        }

        clip.samples[static_cast<std::size_t>(i) * 2] = static_cast<std::int16_t>(std::lround(std::tanh(left) * 27000.0));
        clip.samples[static_cast<std::size_t>(i) * 2 + 1] =
            static_cast<std::int16_t>(std::lround(std::tanh(right) * 27000.0));
    }
    return clip;
}

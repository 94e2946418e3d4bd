// Sound synthesiser: turns a JSON recipe into an AudioClip, and a sound bank file into clips.
// Every sound of the game is made here at start; there are no sample files.
//
// A recipe (all times in seconds, frequencies in Hz, gains linear):
//   voices:  [voice]           layered sounds, each with its own start offset
//   tempo, beatsPerBar, bars   a sequence (needs `tracks`); its length is exactly `bars` bars
//   instruments: {name: [voice]}   voices of an instrument take their pitch from the note
//   tracks:  [{instrument, steps, bars: ["C4 - E4 .", ...], notes: [...], gain, transpose,
//             legato, humanize: {time, gain}}]
//            a bar string has beatsPerBar*steps tokens: a note ("C4", "F#3", "Bb2", "60"),
//            a chord ("C3+E3+G3"), "-" holding the note before, "." a rest; "@0.6" after a
//            note sets its velocity. Bar strings repeat to fill the song.
//            notes: [{at (beats), note ("C4", 60 or a list), len (beats), vel}]
//   loop:    true renders a seamless loop: tails wrap around to the start
//   filters: [filter]  echo: {time | beats, feedback, mix, tone}  reverb: {time, size, tone, mix}
//   peak:    ceiling in dBFS (default -3); normalize (default true) scales the peak to it,
//            otherwise `gain` applies and a soft limiter keeps the peak under the ceiling
//   duration: fixed clip length (one-shots); by default the sound's natural end plus tails
// A voice:
//   wave: sine | triangle | square | saw | noise; freq or note (an instrument's voice follows
//         the played note unless it has its own)
//   start, length (gate: time before the release), gain, transpose (semitones), detune (cents)
//   env: {attack, decay, sustain, release, curve}   curve 0 = linear, larger = more exponential
//   bend (semitones over bendTime, shape linear | out | in), vibrato: {rate, depth, delay}
//   partials: [{ratio, gain, decay}]   decay = extra fall-off per second (bells, plucks)
//   fm: {ratio, index, indexEnd, time} a sine modulating the phase (soft keys, bells); the
//                                      index glides to indexEnd over `time` (default: the gate)
//   filters: [{type: lowpass | highpass | bandpass | lowpass1 | highpass1, freq, freqEnd,
//              time, q}]   freq glides to freqEnd over `time` (default: the gate)
//   repeat: {count, every, gain, pitch, jitter}   copies later, each scaled by gain, up by pitch
// Keys starting with "_" are comments. Any other unknown key is an error naming its path.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"

namespace eng {

// Renders one recipe at `sampleRate` (8000..192000). On malformed input returns nullopt and,
// when `error` is given, a message that starts with the path of the offending field
// ("voices[1].env.attack: ..."). Deterministic: the same recipe gives the same samples.
std::optional<AudioClip> RenderRecipe(const nlohmann::json& recipe, int sampleRate, std::string* error);

struct SoundBankEntry {
    std::string id;
    AudioClip clip;  // named after the id
    float clipVolume = 1;
    bool loop = false;  // rendered as a seamless loop (music)
};

// A bank is {"sounds": [{"id", "clipVolume", "recipe"}]}; ids must be unique.
// `sourceName` (usually the file path) starts every error message.
// With a `cacheDir`, rendered clips are kept there keyed by their recipe, so a later start
// reads them instead of rendering again; a missing or unreadable cache only costs time.
std::optional<std::vector<SoundBankEntry>> ParseSoundBank(const nlohmann::json& bank, int sampleRate,
                                                          const std::string& sourceName, std::string* error,
                                                          const std::string& cacheDir = {});

// Reads and renders the bank file at `path`. Errors name the file and the field.
std::optional<std::vector<SoundBankEntry>> LoadSoundBank(const std::string& path, int sampleRate,
                                                         std::string* error, const std::string& cacheDir = {});

// One sound of a bank, checked and ready to be made: planning a bank reads and checks all
// of it (every error comes out here) and renders nothing.
struct PlannedSound {
    std::string id;
    float clipVolume = 1;
    bool loop = false;
    int sampleRate = 44100;
    double cost = 0;                      // rough amount of rendering work
    std::string cachePath;                // empty without a disk cache
    std::shared_ptr<const void> recipe;   // the parsed recipe (synth.cpp's own type)
};

std::optional<std::vector<PlannedSound>> PlanSoundBank(const nlohmann::json& bank, int sampleRate,
                                                       const std::string& sourceName, std::string* error,
                                                       const std::string& cacheDir = {});
std::optional<std::vector<PlannedSound>> PlanSoundBankFile(const std::string& path, int sampleRate,
                                                           std::string* error, const std::string& cacheDir = {});

// Makes one planned sound: from the disk cache when it holds it, else rendered (and then
// cached), a budget of time at a time if need be. Independent makers may run on different
// threads at once.
class SoundMaker {
public:
    // `mapCache`: a clip read from the cache stays in the file, mapped read-only (see
    // AudioClip::mapped), instead of being copied into memory.
    explicit SoundMaker(const PlannedSound& sound, bool mapCache = false);
    ~SoundMaker();
    SoundMaker(const SoundMaker&) = delete;
    SoundMaker& operator=(const SoundMaker&) = delete;

    // Works for about `budgetSeconds` (at least one step); < 0 finishes. True once made.
    bool Step(double budgetSeconds);
    bool FromCache() const { return fromCache_; }
    AudioClip Take();  // after Step returned true; named after the sound's id

private:
    struct Job;
    PlannedSound sound_;
    bool mapCache_;
    bool started_ = false, done_ = false, fromCache_ = false;
    std::unique_ptr<Job> job_;
    AudioClip clip_;
};

// Frequency of a note name ("A4" = 440, "C4", "F#3", "Bb2", octaves -1..9) or of a MIDI
// number written as text ("69"); nullopt when the text is neither.
std::optional<double> NoteFrequency(std::string_view note);

}  // namespace eng

// Sound synthesiser. Map of this file:
//   1. Reading JSON with paths      - every error names the field it is about
//   2. Recipe structures and parsing
//   3. DSP pieces                   - oscillators, envelope, filters, noise
//   4. Voices                       - one voice (and its repeats) into a bus
//   5. Effects                      - echo, reverb, the master chain
//   6. Rendering a recipe           - one-shots grow to fit, loops wrap their tails
//   7. Sound banks
#include "engine/synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/json_read.h"
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace eng {
namespace {

using nlohmann::json;
constexpr double kTwoPi = 2 * std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// 1. Reading JSON with paths

struct RecipeError {
    // Holds the full text, field path included. RenderRecipe and PlanSoundBank catch it and turn
    // it into their `*error`.
    std::string message;
};

// An empty path means the recipe's own top level, which RenderRecipe passes, so the message then
// starts with "recipe: ".
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw RecipeError{(path.empty() ? std::string("recipe") : path) + ": " + what};
}

std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// A stream prints up to six significant digits and no padding zeros: 0.5 gives "0.5", where
// std::to_string would give "0.500000".
std::string Num(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// One JSON object being read: remembers which keys were asked for so that a misspelt key
// ("atack") is reported instead of silently ignored.
class Fields {
public:
    // Keeps a reference to the JSON, which must therefore outlive this reader.
    Fields(const json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j_.is_object()) Fail(path_, "expected an object");
    }

    // At the top level "loop" stays "loop"; inside "voices[0]" the key "env" becomes
    // "voices[0].env".
    std::string At(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    // Doesn't mark the key as asked for, so a key that is tested here must still be read through
    // Find or Done will report it.
    bool Has(const std::string& key) const { return j_.contains(key); }

    // The base of the typed readers below. The key counts as known even when it is absent.
    const json* Find(const std::string& key) {
        used_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    std::optional<double> OptNumber(const std::string& key, double lo, double hi) {
        const json* v = Find(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) Fail(At(key), "expected a number");
        double x = v->get<double>();
        // Negated so that a NaN, which fails every comparison, is refused as well.
        if (!(x >= lo && x <= hi))
            Fail(At(key), "expected " + Num(lo) + " to " + Num(hi) + ", got " + Num(x));
        return x;
    }
    double Number(const std::string& key, double def, double lo, double hi) {
        // The default is not checked against the range. Callers use that to pass values outside
        // it, such as -1, as a mark for "not given".
        return OptNumber(key, lo, hi).value_or(def);
    }
    double RequiredNumber(const std::string& key, double lo, double hi) {
        auto x = OptNumber(key, lo, hi);
        if (!x) Fail(At(key), "missing");
        return *x;
    }
    // The range is tested before the conversion, so the cast to int can't overflow as long as lo
    // and hi are ints themselves. The default is returned as it stands.
    int Integer(const std::string& key, int def, int lo, int hi) {
        auto x = OptNumber(key, lo, hi);
        if (!x) return def;
        if (*x != std::floor(*x)) Fail(At(key), "expected a whole number, got " + Num(*x));
        return int(*x);
    }
    bool Bool(const std::string& key, bool def) {
        const json* v = Find(key);
        if (!v) return def;
        if (!v->is_boolean()) Fail(At(key), "expected true or false");
        return v->get<bool>();
    }
    std::optional<std::string> OptText(const std::string& key) {
        const json* v = Find(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) Fail(At(key), "expected a text");
        return v->get<std::string>();
    }
    const json* OptArray(const std::string& key) {
        const json* v = Find(key);
        // A missing list comes back as null and is left to the caller to accept or refuse.
        if (v && !v->is_array()) Fail(At(key), "expected a list");
        return v;
    }

    // Reports the first key nobody asked for. Keys starting with "_" are comments.
    void Done() const {
        // Call this after the last read of the object: whatever hasn't been asked for by then
        // counts as misspelt.
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (!it.key().empty() && it.key()[0] == '_') continue;
            if (!used_.count(it.key())) Fail(At(it.key()), "unknown field");
        }
    }

private:
    const json& j_;
    std::string path_;
    std::set<std::string> used_;
};

template <typename E>
E Choice(Fields& f, const std::string& key, E def, std::initializer_list<std::pair<const char*, E>> names) {
    auto text = f.OptText(key);
    if (!text) return def;
    std::string known;
    for (auto& [name, value] : names) {
        if (*text == name) return value;
        // Collects the names passed over. When the loop ends without a match the list is complete
        // and goes into the message.
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    Fail(f.At(key), "unknown value \"" + *text + "\" (expected " + known + ")");
}

// ---------------------------------------------------------------------------------------------
// 2. Recipe structures and parsing

enum class Wave { Sine, Triangle, Square, Saw, Noise };
// The two ending in 1 are first-order and make no use of q; the other three are second-order
// biquads.
enum class FilterType { LowPass, HighPass, BandPass, LowPass1, HighPass1 };
// How a bend moves over its time. Halfway through, Linear has covered 0.5 of the way, Out 0.75 and
// In 0.25.
enum class Shape { Linear, Out, In };

struct FilterDef {
    FilterType type = FilterType::LowPass;
    double freq = 1000;
    double freqEnd = -1;  // < 0: no glide
    double time = -1;     // < 0: the gate
    // 1/sqrt(2), at which a second-order low-pass or high-pass has no bump at its cutoff.
    double q = 0.7071;
};

struct EnvDef {
    // Times are in seconds and sustain is a share of the peak level. With sustain 0 the voice has
    // died away when the decay ends, however long the gate stays open.
    double attack = 0.005, decay = 0.2, sustain = 0, release = 0.05, curve = 4;
};

struct PartialDef {
    // `ratio` multiplies the voice's pitch. `decay` is a rate per second on top of the envelope:
    // the level follows exp(-decay * t), so 5 leaves about 0.7 % after one second.
    double ratio = 1, gain = 1, decay = 0;
};

// Times are in seconds; transpose, bend, vibDepth and repeatPitch are in semitones, detune in
// hundredths of one. A time of -1 stands for the gate's length.
struct VoiceDef {
    Wave wave = Wave::Sine;
    std::optional<double> freq;    // fixed pitch; instrument voices without it follow the note
    std::optional<double> length;  // gate; default: attack + decay, or the note's length
    double start = 0, gain = 1, transpose = 0, detune = 0;
    EnvDef env;
    double bend = 0, bendTime = -1;
    Shape bendShape = Shape::Linear;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;
    std::vector<PartialDef> partials;
    // Without an "fm" object the index runs from 0 towards -1, so the depth worked out in
    // RenderOne is not above zero and no modulation takes place.
    double fmRatio = 1, fmIndex = 0, fmIndexEnd = -1, fmTime = -1;
    std::vector<FilterDef> filters;
    int repeatCount = 1;
    double repeatEvery = 0, repeatGain = 1, repeatPitch = 0, repeatJitter = 0;
    uint32_t seed = 1;
};

struct NoteEvent {
    double at = 0;   // beats
    double len = 1;  // beats
    // More than one makes a chord. Each pitch is played by all voices of the instrument.
    std::vector<double> freqs;
    double vel = 1;
};

struct TrackDef {
    // Points into Recipe::instruments. Moving the recipe keeps a map's elements where they are,
    // but a copied recipe would still point into the one it was copied from.
    const std::vector<VoiceDef>* instrument = nullptr;
    std::vector<std::vector<NoteEvent>> patternBars;  // `at` relative to the bar
    std::vector<NoteEvent> notes;                     // `at` from the song's start
    double gain = 1, transpose = 0, legato = 1, humanTime = 0, humanGain = 0;
};

struct EchoDef {
    // `time` is the delay in seconds, even when the recipe gave it in beats.
    double time = 0, feedback = 0.3, mix = 0.25, tone = 3000;
};

struct ReverbDef {
    // `time` is how long the sound takes to fall by 60 dB; `size` stretches the delay lines and so
    // the spacing of the reflections.
    double time = 1.2, size = 1, tone = 5000, mix = 0.2;
};

struct Recipe {
    std::vector<VoiceDef> voices;
    // Stays 0 for a recipe without tracks, which later code tests before dividing by it.
    double tempo = 0;
    int beatsPerBar = 4, bars = 0;
    std::map<std::string, std::vector<VoiceDef>> instruments;
    std::vector<TrackDef> tracks;
    bool loop = false;
    std::vector<FilterDef> filters;
    std::optional<EchoDef> echo;
    std::optional<ReverbDef> reverb;
    double peakDb = -3, gain = 1;
    bool normalize = true;
    std::optional<double> duration;
};

// Numbers may be fractional, so 60.5 lies a quarter tone above middle C. A string goes through
// NoteFrequency, which takes note names and whole MIDI numbers written as text.
double ParsePitch(const json& v, const std::string& path) {
    if (v.is_number()) {
        double midi = v.get<double>();
        if (!(midi >= 0 && midi <= 127)) Fail(path, "MIDI note must be 0 to 127, got " + Num(midi));
        // Note 69 is A at 440 Hz and 12 notes double the frequency: 60 gives 440 * 2^(-0.75),
        // about 261.6 Hz.
        return 440.0 * std::exp2((midi - 69) / 12);
    }
    if (v.is_string()) {
        if (auto f = NoteFrequency(v.get<std::string>())) return *f;
        Fail(path,
             "not a note: \"" + v.get<std::string>() + "\" (expected e.g. \"C4\", \"F#3\", \"Bb2\" or 60)");
    }
    Fail(path, "expected a note name or MIDI number");
}

FilterDef ParseFilter(const json& j, const std::string& path, double sampleRate) {
    Fields f(j, path);
    FilterDef s;
    s.type = Choice(f, "type", FilterType::LowPass,
                    {{"lowpass", FilterType::LowPass},
                     {"highpass", FilterType::HighPass},
                     {"bandpass", FilterType::BandPass},
                     {"lowpass1", FilterType::LowPass1},
                     {"highpass1", FilterType::HighPass1}});
    // Kept below half the sample rate, where a digital filter stops making sense. At 44100 Hz a
    // cutoff of 40000 becomes 19845.
    s.freq = std::min(f.RequiredNumber("freq", 10, 40000), 0.45 * sampleRate);
    // The default -1 passes through the minimum unchanged and still means no glide.
    s.freqEnd = std::min(f.Number("freqEnd", -1, 10, 40000), 0.45 * sampleRate);
    s.time = f.Number("time", -1, 0.001, 60);
    s.q = f.Number("q", s.q, 0.1, 20);
    f.Done();
    return s;
}

std::vector<FilterDef> ParseFilters(Fields& f, double sampleRate) {
    std::vector<FilterDef> out;
    if (const json* list = f.OptArray("filters")) {
        for (size_t i = 0; i < list->size(); ++i)
            out.push_back(ParseFilter((*list)[i], Index(f.At("filters"), i), sampleRate));
    }
    return out;
}

VoiceDef ParseVoice(const json& j, const std::string& path, bool inInstrument, uint32_t seed,
                    double sampleRate) {
    Fields f(j, path);
    VoiceDef v;
    // The seed handed in differs from voice to voice, so two noise voices of one recipe don't
    // produce the same samples. A "seed" field, read further down, replaces it.
    v.seed = seed;
    v.wave = Choice(f, "wave", Wave::Sine,
                    {{"sine", Wave::Sine},
                     {"triangle", Wave::Triangle},
                     {"square", Wave::Square},
                     {"saw", Wave::Saw},
                     {"noise", Wave::Noise}});
    if (f.Has("freq") && f.Has("note")) Fail(f.At("note"), "give freq or note, not both");
    if (auto hz = f.OptNumber("freq", 1, 20000)) v.freq = *hz;
    if (const json* note = f.Find("note")) v.freq = ParsePitch(*note, f.At("note"));
    // Noise has no pitch, and a voice of an instrument gets one from the note that plays it.
    if (!inInstrument && !v.freq && v.wave != Wave::Noise) Fail(path, "a tonal voice needs freq or note");
    v.start = f.Number("start", 0, 0, 60);
    if (auto len = f.OptNumber("length", 0, 60)) v.length = *len;
    v.gain = f.Number("gain", 1, 0, 10);
    v.transpose = f.Number("transpose", 0, -48, 48);
    v.detune = f.Number("detune", 0, -1200, 1200);
    if (const json* env = f.Find("env")) {
        // Fields left out of "env" keep the defaults of EnvDef, so a recipe can change the decay
        // alone.
        Fields e(*env, f.At("env"));
        v.env.attack = e.Number("attack", v.env.attack, 0, 10);
        v.env.decay = e.Number("decay", v.env.decay, 0, 30);
        v.env.sustain = e.Number("sustain", v.env.sustain, 0, 1);
        v.env.release = e.Number("release", v.env.release, 0, 30);
        v.env.curve = e.Number("curve", v.env.curve, 0, 20);
        e.Done();
    }
    v.bend = f.Number("bend", 0, -48, 48);
    v.bendTime = f.Number("bendTime", -1, 0.001, 60);
    v.bendShape = Choice(f, "bendShape", Shape::Linear,
                         {{"linear", Shape::Linear}, {"out", Shape::Out}, {"in", Shape::In}});
    if (const json* vib = f.Find("vibrato")) {
        Fields e(*vib, f.At("vibrato"));
        v.vibRate = e.RequiredNumber("rate", 0, 20);
        v.vibDepth = e.RequiredNumber("depth", 0, 2);
        v.vibDelay = e.Number("delay", 0, 0, 10);
        e.Done();
    }
    if (const json* list = f.OptArray("partials")) {
        for (size_t i = 0; i < list->size(); ++i) {
            Fields p((*list)[i], Index(f.At("partials"), i));
            PartialDef s;
            s.ratio = p.RequiredNumber("ratio", 0.01, 64);
            s.gain = p.Number("gain", 1, 0, 10);
            s.decay = p.Number("decay", 0, 0, 200);
            p.Done();
            v.partials.push_back(s);
        }
    }
    // Without partials the wave is played once, at the voice's own pitch and full level. RenderOne
    // relies on this, as it draws tonal sound solely from the list.
    if (v.partials.empty()) v.partials.push_back({});
    if (const json* fm = f.Find("fm")) {
        Fields e(*fm, f.At("fm"));
        v.fmRatio = e.Number("ratio", 1, 0.01, 32);
        v.fmIndex = e.RequiredNumber("index", 0, 20);
        // Defaults to the starting index, which keeps the modulation depth constant.
        v.fmIndexEnd = e.Number("indexEnd", v.fmIndex, 0, 20);
        v.fmTime = e.Number("time", -1, 0.001, 60);
        e.Done();
    }
    v.filters = ParseFilters(f, sampleRate);
    if (const json* rep = f.Find("repeat")) {
        Fields e(*rep, f.At("repeat"));
        v.repeatCount = e.Integer("count", 1, 1, 64);
        v.repeatEvery = e.RequiredNumber("every", 0, 10);
        v.repeatGain = e.Number("gain", 1, 0, 2);
        v.repeatPitch = e.Number("pitch", 0, -24, 24);
        v.repeatJitter = e.Number("jitter", 0, 0, 1);
        e.Done();
    }
    // The upper limit fits an int, which is what Integer returns.
    v.seed = uint32_t(f.Integer("seed", int(seed), 1, 1 << 30));
    f.Done();
    return v;
}

// One bar of a track: tokens separated by spaces, one per step.
std::vector<NoteEvent> ParseBar(const std::string& text, const std::string& path, int stepsPerBar,
                                int steps) {
    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string token; in >> token;) tokens.push_back(token);
    // `steps` is per beat, so a bar of 4 beats at 2 steps per beat must have 8 tokens, rests and
    // holds included.
    if (int(tokens.size()) != stepsPerBar)
        Fail(path,
             "has " + std::to_string(tokens.size()) + " steps, expected " + std::to_string(stepsPerBar));
    std::vector<NoteEvent> events;
    // True while the previous token was a note or a hold. A "-" is accepted in that state alone,
    // which also guarantees that events.back() exists.
    bool holding = false;
    for (int step = 0; step < stepsPerBar; ++step) {
        const std::string& token = tokens[size_t(step)];
        const std::string where = "step " + std::to_string(step + 1) + " \"" + token + "\": ";
        if (token == ".") {
            holding = false;
            continue;
        }
        if (token == "-") {
            if (!holding) Fail(path, where + "holds nothing");
            // In a two-beat bar "C4 - . E4" at 2 steps per beat, C4 starts at 0 and grows from 0.5
            // to 1 beat, while E4 starts at beat 1.5 and lasts 0.5.
            events.back().len += 1.0 / steps;
            continue;
        }
        NoteEvent e;
        e.at = double(step) / steps;
        e.len = 1.0 / steps;
        std::string notes = token;
        if (auto at = token.find('@'); at != std::string::npos) {
            notes = token.substr(0, at);
            const char* first = token.data() + at + 1;
            const char* last = token.data() + token.size();
            auto [end, ec] = std::from_chars(first, last, e.vel);  // not locale-dependent, unlike strtod
            if (first == last || ec != std::errc() || end != last || !(e.vel >= 0 && e.vel <= 4))
                Fail(path, where + "bad velocity");
        }
        std::istringstream chord(notes);
        // "C4+E4+G4" gives three pitches in one event. An empty piece, as in "C4++E4", is no note
        // and is refused.
        for (std::string name; std::getline(chord, name, '+');) {
            auto hz = NoteFrequency(name);
            if (!hz) Fail(path, where + "not a note: \"" + name + "\"");
            e.freqs.push_back(*hz);
        }
        // A token such as "@1" has nothing before its velocity, so the loop above never ran.
        if (e.freqs.empty()) Fail(path, where + "not a note");
        events.push_back(e);
        holding = true;
    }
    return events;
}

// Needs the recipe's bar length and finished instruments, so ParseRecipe calls it after reading
// those.
TrackDef ParseTrack(const json& j, const std::string& path, const Recipe& r) {
    Fields f(j, path);
    TrackDef t;
    auto name = f.OptText("instrument");
    if (!name) Fail(f.At("instrument"), "missing");
    auto inst = r.instruments.find(*name);
    if (inst == r.instruments.end()) Fail(f.At("instrument"), "unknown instrument \"" + *name + "\"");
    t.instrument = &inst->second;
    int steps = f.Integer("steps", 1, 1, 16);
    if (const json* bars = f.OptArray("bars")) {
        for (size_t i = 0; i < bars->size(); ++i) {
            std::string at = Index(f.At("bars"), i);
            if (!(*bars)[i].is_string()) Fail(at, "expected a text of steps");
            t.patternBars.push_back(
                ParseBar((*bars)[i].get<std::string>(), at, r.beatsPerBar * steps, steps));
        }
    }
    if (const json* notes = f.OptArray("notes")) {
        for (size_t i = 0; i < notes->size(); ++i) {
            Fields n((*notes)[i], Index(f.At("notes"), i));
            NoteEvent e;
            // A position from the song's start, in beats. The song's very end is allowed; in a
            // loop, Bus::Mix wraps a note there round to the beginning.
            e.at = n.RequiredNumber("at", 0, double(r.bars) * r.beatsPerBar);
            e.len = n.Number("len", 1, 0.01, 1024);
            e.vel = n.Number("vel", 1, 0, 4);
            const json* pitch = n.Find("note");
            if (!pitch) Fail(n.At("note"), "missing");
            if (pitch->is_array()) {
                for (size_t k = 0; k < pitch->size(); ++k)
                    e.freqs.push_back(ParsePitch((*pitch)[k], Index(n.At("note"), k)));
            } else {
                e.freqs.push_back(ParsePitch(*pitch, n.At("note")));
            }
            n.Done();
            t.notes.push_back(e);
        }
    }
    // Either form will do, and a track may have both: CollectVoices plays the bars first and then
    // the notes.
    if (t.patternBars.empty() && t.notes.empty()) Fail(path, "needs bars or notes");
    t.gain = f.Number("gain", 1, 0, 10);
    t.transpose = f.Number("transpose", 0, -48, 48);
    // Scales the gate and not the spacing: at 0.5 a one-beat note is held for half a beat, and
    // above 1 notes overlap.
    t.legato = f.Number("legato", 1, 0.05, 4);
    if (const json* h = f.Find("humanize")) {
        Fields e(*h, f.At("humanize"));
        t.humanTime = e.Number("time", 0, 0, 0.1);
        t.humanGain = e.Number("gain", 0, 0, 1);
        e.Done();
    }
    f.Done();
    return t;
}

Recipe ParseRecipe(const json& j, const std::string& path, double sampleRate) {
    Fields f(j, path);
    Recipe r;
    // Counts through the plain voices and then the instruments' voices. Inserting a voice
    // therefore shifts the default seeds of those after it, and with them their noise and jitter.
    uint32_t seed = 1;
    if (const json* list = f.OptArray("voices")) {
        for (size_t i = 0; i < list->size(); ++i)
            r.voices.push_back(ParseVoice((*list)[i], Index(f.At("voices"), i), false, seed++, sampleRate));
    }
    // Has alone would leave "tracks" unknown to Done; the OptArray call below marks it as read.
    const bool sequenced = f.Has("tracks");
    if (sequenced) {
        r.tempo = f.RequiredNumber("tempo", 20, 300);
        r.beatsPerBar = f.Integer("beatsPerBar", 4, 1, 16);
        r.bars = f.Integer("bars", 0, 1, 256);
        // The default 0 lies outside the allowed 1..256, so finding it here means the field was
        // absent.
        if (r.bars == 0) Fail(f.At("bars"), "missing");
        const json* inst = f.Find("instruments");
        if (!inst || !inst->is_object()) Fail(f.At("instruments"), "expected an object of instruments");
        // The map is filled before the first track is parsed, since tracks look their instrument
        // up by name and keep a pointer to it.
        for (auto it = inst->begin(); it != inst->end(); ++it) {
            std::string at = f.At("instruments") + "." + it.key();
            if (!it->is_array() || it->empty()) Fail(at, "expected a list of voices");
            auto& voices = r.instruments[it.key()];
            for (size_t i = 0; i < it->size(); ++i)
                voices.push_back(ParseVoice((*it)[i], Index(at, i), true, seed++, sampleRate));
        }
        const json* tracks = f.OptArray("tracks");
        for (size_t i = 0; i < tracks->size(); ++i)
            r.tracks.push_back(ParseTrack((*tracks)[i], Index(f.At("tracks"), i), r));
    } else {
        // Without this check Done would call these keys unknown, although they are spelt correctly
        // and merely lack tracks.
        for (const char* key : {"tempo", "beatsPerBar", "bars", "instruments"})
            if (f.Has(key)) Fail(f.At(key), "only used with tracks");
    }
    if (r.voices.empty() && r.tracks.empty()) Fail(path, "needs voices or tracks");
    r.loop = f.Bool("loop", false);
    if (r.loop && !sequenced) Fail(f.At("loop"), "a loop needs tempo, bars and tracks");
    r.filters = ParseFilters(f, sampleRate);
    if (const json* echo = f.Find("echo")) {
        Fields e(*echo, f.At("echo"));
        EchoDef s;
        if (e.Has("beats")) {
            if (!sequenced) Fail(e.At("beats"), "needs a tempo; use time");
            // Beats become seconds here: 0.75 of a beat at tempo 120 is 0.375 s.
            s.time = e.RequiredNumber("beats", 0.01, 16) * 60 / r.tempo;
        } else {
            s.time = e.RequiredNumber("time", 0.001, 5);
        }
        // Staying below 1 makes each pass quieter than the one before; EffectTail also depends on
        // this to find an end.
        s.feedback = e.Number("feedback", s.feedback, 0, 0.9);
        s.mix = e.Number("mix", s.mix, 0, 1);
        s.tone = e.Number("tone", s.tone, 100, 20000);
        e.Done();
        r.echo = s;
    }
    if (const json* rev = f.Find("reverb")) {
        Fields e(*rev, f.At("reverb"));
        ReverbDef s;
        s.time = e.Number("time", s.time, 0.05, 10);
        s.size = e.Number("size", s.size, 0.3, 3);
        s.tone = e.Number("tone", s.tone, 200, 20000);
        s.mix = e.Number("mix", s.mix, 0, 1);
        e.Done();
        r.reverb = s;
    }
    r.peakDb = f.Number("peak", r.peakDb, -40, 0);
    r.normalize = f.Bool("normalize", true);
    r.gain = f.Number("gain", 1, 0, 100);
    if (auto d = f.OptNumber("duration", 0.01, 120)) {
        if (r.loop) Fail(f.At("duration"), "a loop's length is its bars");
        r.duration = *d;
    }
    f.Done();
    return r;
}

// ---------------------------------------------------------------------------------------------
// 3. DSP pieces

constexpr int kSineSize = 4096;

// std::floor is a library call on baseline x86-64; this runs per sample per partial.
inline double FastFloor(double x) {
    // The cast cuts towards zero, which is already the floor for positive values. For -1.25 it
    // gives -1, which is greater than x, so 1 is taken off to reach -2.
    double f = double(int64_t(x));
    return f > x ? f - 1 : f;
}

// One entry more than there are steps, so that Sine can blend entry 4095 with its successor
// without wrapping. Built on first use; the language makes that initialisation happen once even
// when voice threads arrive together.
const std::array<float, kSineSize + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[size_t(i)] = float(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table;
}

// Phase in cycles, any value.
inline double Sine(const std::array<float, kSineSize + 1>& table, double phase) {
    // Drops the whole cycles, negative ones included: -0.25 becomes 0.75, which lands on entry
    // 3072 of 4096, where the sine is -1.
    phase -= FastFloor(phase);
    double x = phase * kSineSize;
    int i = int(x);
    double frac = x - i;
    return table[size_t(i)] + frac * (table[size_t(i) + 1] - table[size_t(i)]);
}

// Polynomial band-limited step: takes the aliasing edge off saw and square.
inline double Blep(double t, double dt) {
    // Here t is the phase since the jump and dt the phase step per sample. Within one step after
    // the jump the result rises from -1 to 0, within one step before it from 0 to 1, and elsewhere
    // it is 0. The two zones stay apart because RenderOne skips partials with dt of 0.45 or more.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One partial over a block: out[k] += amp * wave(phase + mod[k]). The wave is a template
// argument so the per-sample loop has no branch on it.
template <Wave W>
inline double WaveAt(const std::array<float, kSineSize + 1>& table, double phase, double dt) {
    if constexpr (W == Wave::Sine) {
        return Sine(table, phase);
    } else if constexpr (W == Wave::Triangle) {
        double t = phase + 0.25;  // starts at zero, rising, like the sine
        t -= FastFloor(t);
        // At phase 0, t is 0.25 and the result 0; at phase 0.25, t is 0.5 and the result the peak,
        // 1.
        return 1.0 - 4.0 * std::abs(t - 0.5);
    } else if constexpr (W == Wave::Saw) {
        double t = phase - FastFloor(phase);
        // The saw drops from 1 to -1 at the wrap, so the correction is subtracted. At t = 0 that
        // gives -1 - (-1) = 0, the middle of the jump.
        return 2.0 * t - 1.0 - Blep(t, dt);
    } else {
        double t = phase - FastFloor(phase);
        double u = t + 0.5;
        u -= FastFloor(u);
        // Two jumps per cycle: upwards at 0, corrected by adding, and downwards at 0.5, corrected
        // by subtracting. u is the phase counted from the second one.
        return (t < 0.5 ? 1.0 : -1.0) + Blep(t, dt) - Blep(u, dt);
    }
}

template <Wave W>
void AddPartial(const std::array<float, kSineSize + 1>& table, double* out, int count, double& phase,
                double dt, double& amp, double mul, const double* mod) {
    // Locals, not the references: `out` might alias them, which would force a store per sample.
    double ph = phase, a = amp;
    // `mul` fades the partial a little per sample, and a null `mod` means no frequency modulation.
    // Phase and level are written back afterwards so that the next block carries on without a
    // seam.
    for (int k = 0; k < count; ++k) {
        out[k] += a * WaveAt<W>(table, mod ? ph + mod[k] : ph, dt);
        ph += dt;
        // One subtraction is enough because dt is below 0.45.
        if (ph >= 1) ph -= 1;
        a *= mul;
    }
    phase = ph;
    amp = a;
}

using PartialFn = void (*)(const std::array<float, kSineSize + 1>&, double*, int, double&, double, double&,
                           double, const double*);

PartialFn PartialFor(Wave w) {
    switch (w) {
        case Wave::Triangle:
            return &AddPartial<Wave::Triangle>;
        case Wave::Saw:
            return &AddPartial<Wave::Saw>;
        case Wave::Square:
            return &AddPartial<Wave::Square>;
        // Noise would land here as well, but RenderOne generates it separately and doesn't call
        // the function it got.
        default:
            return &AddPartial<Wave::Sine>;
    }
}

// A xorshift generator on 32 bits. The same seed gives the same sequence on any machine, which
// rendered clips and their cache files depend on.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {
        // Zero is the one state xorshift can't leave: it would return the same number for ever.
        if (s_ == 0) s_ = 1;
    }
    double Next() {  // -1..1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return double(s_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t s_;
};

// One filter with its memory. Tune may be called between blocks while sound is running, because it
// changes the coefficients and leaves z1_ and z2_ alone.
class Filter {
public:
    explicit Filter(FilterType type) : type_(type) {}

    void Tune(double freq, double q, double sampleRate) {
        freq = std::clamp(freq, 10.0, 0.45 * sampleRate);
        if (type_ == FilterType::LowPass1 || type_ == FilterType::HighPass1) {
            // The share of the remaining distance covered per sample: about 0.133 for 1000 Hz at
            // 44100 Hz.
            a_ = 1 - std::exp(-kTwoPi * freq / sampleRate);
            return;
        }
        // Biquad coefficients after the well-known audio-EQ cookbook.
        double w = kTwoPi * freq / sampleRate;
        double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        switch (type_) {
            case FilterType::LowPass:
                b0_ = (1 - cw) / 2, b1_ = 1 - cw, b2_ = (1 - cw) / 2;
                break;
            case FilterType::HighPass:
                b0_ = (1 + cw) / 2, b1_ = -(1 + cw), b2_ = (1 + cw) / 2;
                break;
            default:  // band-pass with 0 dB peak
                b0_ = alpha, b1_ = 0, b2_ = -alpha;
                break;
        }
        // Dividing everything by a0 here saves a division per sample in Run.
        b0_ /= a0, b1_ /= a0, b2_ /= a0;
        a1_ = -2 * cw / a0, a2_ = (1 - alpha) / a0;
    }

    double Process(double x) {
        double y;
        Run(&x, &y, 1);
        return y;
    }

    // in and out may be the same buffer.
    void Run(const double* in, double* out, int count) {
        // The memory is held in locals during the loop and stored at the end, so consecutive
        // blocks join up as if they were one.
        double z1 = z1_, z2 = z2_;
        switch (type_) {
            case FilterType::LowPass1:
                for (int k = 0; k < count; ++k) out[k] = z1 += a_ * (in[k] - z1);
                break;
            case FilterType::HighPass1:
                for (int k = 0; k < count; ++k) {
                    double x = in[k];
                    // What the low-pass has followed so far is taken away from the input, leaving
                    // the fast part.
                    out[k] = x - (z1 += a_ * (x - z1));
                }
                break;
            default:
                for (int k = 0; k < count; ++k) {
                    // The input is copied to x before out[k] is written, which is what permits
                    // filtering in place.
                    double x = in[k], y = b0_ * x + z1;
                    z1 = b1_ * x - a1_ * y + z2;
                    z2 = b2_ * x - a2_ * y;
                    out[k] = y;
                }
                break;
        }
        z1_ = z1, z2_ = z2;
    }

private:
    FilterType type_;
    double a_ = 1, b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// An exponential fall from 1 to exactly 0 over n samples; `curve` 0 is a straight line.
class Fall {
public:
    // A curve near zero is handled as a straight line because 1 - floor_, the divisor in At, would
    // approach zero.
    Fall(int64_t n, double curve) : n_(std::max<int64_t>(n, 1)), linear_(curve < 1e-3) {
        if (!linear_) {
            floor_ = std::exp(-curve);
            mul_ = std::exp(-curve / double(n_));
        }
    }
    // Carries state: e_ shrinks with each call, so skipping or repeating an index would give wrong
    // levels.
    double At(int64_t j) {  // called with j = 0, 1, 2, ...
        if (j >= n_) return 0;
        if (linear_) return 1.0 - double(j) / double(n_);
        // Stretches the exponential so that it begins at 1 and meets 0 at n_. With curve 4 the
        // halfway value is (0.135 - 0.018) / (1 - 0.018), about 0.12.
        double v = (e_ - floor_) / (1 - floor_);
        e_ *= mul_;
        return v;
    }

private:
    int64_t n_;
    bool linear_;
    double floor_ = 0, mul_ = 1, e_ = 1;
};

// Attack is a smoothstep (no slope at the start), decay and release fall exponentially to
// exactly zero. None is shorter than a millisecond or two, so no recipe can click.
class Envelope {
public:
    // Converts seconds to samples with lower limits. At 44100 Hz an attack of 0 still takes 44
    // samples and a decay or release of 0 takes 88.
    Envelope(const EnvDef& e, double gate, double sampleRate)
        : attack_(std::max<int64_t>(int64_t(e.attack * sampleRate), int64_t(0.001 * sampleRate))),
          decay_(std::max<int64_t>(int64_t(e.decay * sampleRate), int64_t(0.002 * sampleRate))),
          gate_(std::max<int64_t>(int64_t(gate * sampleRate), 1)),
          release_(std::max<int64_t>(int64_t(e.release * sampleRate), int64_t(0.002 * sampleRate))),
          sustain_(e.sustain),
          decayFall_(decay_, e.curve),
          releaseFall_(release_, e.curve) {}

    // The full number of samples a voice sounds; RenderOne sizes its buffer by it and calls Next
    // that many times.
    int64_t Length() const { return gate_ + release_; }

    // To be called once per sample, in order, since both the position and the two falls advance
    // with it.
    double Next() {
        double v;
        if (i_ < gate_) {
            if (i_ < attack_) {
                double x = double(i_) / double(attack_);
                v = x * x * (3 - 2 * x);
            } else if (i_ < attack_ + decay_) {
                v = sustain_ + (1 - sustain_) * decayFall_.At(i_ - attack_);
            } else {
                v = sustain_;
            }
            // Remembered for the release, which falls from wherever the level stood. A gate of 2
            // ms with an attack of 10 ms closes at about 0.1 and fades from there, with no jump to
            // full level.
            last_ = v;
        } else {
            v = last_ * releaseFall_.At(i_ - gate_);
        }
        ++i_;
        return v;
    }

private:
    int64_t attack_, decay_, gate_, release_;
    double sustain_;
    Fall decayFall_, releaseFall_;
    int64_t i_ = 0;
    double last_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 4. Voices

// Where voices are mixed. A loop bus has a fixed length and wraps what runs past its end
// back to its start, which is how a loop's tails reach its first bar.
class Bus {
public:
    // A length of 0 makes a bus that starts empty and grows with what is mixed into it.
    explicit Bus(int64_t loopLength) : loop_(loopLength) { data_.assign(size_t(loopLength), 0.0f); }

    void Mix(int64_t start, const std::vector<float>& samples) {
        auto n = int64_t(samples.size());
        if (loop_ > 0) {
            // C++ keeps the sign of the dividend in %, hence the second step: start -100 in a loop
            // of 1000 becomes 900.
            int64_t pos = ((start % loop_) + loop_) % loop_;
            for (int64_t i = 0; i < n;) {
                // Copies up to the loop's end, then goes on from its start. With a loop of 1000,
                // 250 samples placed at 900 fill 900..999 and then 0..149; a longer sound may go
                // round several times.
                const int64_t run = std::min(n - i, loop_ - pos);
                for (int64_t k = 0; k < run; ++k) data_[size_t(pos + k)] += samples[size_t(i + k)];
                i += run;
                pos = 0;
            }
            return;
        }
        if (start < 0) start = 0;
        if (int64_t(data_.size()) < start + n) data_.resize(size_t(start + n), 0.0f);
        for (int64_t i = 0; i < n; ++i) data_[size_t(start + i)] += samples[size_t(i)];
    }

    void Add(const Bus& other) {
        // Buses of a one-shot end where their last voice ends, so their lengths may differ.
        if (data_.size() < other.data_.size()) data_.resize(other.data_.size(), 0.0f);
        for (size_t i = 0; i < other.data_.size(); ++i) data_[i] += other.data_[i];
    }

    std::vector<float>& Data() { return data_; }

private:
    int64_t loop_;
    std::vector<float> data_;
};

struct VoiceCall {
    double freq = 0;   // the note's pitch, for instrument voices
    double gate = -1;  // the note's length; < 0: the voice's own
    double gain = 1;
    double start = 0;  // seconds
    // Sets apart the random sequences of notes played by the same voice.
    uint32_t salt = 0;
};

constexpr int kControlBlock = 16;  // pitch, FM depth and filter glides move this often

// Renders one strike of a voice into `scratch` and mixes it into the bus. Pitch, FM depth and
// gliding filters are worked out at the start of a block; oscillators, filters and envelope then
// run sample by sample.
void RenderOne(const VoiceDef& v, const VoiceCall& call, double sampleRate, Bus& bus,
               std::vector<float>& scratch) {
    const auto& table = SineTable();
    const double base = v.freq.value_or(call.freq);
    // The voice's own length wins over the note's, and attack plus decay serve when there is
    // neither. CollectVoices and CheckBounds apply the same rule to estimate cost and end, so the
    // three must change together.
    const double gate = v.length ? *v.length : call.gate >= 0 ? call.gate : v.env.attack + v.env.decay;
    Envelope env(v.env, gate, sampleRate);
    const int64_t n = env.Length();
    // A length of 0 is allowed in a recipe, and the glides below divide by this time.
    const double gateSafe = std::max(gate, 0.001);
    const double bendTime = v.bendTime > 0 ? v.bendTime : gateSafe;
    const double fmTime = v.fmTime > 0 ? v.fmTime : gateSafe;

    struct Partial {
        double ratio, amp, mul, phase;
    };
    // Phase and level live here from one block to the next.
    std::vector<Partial> partials;
    for (const auto& p : v.partials)
        partials.push_back({p.ratio, p.gain, std::exp(-p.decay / sampleRate), 0.0});
    const PartialFn addPartial = PartialFor(v.wave);

    std::vector<Filter> filters;
    for (const auto& fs : v.filters) {
        filters.emplace_back(fs.type);
        filters.back().Tune(fs.freq, fs.q, sampleRate);
    }
    // Mixes the voice's seed with the note's salt, so repeated hits of a noise voice differ while
    // a second render of the recipe is identical.
    Rng rng(v.seed * 7919u + call.salt);
    double modPhase = 0;
    const double gain = v.gain * call.gain;

    // The buffer is handed from voice to voice so that its memory can be reused; this clears and
    // resizes it.
    scratch.assign(size_t(n), 0.0f);
    double block[kControlBlock], mod[kControlBlock];
    for (int64_t first = 0; first < n; first += kControlBlock) {
        const int count = int(std::min<int64_t>(kControlBlock, n - first));
        const double t = double(first) / sampleRate;
        double semis = v.transpose + v.detune / 100;
        if (v.bend != 0) {
            // Stops at 1, so the pitch stays at the full bend once bendTime has passed.
            double x = std::min(1.0, t / bendTime);
            if (v.bendShape == Shape::Out) x = 1 - (1 - x) * (1 - x);
            if (v.bendShape == Shape::In) x = x * x;
            semis += v.bend * x;
        }
        if (v.vibDepth > 0) {
            double fade = v.vibDelay > 0 ? std::min(1.0, t / v.vibDelay) : 1.0;
            semis += v.vibDepth * fade * std::sin(kTwoPi * v.vibRate * t);
        }
        // Cycles per sample: 440 Hz at a rate of 44100 gives just under 0.01.
        const double inc = base * std::exp2(semis / 12) / sampleRate;
        for (size_t k = 0; k < filters.size(); ++k) {
            const auto& fs = v.filters[k];
            if (fs.freqEnd <= 0) continue;
            double x = std::min(1.0, t / (fs.time > 0 ? fs.time : gateSafe));
            // Glides by equal ratios, as pitch is heard: from 200 to 3200 Hz the halfway point is
            // 800. Filters without freqEnd keep the tuning they got before the loop.
            filters[k].Tune(fs.freq * std::pow(fs.freqEnd / fs.freq, x), fs.q, sampleRate);
        }

        std::fill(block, block + count, 0.0);
        if (v.wave == Wave::Noise) {
            for (int k = 0; k < count; ++k) block[k] = rng.Next();
        } else {
            // The index is in radians and phases here are in cycles, hence the division: an index
            // of 2 swings the phase by about 0.32 of a cycle.
            const double fmDepth =
                (v.fmIndex + (v.fmIndexEnd - v.fmIndex) * std::min(1.0, t / fmTime)) / kTwoPi;
            if (fmDepth > 0) {
                const double modInc = inc * v.fmRatio;
                for (int k = 0; k < count; ++k) {
                    mod[k] = fmDepth * Sine(table, modPhase);
                    modPhase += modInc;
                    modPhase -= FastFloor(modPhase);
                }
            }
            for (auto& p : partials) {
                // A partial left out because it is too high keeps its phase and level, and goes on
                // from them if a bend brings it back down.
                const double dt = inc * p.ratio;
                if (dt < 0.45)  // above Nyquist it would only alias
                    addPartial(table, block, count, p.phase, dt, p.amp, p.mul, fmDepth > 0 ? mod : nullptr);
            }
        }
        for (auto& f : filters) f.Run(block, block, count);
        // The envelope comes after the filters, so its fade to zero also silences whatever they
        // still ring with.
        for (int k = 0; k < count; ++k) scratch[size_t(first + k)] = float(block[k] * env.Next() * gain);
    }
    bus.Mix(std::llround((call.start + v.start) * sampleRate), scratch);
}

void RenderVoice(const VoiceDef& v, const VoiceCall& call, double sampleRate, Bus& bus,
                 std::vector<float>& scratch) {
    // Timing draws from a generator of its own, separate from the one that makes noise in
    // RenderOne.
    Rng jitter(v.seed * 104729u + call.salt + 17);
    VoiceCall c = call;
    for (int r = 0; r < v.repeatCount; ++r) {
        // The first strike is exactly on time and later ones can come late but not early. With
        // repeatEvery 0.1 and repeatJitter 0.02 the third starts between 0.20 and 0.22 s.
        c.start = call.start + r * v.repeatEvery + (r > 0 ? v.repeatJitter * 0.5 * (jitter.Next() + 1) : 0.0);
        // A repeatGain of 0.5 gives 1, 0.5, 0.25 and so on.
        c.gain = call.gain * std::pow(v.repeatGain, r);
        c.freq = call.freq * std::exp2(r * v.repeatPitch / 12);
        // Gives each strike its own noise.
        c.salt = call.salt * 131u + uint32_t(r);
        VoiceDef copy;
        const VoiceDef* use = &v;
        // RenderOne prefers the voice's own frequency to the call's, so the shift in c.freq would
        // go unheard; a copy of the voice carries it instead.
        if (v.freq && v.repeatPitch != 0) {  // fixed-pitch voices step up on their own pitch
            copy = v;
            copy.freq = *v.freq * std::exp2(r * v.repeatPitch / 12);
            use = &copy;
        }
        RenderOne(*use, c, sampleRate, bus, scratch);
    }
}

// ---------------------------------------------------------------------------------------------
// 5. Effects

class Echo {
public:
    // The buffer's length is the delay in samples. At least one sample is needed, as Process reads
    // before it writes.
    Echo(const EchoDef& s, double sampleRate)
        : buf_(size_t(std::max(1.0, std::round(s.time * sampleRate))), 0.0f),
          feedback_(s.feedback),
          mix_(s.mix),
          a_(1 - std::exp(-kTwoPi * s.tone / sampleRate)) {}

    double Process(double x) {
        // The slot about to be overwritten was written one full buffer length ago, which makes it
        // the delayed sound.
        double d = buf_[pos_];
        lp_ += a_ * (d - lp_);  // each repeat a little darker
        // The low-pass sits in the feedback path, so the first repeat comes out unfiltered and
        // later ones lose more treble each time round.
        buf_[pos_] = float(x + feedback_ * lp_);
        if (++pos_ == buf_.size()) pos_ = 0;
        return x + mix_ * d;
    }

private:
    std::vector<float> buf_;
    size_t pos_ = 0;
    double feedback_, mix_, a_, lp_ = 0;
};

// A small mono room: parallel damped combs into series all-passes.
class Reverb {
public:
    Reverb(const ReverbDef& s, double sampleRate) : mix_(s.mix) {
        // The delay lengths below are in samples at 44100 Hz; this adapts them to the actual rate
        // and to the room size.
        const double scale = s.size * sampleRate / 44100.0;
        damp_ = std::exp(-kTwoPi * s.tone / sampleRate);
        for (int len : {1116, 1188, 1277, 1356, 1422, 1491}) {
            Comb c;
            c.buf.assign(size_t(std::max(1.0, len * scale)), 0.0f);
            // Chosen so that a comb falls by 60 dB in `time` seconds whatever its length. For 1116
            // samples at 44100 Hz and 1.2 s it is 10^(-3 * 1116 / 52920), about 0.864.
            c.feedback = std::pow(10.0, -3.0 * double(c.buf.size()) / (sampleRate * s.time));
            combs_.push_back(std::move(c));
        }
        for (int len : {556, 441, 341})
            allpasses_.push_back({std::vector<float>(size_t(std::max(1.0, len * scale)), 0.0f), 0});
    }

    double Process(double x) {
        double in = x * 0.12, acc = 0;
        for (auto& c : combs_) {
            double y = c.buf[c.pos];
            // Smooths what is fed back, so high tones die sooner than low ones.
            c.store = y + damp_ * (c.store - y);
            c.buf[c.pos] = float(in + c.feedback * c.store);
            if (++c.pos == c.buf.size()) c.pos = 0;
            acc += y;
        }
        for (auto& a : allpasses_) {
            double b = a.buf[a.pos];
            // The line stores its input plus half of what it held, so a single click leaves as a
            // fading series of copies. That thickens the combs' separate echoes.
            a.buf[a.pos] = float(acc + 0.5 * b);
            if (++a.pos == a.buf.size()) a.pos = 0;
            acc = b - acc;
        }
        // The dry sound passes at full level and `mix` only sets how much room is added.
        return x + mix_ * acc;
    }

private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        double feedback = 0, store = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
    double mix_, damp_ = 0;
};

class MasterChain {
public:
    // Built from the recipe's top-level effects. The filters, echo and reverb keep their state
    // between samples, so one chain serves one clip, fed from first sample to last.
    MasterChain(const Recipe& r, double sampleRate) {
        for (const auto& fs : r.filters) {
            filters_.emplace_back(fs.type);
            filters_.back().Tune(fs.freq, fs.q, sampleRate);
        }
        if (r.echo) echo_ = std::make_unique<Echo>(*r.echo, sampleRate);
        if (r.reverb) reverb_ = std::make_unique<Reverb>(*r.reverb, sampleRate);
    }

    double Process(double x) {
        // In series, so the echo repeats the filtered sound and the reverb is applied to the
        // repeats too.
        for (auto& f : filters_) x = f.Process(x);
        if (echo_) x = echo_->Process(x);
        if (reverb_) x = reverb_->Process(x);
        return x;
    }

private:
    std::vector<Filter> filters_;
    std::unique_ptr<Echo> echo_;
    std::unique_ptr<Reverb> reverb_;
};

// How long the effects ring on after the dry sound ends, down to about -60 dB.
double EffectTail(const Recipe& r) {
    // The tails of echo and reverb are added up because one feeds the other. An echo of 0.25 s
    // with feedback 0.5 needs 10 passes to fall to 0.001, so it rings for 2.5 s. Feedback 0 has a
    // branch of its own: it has one repeat, while the logarithm would make the tail zero.
    double tail = 0;
    if (r.echo && r.echo->feedback > 0)
        tail += r.echo->time * std::ceil(std::log(0.001) / std::log(r.echo->feedback));
    else if (r.echo)
        tail += r.echo->time;
    if (r.reverb) tail += r.reverb->time;
    return tail;
}

// ---------------------------------------------------------------------------------------------
// 6. Rendering a recipe

struct VoiceJob {
    // Points into the recipe, which must outlive the job; ClipRender shares ownership of it for
    // that reason.
    const VoiceDef* voice;
    VoiceCall call;
    double cost;  // samples to compute, roughly
};

// Every voice of the recipe with where and how it sounds, in a fixed order.
std::vector<VoiceJob> CollectVoices(const Recipe& r, double samplesPerBeat, double sampleRate) {
    // Turns beats into seconds and notes into one job per pitch and voice. The result depends on
    // nothing but the arguments, so planning and rendering see the same list.
    std::vector<VoiceJob> jobs;
    auto add = [&](const VoiceDef& v, const VoiceCall& call) {
        double gate = v.length ? *v.length : call.gate >= 0 ? call.gate : v.env.attack + v.env.decay;
        double cost = (gate + v.env.release) * sampleRate * double(v.partials.size() + v.filters.size()) *
                      v.repeatCount;
        jobs.push_back({&v, call, cost});
    };
    for (const auto& v : r.voices) add(v, {});
    uint32_t salt = 1;
    for (size_t ti = 0; ti < r.tracks.size(); ++ti) {
        const TrackDef& t = r.tracks[ti];
        // Seeded by the track's position, so adding notes to one track leaves the human timing of
        // the others as it was.
        Rng human(uint32_t(ti) * 48271u + 11u);
        auto play = [&](const NoteEvent& e, double barBeat) {
            // At tempo 120 and 44100 Hz a beat has 22050 samples, so beat 3 falls at 1.5 s.
            double at = (barBeat + e.at) * samplesPerBeat / sampleRate;
            double gain = t.gain * e.vel;
            // A random number is drawn only for a setting that is in use, so switching one of the
            // two on or off changes the sequence the other gets.
            if (t.humanTime > 0) at += t.humanTime * human.Next();
            if (t.humanGain > 0) gain *= 1 + t.humanGain * human.Next();
            // A note pushed before the start of a loop is kept negative: Bus::Mix places it at the
            // loop's end. A one-shot has nothing before its start.
            if (!r.loop) at = std::max(at, 0.0);
            VoiceCall call;
            call.gate = e.len * t.legato * samplesPerBeat / sampleRate;
            call.gain = gain;
            call.start = at;
            for (double hz : e.freqs) {
                call.freq = hz * std::exp2(t.transpose / 12);
                // One number per pitch, shared by the instrument's voices, which differ by their
                // own seeds.
                call.salt = salt++;
                for (const auto& v : *t.instrument) add(v, call);
            }
        };
        if (!t.patternBars.empty()) {
            // Patterns start over when the song has more bars than they do: two patterns in a song
            // of eight bars are played four times each.
            for (int bar = 0; bar < r.bars; ++bar)
                for (const auto& e : t.patternBars[size_t(bar) % t.patternBars.size()])
                    play(e, double(bar) * r.beatsPerBar);
        }
        for (const auto& e : t.notes) play(e, 0);
    }
    return jobs;
}

// Music has thousands of voices: they are mixed in a fixed number of groups, on threads when
// there is enough work. The groups do not depend on the machine, so neither do the samples.
constexpr int kVoiceGroups = 4;
// Below this many voice steps the mixing is done on the calling thread.
constexpr double kThreadedCost = 2e6;
// A page without shared memory has one thread: there everything is mixed in line.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Start-up renders every sound, so a recipe may only ask for a bounded amount of work: a
// song of 32 bars at tempo 20 once took minutes. Music today is ~23 s and ~4e7 steps.
constexpr double kMaxClipSeconds = 120;
constexpr double kMaxRenderSteps = 4e8;  // voice samples x (partials + filters)
// Counts jobs. The repeats of a voice don't add to this number, but they do add to its cost and so
// to the limit above.
constexpr size_t kMaxVoices = 20000;

// Refuses a recipe that would take too long or last too long. It works from the job list alone, so
// nothing is rendered to find out.
void CheckBounds(const Recipe& r, double sampleRate, const std::string& path) {
    const std::string at = path.empty() ? "recipe" : path;
    const double samplesPerBeat = r.tempo > 0 ? sampleRate * 60 / r.tempo : 0;
    // Tracks require a tempo in ParseRecipe, so the division is by at least 20.
    if (r.loop || !r.tracks.empty()) {
        const double song = double(r.bars) * r.beatsPerBar * 60 / r.tempo;
        if (song > kMaxClipSeconds)
            Fail(at, "the song lasts " + Num(song) + " s (bars x beatsPerBar at this tempo), at most " + Num(kMaxClipSeconds));
    }
    const std::vector<VoiceJob> jobs = CollectVoices(r, samplesPerBeat, sampleRate);
    if (jobs.size() > kMaxVoices)
        Fail(at, "plays " + std::to_string(jobs.size()) + " voices, at most " + std::to_string(kMaxVoices));
    double steps = 0, end = 0;
    for (const VoiceJob& j : jobs) {
        steps += j.cost;
        const VoiceDef& v = *j.voice;
        const double gate = v.length ? *v.length : j.call.gate >= 0 ? j.call.gate : v.env.attack + v.env.decay;
        // The latest moment a voice can still sound, taking the largest possible jitter for the
        // repeats.
        end = std::max(end, j.call.start + v.start + gate + v.env.release + (v.repeatCount - 1) * (v.repeatEvery + v.repeatJitter));
    }
    if (steps > kMaxRenderSteps)
        Fail(at, "asks for " + Num(steps / 1e6) + " million voice steps at this rate, at most " + Num(kMaxRenderSteps / 1e6));
    // Voices are rendered to their end even if `duration` cuts the clip sooner, so the longer of
    // the two is what counts. Loops are left out below, because their length is the song's,
    // checked above.
    const double length = r.duration ? std::max(*r.duration, end) : end + EffectTail(r);
    if (!r.loop && length > kMaxClipSeconds)
        Fail(at, "sounds for " + Num(length) + " s with its tails, at most " + Num(kMaxClipSeconds));
}

// One recipe made into a clip in steps that can stop after a time budget and go on later
// (a page without threads renders between frames), or all at once. Either way the samples are
// the same: the voices go into the same groups in the same order.
class ClipRender {
public:
    // The argument has been moved from once r_ is set, so the rest of the constructor reads the
    // recipe through r_.
    ClipRender(std::shared_ptr<const Recipe> recipe, double sampleRate)
        : r_(std::move(recipe)), rate_(sampleRate), chain_(*r_, sampleRate) {
        const double samplesPerBeat = r_->tempo > 0 ? rate_ * 60 / r_->tempo : 0;
        // 8 bars of 4 beats at tempo 120 and 44100 Hz make 705600 samples. Zero tells the buses to
        // grow instead of wrapping.
        loopLength_ = r_->loop ? std::llround(samplesPerBeat * r_->beatsPerBar * r_->bars) : 0;
        jobs_ = CollectVoices(*r_, samplesPerBeat, rate_);
        std::array<double, kVoiceGroups> load{};
        groupOf_.resize(jobs_.size());
        for (size_t i = 0; i < jobs_.size(); ++i) {
            // Each job goes to the group with the least work so far, the first one on a tie. That
            // evens out the threads and depends on the recipe alone.
            auto g = int(std::min_element(load.begin(), load.end()) - load.begin());
            groupOf_[i] = g;
            load[size_t(g)] += jobs_[i].cost;
            cost_ += jobs_[i].cost;
        }
        buses_.assign(kVoiceGroups, Bus(loopLength_));
    }

    double Cost() const { return cost_; }

    // Works until `budget` seconds have gone by (at least one piece of work); a budget < 0
    // finishes. True once the clip is done.
    bool Step(double budget) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(budget, 0.0));
        auto more = [&] { return budget < 0 || std::chrono::steady_clock::now() < until; };
        // Threads are used when the whole clip is wanted in one call and is costly enough. Each
        // group writes to its own bus and has its own scratch buffer, so no locking is needed;
        // joining comes before EndMix reads the buses.
        if (stage_ == Stage::Mix && budget < 0 && kThreads && cost_ >= kThreadedCost) {
            std::vector<std::thread> threads;
            for (int g = 1; g < kVoiceGroups; ++g) threads.emplace_back([this, g] { MixGroup(g); });
            // The calling thread takes a group itself, so three threads are started for four
            // groups.
            MixGroup(0);
            for (auto& t : threads) t.join();
            EndMix();
        }
        // The clock is read after a piece of work, so even a budget of 0 makes progress.
        do {
            switch (stage_) {
                case Stage::Mix: MixSome(); break;
                case Stage::Effects: EffectsSome(); break;
                case Stage::Finish: Finish(); break;
                case Stage::Done: return true;
            }
        } while (stage_ != Stage::Done && more());
        return stage_ == Stage::Done;
    }

    // Moves the clip out, so call it once, after Step has returned true.
    AudioClip Take() { return std::move(clip_); }

private:
    enum class Stage { Mix, Effects, Finish, Done };
    // Samples processed between two looks at the clock, about 0.37 s of sound at 44100 Hz.
    static constexpr size_t kEffectsChunk = 16384;

    // Every job of group g, in order.
    void MixGroup(int g) {
        std::vector<float> scratch;
        for (size_t i = 0; i < jobs_.size(); ++i)
            if (groupOf_[i] == g) RenderVoice(*jobs_[i].voice, jobs_[i].call, rate_, buses_[size_t(g)], scratch);
    }

    void MixSome() {
        // Group by group, job by job: the order MixGroup keeps.
        while (group_ < kVoiceGroups) {
            while (job_ < jobs_.size() && groupOf_[job_] != int(group_)) ++job_;
            if (job_ < jobs_.size()) {
                // One voice per call, then back to Step, which decides whether time is left for
                // another.
                RenderVoice(*jobs_[job_].voice, jobs_[job_].call, rate_, buses_[group_], scratch_);
                ++job_;
                return;
            }
            ++group_;
            job_ = 0;
        }
        EndMix();
    }

    void EndMix() {
        // Added in fixed order. Sums of floats depend on their order, so this keeps the threaded
        // and the stepwise result equal bit for bit.
        for (int g = 1; g < kVoiceGroups; ++g) buses_[0].Add(buses_[size_t(g)]);
        buses_.erase(buses_.begin() + 1, buses_.end());
        scratch_ = {};
        std::vector<float>& x = buses_[0].Data();
        tail_ = EffectTail(*r_);
        if (r_->loop) {
            // Run the effects over the loop's end first so that their state at the seam is what
            // it will be when the loop comes round: the echoes of the last bar ring into the first.
            auto warm = std::min<int64_t>(loopLength_, std::llround((tail_ + 0.5) * rate_));
            // The output is thrown away and the samples stay dry; this pass is for the state it
            // leaves in chain_. It covers the tail plus half a second, or the whole loop if that
            // is shorter.
            for (int64_t i = loopLength_ - warm; i < loopLength_; ++i) chain_.Process(x[size_t(i)]);
        } else {
            const size_t dryEnd = x.size();
            // A given duration cuts the sound or pads it with silence. Otherwise room is added for
            // the echo and reverb to ring out.
            size_t total = r_->duration ? size_t(std::llround(*r_->duration * rate_))
                                        : dryEnd + size_t(std::llround(tail_ * rate_));
            x.resize(std::max<size_t>(total, 1), 0.0f);
        }
        stage_ = Stage::Effects;
    }

    void EffectsSome() {
        std::vector<float>& x = buses_[0].Data();
        const size_t end = std::min(x.size(), fx_ + kEffectsChunk);
        // Works in place, and fx_ remembers where to go on. The samples must pass in order because
        // the chain carries state.
        for (; fx_ < end; ++fx_) x[fx_] = float(chain_.Process(x[fx_]));
        if (fx_ == x.size()) stage_ = Stage::Finish;
    }

    // Trims and fades a one-shot, then sets the level and converts to 16 bits. Loops skip the
    // first part, since a shortened or faded end would be heard at the seam.
    void Finish() {
        std::vector<float>& x = buses_[0].Data();
        if (!r_->loop) {
            // A recipe that states its duration keeps exactly that length, silence included.
            if (!r_->duration) {
                // Drop the end that is 50 dB under the peak: nobody hears it over the game.
                float peak = 0;
                for (float s : x) peak = std::max(peak, std::abs(s));
                size_t end = x.size();
                while (end > 1 && std::abs(x[end - 1]) < peak * 0.003f) --end;
                x.resize(std::max<size_t>(end, 1));
            }
            // A short fade so a cut tail never ends in a step.
            size_t fade = std::min<size_t>(size_t(0.01 * rate_), x.size() / 4);
            // Counts back from the last sample, which gets a gain of 0. The fade takes 10 ms, or a
            // quarter of the clip when that is shorter.
            for (size_t i = 0; i < fade; ++i) {
                double g = double(i) / double(fade);
                x[x.size() - 1 - i] *= float(g * g * (3 - 2 * g));
            }
        }
        // Decibels to a factor: -3 gives about 0.708. ParseRecipe allows no more than 0 dB, so the
        // ceiling is at most 1 and the results fit 16 bits.
        const double ceiling = std::pow(10.0, r_->peakDb / 20);
        float peak = 0;
        // Measured afresh, because the trimming and the fade may have changed the loudest sample.
        for (float s : x) peak = std::max(peak, std::abs(s));
        clip_.sampleRate = int(rate_);
        clip_.samples.resize(x.size());
        if (r_->normalize) {
            // Brings the loudest sample to the ceiling: a peak of 0.25 with a ceiling of 0.708 is
            // scaled by 2.83. A silent clip has no peak to divide by and stays silent. The
            // recipe's `gain` takes part in the other branch alone.
            const double scale = peak > 0 ? ceiling / peak : 0;
            for (size_t i = 0; i < x.size(); ++i) clip_.samples[i] = int16_t(std::lrint(x[i] * scale * 32767));
        } else {
            // Soft knee: linear up to 80 % of the ceiling, then bent smoothly towards it.
            const double knee = 0.8 * ceiling, room = ceiling - knee;
            for (size_t i = 0; i < x.size(); ++i) {
                double s = x[i] * r_->gain, a = std::abs(s);
                // With a ceiling of 0.708 the knee is at 0.566 and 0.142 is left above it. tanh
                // doesn't exceed 1, so however loud the input, the result stays within the ceiling
                // and keeps its sign.
                if (a > knee) s = std::copysign(knee + room * std::tanh((a - knee) / room), s);
                clip_.samples[i] = int16_t(std::lrint(s * 32767));
            }
        }
        buses_.clear();
        stage_ = Stage::Done;
    }

    // Declared before chain_, whose initialiser reads it, as members are initialised in the order
    // of declaration. It also keeps alive the voices that jobs_ points to.
    std::shared_ptr<const Recipe> r_;
    double rate_;
    int64_t loopLength_ = 0;
    std::vector<VoiceJob> jobs_;
    std::vector<int> groupOf_;
    std::vector<Bus> buses_;
    double cost_ = 0, tail_ = 0;
    Stage stage_ = Stage::Mix;
    size_t group_ = 0, job_ = 0, fx_ = 0;
    std::vector<float> scratch_;
    MasterChain chain_;
    AudioClip clip_;
};

AudioClip Render(std::shared_ptr<const Recipe> r, double sampleRate) {
    ClipRender job(std::move(r), sampleRate);
    // A negative budget runs through all stages in this one call.
    job.Step(-1);
    return job.Take();
}

// ---------------------------------------------------------------------------------------------
// 7. Sound banks

void CheckRate(int sampleRate) {
    // Thrown directly and not through Fail, because the rate is an argument and has no field path.
    if (sampleRate < 8000 || sampleRate > 192000)
        throw RecipeError{"sample rate " + std::to_string(sampleRate) + " is outside 8000..192000"};
}

}  // namespace

// Accepts a whole MIDI number as text or a letter, an optional # or b, and an octave from -1 to 9.
// Anything left over makes it nullopt.
std::optional<double> NoteFrequency(std::string_view note) {
    if (note.empty()) return std::nullopt;
    if (std::all_of(note.begin(), note.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Three digits at most keeps std::stoi from overflowing.
        if (note.size() > 3) return std::nullopt;
        int midi = std::stoi(std::string(note));
        if (midi > 127) return std::nullopt;
        return 440.0 * std::exp2((midi - 69) / 12.0);
    }
    // Semitones above C, because octaves are counted from C: A and B are the highest notes of
    // theirs.
    static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = note[0];
    if (letter >= 'a' && letter <= 'g') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kOffsets[letter - 'A'];
    size_t i = 1;
    // Looks at the second character alone, so in "bb3" the first b is the note and the second the
    // flat.
    if (i < note.size() && (note[i] == '#' || note[i] == 'b')) semitone += note[i++] == '#' ? 1 : -1;
    std::string_view octaveText = note.substr(i);
    bool negative = !octaveText.empty() && octaveText[0] == '-';
    if (negative) octaveText.remove_prefix(1);
    if (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '9') return std::nullopt;
    int octave = (octaveText[0] - '0') * (negative ? -1 : 1);
    if (octave < -1) return std::nullopt;
    // C4 gives 12 * 5 + 0 = 60, and F#3 gives 12 * 4 + 5 + 1 = 54.
    int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

// Renders a single recipe without a bank or a cache. `error` may be null, and is written when the
// recipe is refused.
std::optional<AudioClip> RenderRecipe(const nlohmann::json& recipe, int sampleRate, std::string* error) {
    try {
        CheckRate(sampleRate);
        auto r = std::make_shared<const Recipe>(ParseRecipe(recipe, "", sampleRate));
        // Comes before rendering, which has no failure of its own to report.
        CheckBounds(*r, sampleRate, "");
        return Render(std::move(r), sampleRate);
    } catch (const RecipeError& e) {
        if (error) *error = e.message;
        return std::nullopt;
    }
}

namespace {

// Bump when rendering changes, so old cached clips are not reused.
constexpr uint64_t kSynthVersion = 1;

uint64_t Fnv1a(const std::string& text, uint64_t h = 1469598103934665603ull) {
    // The 64-bit FNV-1a hash. Reading bytes as unsigned keeps the result the same whether or not
    // char is signed.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string CachePath(const std::string& dir, const std::string& id, const json& recipe, int sampleRate) {
    // Covers all that shapes the samples, so an edited recipe or another rate leads to another
    // file. Objects are dumped with sorted keys, so reordering the fields of a recipe changes
    // nothing.
    uint64_t h = Fnv1a(recipe.dump() + "|" + std::to_string(sampleRate) + "|" + std::to_string(kSynthVersion));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    std::string safe;
    // The id is in the name for people to read. If two ids become the same text, their files
    // coincide only when recipe and rate do too, and then the samples are the same.
    for (char c : id) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return dir + "/" + safe + "-" + hex + ".pcm";
}

// A cached clip: the sample count, then the samples, native byte order.
// The file must hold exactly the samples its header claims: a damaged header must neither
// size an allocation (nineteen 24-byte files once asked for 4 GB) nor cut a clip short.
bool ReadCachedClip(const std::string& path, AudioClip& clip, bool map) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < sizeof(uint64_t)) return false;
    std::ifstream in(path, std::ios::binary);
    uint64_t n = 0;
    // The limit on n is tested first, so the multiplication in the size check can't overflow.
    if (!in.read(reinterpret_cast<char*>(&n), sizeof n) || n > (uint64_t(1) << 28) ||
        size != sizeof n + n * sizeof(int16_t))
        return false;
    if (map && n > 0) {
        // If mapping doesn't work, control falls through and the samples are read into memory; the
        // stream already stands behind the header.
        if (auto mapped = MappedSamples::Open(path, sizeof n, size_t(n))) {
            clip.samples.clear();
            clip.mapped = std::move(mapped);
            return true;
        }
    }
    std::vector<int16_t> samples(n);
    if (!in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(n * sizeof(int16_t)))) return false;
    clip.samples = std::move(samples);
    return true;
}

// Has no error to return: if a step fails, the caller still holds the clip in memory and a later
// run renders it again.
void WriteCachedClip(const std::string& path, const AudioClip& clip) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ostringstream tmpName;  // unique per writer: parallel starts may render the same clip
    tmpName << path << ".tmp." << ::getpid() << "." << std::this_thread::get_id();
    const std::string tmp = tmpName.str();
    {
        // The enclosing block closes the stream before the rename, so the file is complete when it
        // gets its final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        uint64_t n = clip.samples.size();
        out.write(reinterpret_cast<const char*>(&n), sizeof n);
        out.write(reinterpret_cast<const char*>(clip.samples.data()), std::streamsize(n * sizeof(int16_t)));
        if (!out) return;
    }
    std::filesystem::rename(tmp, path, ec);  // readers see the whole file or none of it
}

}  // namespace

// Checks the whole bank and gathers what is needed to make each sound, without rendering any. The
// first problem ends it, and no partial plan is returned.
std::optional<std::vector<PlannedSound>> PlanSoundBank(const nlohmann::json& bank, int sampleRate,
                                                       const std::string& sourceName, std::string* error,
                                                       const std::string& cacheDir) {
    // Declared outside the try block so that the handler can say which sound was at fault.
    std::string id;
    try {
        CheckRate(sampleRate);
        if (!bank.is_object()) throw RecipeError{"expected an object with a list of sounds"};
        Fields top(bank, "");
        const json* sounds = top.OptArray("sounds");
        if (!sounds) Fail("sounds", "missing");
        top.Done();
        std::vector<PlannedSound> out;
        std::set<std::string> seen;
        for (size_t i = 0; i < sounds->size(); ++i) {
            Fields f((*sounds)[i], Index("sounds", i));
            auto name = f.OptText("id");
            if (!name || name->empty()) Fail(f.At("id"), "missing");
            id = *name;
            if (!seen.insert(id).second) Fail(f.At("id"), "\"" + id + "\" is used twice");
            PlannedSound e;
            e.id = id;
            e.sampleRate = sampleRate;
            e.clipVolume = float(f.Number("clipVolume", 1, 0, 1));
            const json* recipe = f.Find("recipe");
            if (!recipe) Fail(f.At("recipe"), "missing");
            auto r = std::make_shared<const Recipe>(ParseRecipe(*recipe, f.At("recipe"), sampleRate));
            // Passing this here is what lets the later making of the clips go without error
            // handling.
            CheckBounds(*r, sampleRate, f.At("recipe"));
            f.Done();
            e.loop = r->loop;
            const double samplesPerBeat = r->tempo > 0 ? double(sampleRate) * 60 / r->tempo : 0;
            // The same estimate that spreads voices over groups. LoadSoundBankInto sorts by it to
            // make cheap sounds first.
            for (const VoiceJob& j : CollectVoices(*r, samplesPerBeat, sampleRate)) e.cost += j.cost;
            // An empty path means no cache, and SoundMaker then neither reads nor writes a file.
            e.cachePath = cacheDir.empty() ? std::string() : CachePath(cacheDir, id, *recipe, sampleRate);
            e.recipe = std::move(r);
            out.push_back(std::move(e));
            // Otherwise an error in the next entry, before its id is known, would be blamed on
            // this sound.
            id.clear();
        }
        return out;
    } catch (const RecipeError& e) {
        if (error) *error = sourceName + ": " + e.message + (id.empty() ? "" : " (sound \"" + id + "\")");
        return std::nullopt;
    }
}

// A sound bank file's JSON, or nullopt with "path: problem" in `error`.
static std::optional<nlohmann::json> ReadBankFile(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        if (error) *error = path + ": cannot be opened";
        return std::nullopt;
    }
    JsonError jerr;
    auto bank = ParseJson(text, &jerr);
    // The parser's field, when it has one, goes between the file name and the problem.
    if (!bank && error) *error = path + ": " + (jerr.field.empty() ? "" : jerr.field + ": ") + "not valid JSON: " + jerr.problem;
    return bank;
}

std::optional<std::vector<PlannedSound>> PlanSoundBankFile(const std::string& path, int sampleRate,
                                                           std::string* error, const std::string& cacheDir) {
    const auto bank = ReadBankFile(path, error);
    if (!bank) return std::nullopt;
    return PlanSoundBank(*bank, sampleRate, path, error, cacheDir);
}

// Wraps ClipRender, which is local to this source, in a type that SoundMaker can declare as its
// own.
struct SoundMaker::Job {
    ClipRender render;
};

SoundMaker::SoundMaker(const PlannedSound& sound, bool mapCache) : sound_(sound), mapCache_(mapCache) {}

// Defined here because destroying job_ needs the complete Job type.
SoundMaker::~SoundMaker() = default;

// The first call looks in the cache and, failing that, sets up the render; later calls work on it
// within their budget. Once it has returned true, further calls return true without doing
// anything.
bool SoundMaker::Step(double budgetSeconds) {
    if (done_) return true;
    if (!started_) {
        started_ = true;
        // The cache file holds no sample rate, so it is set from the plan before the file is read.
        clip_.sampleRate = sound_.sampleRate;
        if (!sound_.cachePath.empty() && ReadCachedClip(sound_.cachePath, clip_, mapCache_)) {
            fromCache_ = done_ = true;
            clip_.name = sound_.id;
            return true;
        }
        // Casts the plan's recipe back to the type that PlanSoundBank put there. The render shares
        // ownership, so the recipe lasts as long as the job.
        job_ = std::make_unique<Job>(Job{ClipRender(std::static_pointer_cast<const Recipe>(sound_.recipe),
                                                    double(sound_.sampleRate))});
        if (budgetSeconds >= 0) return false;  // building the voice list was this step
    }
    if (!job_->render.Step(budgetSeconds)) return false;
    clip_ = job_->render.Take();
    // Frees the render's buffers before the file is written.
    job_.reset();
    if (!sound_.cachePath.empty()) {
        WriteCachedClip(sound_.cachePath, clip_);
        // What was just written serves from the file from now on, like a clip found there.
        if (mapCache_ && !clip_.samples.empty())
            if (auto m = MappedSamples::Open(sound_.cachePath, sizeof(uint64_t), clip_.samples.size())) {
                // The samples in memory are released once the mapping has succeeded; without it
                // they stay and the clip plays from them.
                clip_.samples = {};
                clip_.mapped = std::move(m);
            }
    }
    // Set last, because the clip taken from the render replaced the one held here.
    clip_.name = sound_.id;
    done_ = true;
    return true;
}

AudioClip SoundMaker::Take() { return std::move(clip_); }

// Plans the bank and then makes all its clips before returning, on several threads where they
// exist.
std::optional<std::vector<SoundBankEntry>> ParseSoundBank(const nlohmann::json& bank, int sampleRate,
                                                          const std::string& sourceName, std::string* error,
                                                          const std::string& cacheDir) {
    auto plan = PlanSoundBank(bank, sampleRate, sourceName, error, cacheDir);
    if (!plan) return std::nullopt;
    std::vector<SoundBankEntry> out(plan->size());
    // Rendering cannot fail, so the whole bank is checked before any of it is made, and the
    // sounds are made side by side.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic counter hands each index to one worker. `out` already has its full size, so
        // workers write to separate elements and need no lock.
        for (size_t i; (i = next++) < out.size();) {
            const PlannedSound& p = (*plan)[i];
            SoundMaker maker(p);
            maker.Step(-1);
            out[i].id = p.id;
            out[i].clipVolume = p.clipVolume;
            out[i].loop = p.loop;
            out[i].clip = maker.Take();
        }
    };
    // hardware_concurrency may return 0 when it doesn't know, which the clamp turns into 1.
    size_t workers = kThreads ? std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8) : 1;
    std::vector<std::thread> threads;
    // Starts at 1 because this thread runs the worker as well. No more threads are started than
    // there are sounds, and an empty bank starts none.
    for (size_t w = 1; w < std::min(workers, out.size()); ++w) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    return out;
}

// Reads the file and passes its path on as the source name, so errors in reading and in recipes
// both begin with it.
std::optional<std::vector<SoundBankEntry>> LoadSoundBank(const std::string& path, int sampleRate,
                                                         std::string* error, const std::string& cacheDir) {
    const auto bank = ReadBankFile(path, error);
    if (!bank) return std::nullopt;
    return ParseSoundBank(*bank, sampleRate, path, error, cacheDir);
}

}  // namespace eng

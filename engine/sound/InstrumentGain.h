// The level of FluidSynth's General MIDI instrument, shared by live play and audio files.
#pragma once

namespace vossik {

// FluidSynth's gain for the General MIDI instrument, live and in audio files. Its default of 0.2
// leaves room for many voices at once; Morse sounds one note at a time, which at that gain peaks
// near -29 dBFS (-15 at 1.0). At 3.4 the Morse program peaks near -4 dBFS, about as loud as the
// keyed tone (-3), so switching between them does not jump in level.
inline constexpr double InstrumentGain = 3.4;

} // namespace vossik

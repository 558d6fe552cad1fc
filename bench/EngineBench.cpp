// Benchmarks of the engine: building a sequence and saving it as a MIDI file, for short to very long texts, and rendering audio files.
#include "MorseAudio.h"
#include "MorseEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Mixed Latin, Russian, digits, punctuation and line breaks, repeated to the wanted length.
std::u16string SampleText(std::size_t Length)
{
    const std::u16string Pattern = u"The quick brown fox, 73! Съешь же ещё этих булок.\r\n";
    std::u16string Text;
    Text.reserve(Length);
    while (Text.size() < Length)
        Text += Pattern;
    Text.resize(Length);
    return Text;
}

void BM_BuildMorseSequence(benchmark::State& State)
{
    const std::u16string Text = SampleText(static_cast<std::size_t>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(vossik::BuildMorseSequence(Text));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BuildMorseSequence)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Includes the flush to disk that makes a save safe, so the figure depends on the file system.
void BM_SaveMorseMidi(benchmark::State& State)
{
    const vossik::TMorseSequence Sequence = vossik::BuildMorseSequence(SampleText(static_cast<std::size_t>(State.range(0))));
    const std::filesystem::path File =
        std::filesystem::temp_directory_path() / ("vossik-bench-" + std::to_string(::getpid()) + ".mid");
    for (auto _ : State)
        vossik::SaveMorseMidi(File, Sequence, 77);
    std::filesystem::remove(File);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SaveMorseMidi)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Seconds of audio rendered per second of wall time, and the file's size, for a text of 1,000 characters at
// 18 WPM and 44100 Hz; includes the flush to disk.
void BM_SaveMorseAudio(benchmark::State& State, const char* Extension)
{
    const vossik::TMorseSequence Sequence = vossik::BuildMorseSequence(SampleText(1000));
    const std::filesystem::path File = std::filesystem::temp_directory_path() /
                                       ("vossik-bench-" + std::to_string(::getpid()) + "." + Extension);
    const double AudioSeconds = double(Sequence.TotalTicks) * Sequence.TempoMicroseconds / vossik::MidiPPQ / 1e6;
    for (auto _ : State)
        vossik::SaveMorseAudio(File, vossik::AudioFileFormat(Extension), Sequence, 77, {});
    State.counters["audio_seconds"] = AudioSeconds;
    State.counters["audio_per_wall"] = benchmark::Counter(AudioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["file_MB"] = double(std::filesystem::file_size(File)) / 1e6;
    std::filesystem::remove(File);
}
BENCHMARK_CAPTURE(BM_SaveMorseAudio, wav, "wav")->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SaveMorseAudio, flac, "flac")->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

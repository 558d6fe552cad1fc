// Mono audio files through libsndfile: its list of types turned into extensions, and a writer on a descriptor.
#include "SndFileWriter.h"

#include "EngineError.h"

#include <algorithm>
#include <map>

namespace vossik {

namespace {

// The types by extension, the first of libsndfile's types for an extension winning (.wav is Microsoft's).
std::map<std::string, int> SndFileFormats()
{
    std::map<std::string, int> Formats;
    const auto Add = [&Formats](const std::string& Extension, int Format) {
        SF_INFO Info{};
        Info.samplerate = 44100;
        Info.channels = 1;
        Info.format = Format;
        if (sf_format_check(&Info))
            Formats.emplace(Extension, Format);
    };
    int Count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &Count, sizeof Count);
    for (int Index = 0; Index < Count; ++Index) {
        SF_FORMAT_INFO Major{};
        Major.format = Index;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &Major, sizeof Major) != 0 || !Major.extension)
            continue;
        const std::string Extension = Major.extension;
        // Sound Designer II keeps part of its data in a second file, which a safe save cannot replace along
        // with it; .mpc files are read as Musepack, not as the Akai sampler's.
        if (Extension == "sd2" || Extension == "mpc")
            continue;
        Add(Extension, Major.format | SF_FORMAT_PCM_16);
    }
    Add("ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Add("oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Add("opus", SF_FORMAT_OGG | SF_FORMAT_OPUS);
    Add("mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    return Formats;
}

const std::map<std::string, int>& KnownFormats()
{
    static const std::map<std::string, int> Formats = SndFileFormats();
    return Formats;
}

std::string Reason(SNDFILE* File)
{
    std::string Message = sf_strerror(File);
    if (Message.starts_with("Error : "))
        Message.erase(0, 8);
    while (!Message.empty() && (Message.back() == '.' || Message.back() == '\n' || Message.back() == ' '))
        Message.pop_back();
    return Message;
}

} // namespace

std::vector<std::string> SndFileExtensions()
{
    std::vector<std::string> Extensions;
    for (const auto& [Extension, Format] : KnownFormats())
        Extensions.push_back(Extension);
    return Extensions;
}

int SndFileFormat(const std::string& Extension)
{
    const auto Found = KnownFormats().find(Extension);
    return Found == KnownFormats().end() ? 0 : Found->second;
}

TSndFileWriter::TSndFileWriter(int Fd, int Format, std::int32_t SampleRate)
{
    SF_INFO Info{};
    Info.samplerate = SampleRate;
    Info.channels = 1;
    Info.format = Format;
    FFile = sf_open_fd(Fd, SFM_WRITE, &Info, SF_FALSE);
    if (!FFile)
        throw Exception(Reason(nullptr));
}

TSndFileWriter::~TSndFileWriter()
{
    if (FFile)
        sf_close(FFile);
}

void TSndFileWriter::Write(const std::int16_t* Samples, std::size_t Frames)
{
    if (sf_writef_short(FFile, Samples, static_cast<sf_count_t>(Frames)) != static_cast<sf_count_t>(Frames))
        throw Exception(Reason(FFile));
}

void TSndFileWriter::Close()
{
    SNDFILE* File = FFile;
    FFile = nullptr;
    if (const int Error = sf_close(File); Error != 0)
        throw Exception(sf_error_number(Error));
}

} // namespace vossik

#include "backends/sdl/MixerAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "backends/sdl/QuietAlsa.h"
#include "platform/WavInfo.h"

namespace sdl {

namespace {
constexpr int kOneShotGroup = 1;
}

MixerAudio::MixerAudio(std::filesystem::path soundFolder, LogLine log)
    : folder_(std::move(soundFolder)), log_(std::move(log)) {
    const QuietAlsa quiet;
    audioSubsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioSubsystem_ || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (log_)
            log_(std::string("audio: no sound device, playing silently (") + Mix_GetError() + ")");
        return;
    }
    mixerOpen_ = true;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    open_ = frequency_ > 0 && channels_ > 0 && bytesPerSample_ > 0;
    Mix_AllocateChannels(SourceChannels + OneShotChannels);
    // Sources' channels are handed out here; SDL_mixer's own picks see only the one-shot group.
    Mix_ReserveChannels(SourceChannels);
    Mix_GroupChannels(SourceChannels, SourceChannels + OneShotChannels - 1, kOneShotGroup);
}

MixerAudio::~MixerAudio() {
    if (mixerOpen_) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk)
                Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (audioSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::Volume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}

Mix_Chunk* MixerAudio::Chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end())
        return it->second;
    // SDL_mixer takes a header's word for how much sound there is; the file is checked first.
    Mix_Chunk* chunk = nullptr;
    if (platform::WavRead wav = platform::ReadWav(folder_ / name); !wav.format) {
        if (log_)
            log_("sound " + name + ": cannot be read (" + wav.problem + ")");
    } else if (chunk = Mix_LoadWAV((folder_ / name).c_str()); !chunk && log_) {
        log_("sound " + name + ": cannot be loaded (" + Mix_GetError() + ")");
    }
    chunks_.emplace(name, chunk);
    return chunk;
}

double MixerAudio::ClipLength(const engine::Clip& clip) {
    if (clip.name.empty())
        return 0;
    if (!open_) {
        auto it = headerLengths_.find(clip.name);
        if (it == headerLengths_.end()) {
            platform::WavRead wav = platform::ReadWav(folder_ / clip.name);
            if (!wav.format && log_)
                log_("sound " + clip.name + ": cannot be read (" + wav.problem + ")");
            it = headerLengths_.emplace(clip.name, wav.format ? wav.format->Seconds() : 0).first;
        }
        return it->second;
    }
    Mix_Chunk* chunk = Chunk(clip.name);
    if (!chunk)
        return 0;
    return static_cast<double>(chunk->alen) / (static_cast<double>(frequency_) * channels_ * bytesPerSample_);
}

int MixerAudio::ChannelFor(const engine::AudioSource& source) {
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source)
            return static_cast<int>(i);
    // A channel nobody plays on, the longest unused first; when all sound, the longest playing gives way.
    int chosen = -1;
    for (size_t i = 0; i < sources_.size(); ++i) {
        bool idle = !sources_[i].owner || !Mix_Playing(static_cast<int>(i));
        if (idle && (chosen < 0 || sources_[i].lastUse < sources_[static_cast<size_t>(chosen)].lastUse))
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        chosen = static_cast<int>(std::min_element(sources_.begin(), sources_.end(),
                                                   [](const SourceChannel& a, const SourceChannel& b) {
                                                       return a.lastUse < b.lastUse;
                                                   }) -
                                  sources_.begin());
    sources_[static_cast<size_t>(chosen)].owner = &source;
    return chosen;
}

void MixerAudio::Play(const engine::AudioSource& source, const engine::Clip& clip, bool loop) {
    if (!open_)
        return;
    Mix_Chunk* chunk = Chunk(clip.name);
    if (!chunk)
        return;
    int channel = ChannelFor(source);
    sources_[static_cast<size_t>(channel)].lastUse = ++uses_;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, Volume(source.volume));
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void MixerAudio::Stop(const engine::AudioSource& source) {
    if (!open_)
        return;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source) {
            Mix_HaltChannel(static_cast<int>(i));
            // The source may be going away: its address can come back as another source.
            sources_[i].owner = nullptr;
        }
}

void MixerAudio::PlayOneShot(const engine::AudioSource& source, const engine::Clip& clip) {
    if (!open_)
        return;
    Mix_Chunk* chunk = Chunk(clip.name);
    if (!chunk)
        return;
    int channel = -1;
    for (int i = SourceChannels; i < SourceChannels + OneShotChannels && channel < 0; ++i)
        if (!Mix_Playing(i))
            channel = i;
    if (channel < 0)
        channel = Mix_GroupOldest(kOneShotGroup);
    if (channel < 0)
        return;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, Volume(source.volume));
    Mix_PlayChannel(channel, chunk, 0);
}

bool MixerAudio::SourceSounding(const engine::AudioSource& source) const {
    if (!open_)
        return false;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source && Mix_Playing(static_cast<int>(i)))
            return true;
    return false;
}

int MixerAudio::OneShotsSounding() const {
    if (!open_)
        return 0;
    int count = 0;
    for (int i = SourceChannels; i < SourceChannels + OneShotChannels; ++i)
        count += Mix_Playing(i) ? 1 : 0;
    return count;
}

} // namespace sdl

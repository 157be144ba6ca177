/*
 * Mixes source channels and one-shot channels of 16-bit samples in the audio device's callback,
 * while the game's calls pick channels and start or stop them under the device lock. Clips are
 * loaded on first use, converted to the device's format and kept by name as long as the mixer
 * lives, so a channel holds only a plain pointer to its samples. The game's calls first settle
 * whether there is a device, by opening one or by waiting for the thread that does; device_ and
 * spec_ may be read only after that.
 */
#include "backends/sdl/MixerAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/sdl/QuietAlsa.h"
#include "platform/WavInfo.h"

namespace sdl {

namespace {

constexpr int kRate = 44100;
constexpr Uint8 kChannels = 2;
// 1024 frames at 44100 a second are about 23 ms of sound.
constexpr Uint16 kBufferFrames = 1024;

// A locked audio device for the scope: the audio thread is not inside Fill meanwhile.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

} // namespace

// log_ is declared before noDevice_ and so is already set when it is copied as the fallback.
MixerAudio::MixerAudio(std::filesystem::path soundFolder, LogLine log, LogLine noDevice)
    : folder_(std::move(soundFolder)), log_(std::move(log)),
      noDevice_(noDevice ? std::move(noDevice) : log_) {}

// The order matters. The opening thread writes device_, release_ and audioSubsystem_, so it is
// waited for before they are looked at. Closing the device ends the calls to Fill before the
// channels and clips it reads are destroyed, and the subsystem is given back last.
MixerAudio::~MixerAudio() {
    if (opening_)
        SDL_WaitThread(opening_, nullptr);
    if (release_.joinable())
        release_.join();
    if (device_)
        SDL_CloseAudioDevice(device_);
    if (audioSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::OpenDevice() {
    // Comes before the test of tried_, which is already true while the other thread is still
    // opening: on return device_ is settled either way.
    Opened();
    if (tried_)
        return;
    tried_ = true;
    if (const std::string line = Open(); !line.empty() && noDevice_)
        noDevice_(line);
}

void MixerAudio::OpenDeviceAhead() {
    if (tried_)
        return;
    // One of SDL's own threads: SDL frees what it keeps for a thread (its error text) only for those.
    opening_ = SDL_CreateThread(
        [](void* self) {
            auto& audio = *static_cast<MixerAudio*>(self);
            audio.noDeviceLine_ = audio.Open();
            return 0;
        },
        "audio opening", this);
    // Without a thread the first call that needs the device opens it.
    tried_ = opening_ != nullptr;
}

void MixerAudio::Opened() {
    if (!opening_)
        return;
    // The handle is cleared as it is taken, so the wait and the line happen once however many
    // calls pass through here.
    SDL_WaitThread(std::exchange(opening_, nullptr), nullptr);
    if (!noDeviceLine_.empty() && noDevice_)
        noDevice_(noDeviceLine_);
}

std::string MixerAudio::Open() {
    const QuietAlsa quiet;
    audioSubsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = Fill;
    wanted.userdata = this;
    // Nothing may change: SDL converts to whatever the hardware takes.
    if (audioSubsystem_)
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
    if (!device_) {
        // No device is asked for again, so nothing here calls into SDL's audio while it shuts down; that
        // waits for SDL's thread looking for sound cards to wake (up to 100 ms), which would be inside a
        // frame, or, opened ahead, in the first call that waits for this one. The subsystem's count
        // stays, to be given back at the end.
        if (audioSubsystem_)
            release_ = std::thread([] { SDL_AudioQuit(); });
        // SDL keeps its error text per thread, so the shutdown just started cannot overwrite the
        // reason given here.
        return std::string("audio: no sound device, playing silently (") + SDL_GetError() + ")";
    }
    // A new device starts paused, so Fill first runs after the next call. The room must exist by
    // then: with an empty sum_ the outer loop of Fill would take pieces of zero samples and never
    // end. 1024 frames of 2 channels make 2048 sums.
    sum_.resize(static_cast<size_t>(spec_.samples) * spec_.channels);
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

// Runs on SDL's audio thread with the device locked. The channels are added up in 32 bits and only
// the total is clamped, so two samples of 30000 make 60000 and come out as 32767 instead of
// wrapping round.
void MixerAudio::Fill(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<MixerAudio*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    size_t left = static_cast<size_t>(bytes) / sizeof(Sint16);
    while (left > 0) {
        // A request larger than sum_ is mixed in pieces, each channel carrying its position from
        // one to the next.
        const size_t count = std::min(left, audio.sum_.size());
        std::fill_n(audio.sum_.begin(), count, 0);
        for (Channel& channel : audio.channels_) {
            size_t done = 0;
            // Goes round again when a looping clip ends inside the piece: with 100 samples left
            // and 2048 wanted, the first run mixes 100 and the next begins at the clip's start. A
            // clip that does not loop is cleared at its end, which stops the loop and leaves the
            // rest silent.
            while (channel.clip && done < count) {
                const Samples& clip = *channel.clip;
                const size_t run = std::min(count - done, clip.size() - channel.position);
                for (size_t i = 0; i < run; ++i)
                    audio.sum_[done + i] += clip[channel.position + i] * channel.volume / 128;
                done += run;
                channel.position += run;
                if (channel.position >= clip.size()) {
                    channel.position = 0;
                    if (!channel.loop)
                        channel.clip = nullptr;
                }
            }
        }
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<Sint16>(std::clamp(audio.sum_[i], int32_t{-32768}, int32_t{32767}));
        out += count;
        left -= count;
    }
}

// A clip that has run out counts as not playing, because Fill clears the pointer at its end.
bool MixerAudio::Playing(int channel) const {
    const DeviceLock lock(device_);
    return channels_[static_cast<size_t>(channel)].clip != nullptr;
}

void MixerAudio::Start(int channel, const Samples& clip, float volume, bool loop) {
    const DeviceLock lock(device_);
    Channel& c = channels_[static_cast<size_t>(channel)];
    // An empty clip is turned into silence here: looped, it would give Fill runs of zero samples
    // without end.
    c.clip = clip.empty() ? nullptr : &clip;
    c.position = 0;
    c.loop = loop;
    // Rounded to whole 128ths: 0.5 becomes 64, and a volume above 1 becomes 128.
    c.volume = static_cast<int>(std::clamp(volume, 0.f, 1.f) * 128 + 0.5f);
    c.started = ++starts_;
}

void MixerAudio::Halt(int channel) {
    const DeviceLock lock(device_);
    channels_[static_cast<size_t>(channel)].clip = nullptr;
}

// Gives a clip's samples in the device's format, or null. A failure is stored as null as well, so
// a bad file is read and logged once. The device must be open, since spec_ says what to convert
// to.
const MixerAudio::Samples* MixerAudio::Chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end())
        return it->second.get();
    // SDL takes a header's word for how much sound there is; the file is checked first.
    std::unique_ptr<Samples> samples;
    const std::filesystem::path file = folder_ / name;
    if (platform::WavRead wav = platform::ReadWav(file); !wav.format) {
        if (log_)
            log_("sound " + name + ": cannot be read (" + wav.problem + ")");
    } else {
        SDL_AudioSpec spec{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        SDL_AudioCVT convert{};
        if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length) ||
            SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, spec_.format, spec_.channels,
                              spec_.freq) < 0) {
            if (log_)
                log_("sound " + name + ": cannot be loaded (" + SDL_GetError() + ")");
        } else {
            // SDL converts in place and may need len_mult times the room on the way: 1000 bytes
            // with a len_mult of 2 get 2000.
            std::vector<Uint8> bytes(static_cast<size_t>(length) * static_cast<size_t>(convert.len_mult));
            std::copy_n(buffer, length, bytes.begin());
            convert.buf = bytes.data();
            convert.len = static_cast<int>(length);
            if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
                if (log_)
                    log_("sound " + name + ": cannot be loaded (" + SDL_GetError() + ")");
            } else {
                // len_cvt is filled in by SDL_ConvertAudio, so a clip that needed no conversion
                // keeps its loaded length.
                const size_t converted = convert.needed ? static_cast<size_t>(convert.len_cvt) : length;
                samples = std::make_unique<Samples>(converted / sizeof(Sint16));
                std::memcpy(samples->data(), bytes.data(), samples->size() * sizeof(Sint16));
            }
        }
        // Also reached when loading failed; the buffer is then null, which SDL_FreeWAV takes.
        SDL_FreeWAV(buffer);
    }
    // The samples sit behind their own pointer and no entry is removed, so later loads do not move
    // what a channel is playing.
    return chunks_.emplace(name, std::move(samples)).first->second.get();
}

double MixerAudio::ClipLength(const engine::Clip& clip) {
    if (clip.name.empty())
        return 0;
    OpenDevice();
    if (!device_) {
        // Unreadable files are remembered with length 0, so they too are logged once.
        auto it = headerLengths_.find(clip.name);
        if (it == headerLengths_.end()) {
            platform::WavRead wav = platform::ReadWav(folder_ / clip.name);
            if (!wav.format && log_)
                log_("sound " + clip.name + ": cannot be read (" + wav.problem + ")");
            it = headerLengths_.emplace(clip.name, wav.format ? wav.format->Seconds() : 0).first;
        }
        return it->second;
    }
    const Samples* samples = Chunk(clip.name);
    if (!samples)
        return 0;
    // The samples of both channels are counted: 88200 of them at 44100 Hz in stereo last one
    // second.
    return static_cast<double>(samples->size()) / (static_cast<double>(spec_.freq) * spec_.channels);
}

// A source that already has a channel gets the same one back, so it never holds two.
int MixerAudio::ChannelFor(const engine::AudioSource& source) {
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source)
            return static_cast<int>(i);
    // A channel nobody plays on, the longest unused first; when all sound, the longest playing gives way.
    int chosen = -1;
    for (size_t i = 0; i < sources_.size(); ++i) {
        // An owner stays on after its clip has run out, so the channel itself is asked too.
        bool idle = !sources_[i].owner || !Playing(static_cast<int>(i));
        if (idle && (chosen < 0 || sources_[i].lastUse < sources_[static_cast<size_t>(chosen)].lastUse))
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        chosen = static_cast<int>(std::min_element(sources_.begin(), sources_.end(),
                                                   [](const SourceChannel& a, const SourceChannel& b) {
                                                       return a.lastUse < b.lastUse;
                                                   }) -
                                  sources_.begin());
    // A former owner is simply replaced; Stop and SourceSounding then find no channel for it.
    sources_[static_cast<size_t>(chosen)].owner = &source;
    return chosen;
}

void MixerAudio::Play(const engine::AudioSource& source, const engine::Clip& clip, bool loop) {
    OpenDevice();
    if (!device_)
        return;
    const Samples* samples = Chunk(clip.name);
    if (!samples)
        return;
    int channel = ChannelFor(source);
    sources_[static_cast<size_t>(channel)].lastUse = ++uses_;
    Start(channel, *samples, source.volume, loop);
}

// Waits for a device being opened but does not open one, as without one nothing sounds. One-shots
// of the source play on.
void MixerAudio::Stop(const engine::AudioSource& source) {
    Opened();
    if (!device_)
        return;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source) {
            Halt(static_cast<int>(i));
            // The source may be going away: its address can come back as another source.
            sources_[i].owner = nullptr;
        }
}

void MixerAudio::PlayOneShot(const engine::AudioSource& source, const engine::Clip& clip) {
    OpenDevice();
    if (!device_)
        return;
    const Samples* samples = Chunk(clip.name);
    if (!samples)
        return;
    // A free one-shot channel, else the one playing the longest gives way.
    int channel = -1;
    {
        const DeviceLock lock(device_);
        // The one-shot channels follow the sources' own, at 16 to 31. A lower started means an
        // earlier start, so the search ends on the oldest if none is free.
        for (int i = SourceChannels; i < SourceChannels + OneShotChannels; ++i) {
            const Channel& c = channels_[static_cast<size_t>(i)];
            if (!c.clip) {
                channel = i;
                break;
            }
            if (channel < 0 || c.started < channels_[static_cast<size_t>(channel)].started)
                channel = i;
        }
    }
    Start(channel, *samples, source.volume, false);
}

bool MixerAudio::SourceSounding(const engine::AudioSource& source) {
    Opened();
    if (!device_)
        return false;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].owner == &source && Playing(static_cast<int>(i)))
            return true;
    return false;
}

int MixerAudio::OneShotsSounding() {
    Opened();
    if (!device_)
        return 0;
    int count = 0;
    for (int i = SourceChannels; i < SourceChannels + OneShotChannels; ++i)
        count += Playing(i) ? 1 : 0;
    return count;
}

} // namespace sdl

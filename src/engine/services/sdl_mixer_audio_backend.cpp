/*
 * Plays sounds through SDL_mixer and keeps its own record of channels. An id given to callers maps
 * to one reserved mixer channel for the main clip, plus a list of one-shots that borrow free mixer
 * channels; m_mixerUsed marks only the reserved ones. The mixer decides whether something is still
 * sounding, while the playback position is counted by Update, which therefore has to be called
 * regularly. CreateAudioBackend falls back to the silent device when the real one cannot be
 * opened.
 */
#include "engine/services/sdl_mixer_audio_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "common/log.hpp"
#include "engine/services/null_audio_backend.hpp"

namespace engine {

namespace {

// The starting size of the pool, which FreeMixerChannel doubles when it runs out.
constexpr int kInitialMixerChannels = 16;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

// Returns null after logging a warning when the audio subsystem or the device is unavailable. On a
// device failure the earlier steps are undone in reverse order first.
std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::Open() {
    bool ownsAudio = false;
    // The subsystem may already be running for someone else. ownsAudio records whether it was
    // started here, and only then is it shut down again, on failure or in the destructor.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            common::LogWarning(std::string("audio: no audio subsystem: ") + SDL_GetError());
            return nullptr;
        }
        ownsAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    // A mono mix: the game's sounds are all mono and none is panned, so each
    // clip is kept decoded as 16-bit mono at the mixer's rate (half what a
    // stereo mix keeps), and the device plays the mix on both speakers.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) != 0) {
        common::LogWarning(std::string("audio: cannot open the audio device: ") + Mix_GetError());
        Mix_Quit();
        if (ownsAudio) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return nullptr;
    }
    std::unique_ptr<SdlMixerAudioBackend> backend(new SdlMixerAudioBackend());
    backend->m_ownsSdlAudio = ownsAudio;
    // Sized by the number the mixer reports, so that an index in this list is also a mixer channel
    // number.
    backend->m_mixerUsed.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialMixerChannels)),
                                false);
    return backend;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // The order matters: -1 halts every mixer channel, so no chunk is being played when clearing
    // the map drops its clip references, and chunks freed by that go while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    m_channels.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (m_ownsSdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int SdlMixerAudioBackend::MixerVolume(float volume) {
    return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

AudioClipPtr SdlMixerAudioBackend::LoadClip(const std::string& path) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        common::LogWarning("audio: cannot load clip \"" + path + "\": " + Mix_GetError());
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // Mix_LoadWAV converts the sound to the device's format, so the length follows from the
    // device's frame size and rate, not the file's. With 16-bit mono a frame is 2 bytes, and
    // 176400 bytes at 44100 Hz last 2 seconds.
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    const float length = frequency > 0 && bytesPerFrame > 0
                             ? static_cast<float>(chunk->alen) /
                                   static_cast<float>(frequency * bytesPerFrame)
                             : 0.0f;
    // The deleter restores the chunk's type, so SDL_mixer frees it when the last owner lets go.
    // Channels and one-shots hold their clip for this reason.
    std::shared_ptr<void> native(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    return std::make_shared<const AudioClip>(AudioClipNameFromPath(path), length,
                                             std::move(native));
}

SdlMixerAudioBackend::Channel* SdlMixerAudioBackend::Find(AudioChannel channel) {
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? nullptr : &it->second;
}

const SdlMixerAudioBackend::Channel* SdlMixerAudioBackend::Find(AudioChannel channel) const {
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? nullptr : &it->second;
}

// A mixer channel neither reserved as some source's main channel nor sounding
// a one-shot; the mixer grows when all are busy.
int SdlMixerAudioBackend::FreeMixerChannel() {
    // Forget finished one-shots first so their mixer channels can be reused
    // without a later Stop of their old owner cutting off the new sound.
    for (auto& [id, c] : m_channels) {
        std::erase_if(c.oneShots, [](const OneShot& s) { return Mix_Playing(s.mixerChannel) == 0; });
    }
    for (std::size_t i = 0; i < m_mixerUsed.size(); ++i) {
        // Both tests are needed: a reserved channel may be silent between clips, and a one-shot's
        // channel is not marked as used. Mix_Playing also counts paused channels, so a paused
        // one-shot keeps its place.
        if (!m_mixerUsed[i] && Mix_Playing(static_cast<int>(i)) == 0) {
            return static_cast<int>(i);
        }
    }
    const int previous = static_cast<int>(m_mixerUsed.size());
    // Growing from 16 to 32 makes 16 the first new index, which equals the old size. If the mixer
    // did not grow, -1 tells the caller that no channel is free.
    const int grown = Mix_AllocateChannels(previous * 2);
    m_mixerUsed.resize(static_cast<std::size_t>(grown), false);
    return grown > previous ? previous : -1;
}

// Recomputes the full product for the main clip and each one-shot, so it can be called after a
// change to any of the factors.
void SdlMixerAudioBackend::ApplyVolume(const Channel& c) {
    Mix_Volume(c.mixerChannel, MixerVolume(c.volume * m_master));
    for (const OneShot& shot : c.oneShots) {
        Mix_Volume(shot.mixerChannel, MixerVolume(c.volume * shot.volumeScale * m_master));
    }
}

AudioChannel SdlMixerAudioBackend::AllocateChannel() {
    const int mixerChannel = FreeMixerChannel();
    if (mixerChannel < 0) {
        common::LogWarning("audio: no mixer channel left");
        return kNoAudioChannel;
    }
    // Stays reserved until ReleaseChannel, even while silent, so that no one-shot can take it.
    m_mixerUsed[static_cast<std::size_t>(mixerChannel)] = true;
    const AudioChannel id = m_nextChannel++;
    Channel channel;
    channel.mixerChannel = mixerChannel;
    m_channels.emplace(id, std::move(channel));
    return id;
}

void SdlMixerAudioBackend::ReleaseChannel(AudioChannel channel) {
    Channel* c = Find(channel);
    if (c == nullptr) {
        return;
    }
    // Stop looks the channel up by id and c points into the map, so erasing has to come last.
    Stop(channel);
    m_mixerUsed[static_cast<std::size_t>(c->mixerChannel)] = false;
    m_channels.erase(channel);
}

void SdlMixerAudioBackend::Play(AudioChannel channel, const AudioClipPtr& clip, bool loop) {
    Channel* c = Find(channel);
    if (c == nullptr || !clip || clip->Native() == nullptr) {
        return;
    }
    // Halting first ends the mixer's use of the old chunk before the assignment below may drop the
    // last reference to it.
    Mix_HaltChannel(c->mixerChannel);
    c->clip = clip;
    c->loop = loop;
    c->paused = false;
    c->time = 0.0f;
    ApplyVolume(*c);
    // A loop count of -1 repeats until the channel is halted; 0 plays the clip once.
    Mix_PlayChannel(c->mixerChannel, static_cast<Mix_Chunk*>(clip->Native()), loop ? -1 : 0);
}

void SdlMixerAudioBackend::PlayOneShot(AudioChannel channel, const AudioClipPtr& clip,
                                       float volumeScale) {
    if (Find(channel) == nullptr || !clip || clip->Native() == nullptr) {
        return;
    }
    const int mixerChannel = FreeMixerChannel();
    Channel* c = Find(channel);  // FreeMixerChannel does not add or remove channels
    if (mixerChannel < 0) {
        return;
    }
    // Storing the clip keeps its chunk alive while it sounds. A negative scale counts as 0, while
    // one above 1 is kept and limited only in the final product.
    c->oneShots.push_back(OneShot{mixerChannel, clip, std::max(0.0f, volumeScale)});
    // The mixer channel still has the volume of its previous user, so the new one is set before
    // the sound starts.
    ApplyVolume(*c);
    Mix_PlayChannel(mixerChannel, static_cast<Mix_Chunk*>(clip->Native()), 0);
    // On a paused channel the new one-shot is held at its start and sounds with the others on
    // Resume.
    if (c->paused) {
        Mix_Pause(mixerChannel);
    }
}

void SdlMixerAudioBackend::Stop(AudioChannel channel) {
    Channel* c = Find(channel);
    if (c == nullptr) {
        return;
    }
    // The sounds are halted before the clip references go, as the mixer reads from their chunks.
    // The volume is kept for the next Play.
    Mix_HaltChannel(c->mixerChannel);
    for (const OneShot& shot : c->oneShots) {
        Mix_HaltChannel(shot.mixerChannel);
    }
    c->oneShots.clear();
    c->clip.reset();
    c->paused = false;
    c->time = 0.0f;
}

void SdlMixerAudioBackend::Pause(AudioChannel channel) {
    Channel* c = Find(channel);
    // IsPlaying is false for a silent channel and for one already paused, so the flag is set only
    // when there is something to resume.
    if (c == nullptr || !IsPlaying(channel)) {
        return;
    }
    c->paused = true;
    Mix_Pause(c->mixerChannel);
    for (const OneShot& shot : c->oneShots) {
        Mix_Pause(shot.mixerChannel);
    }
}

void SdlMixerAudioBackend::Resume(AudioChannel channel) {
    Channel* c = Find(channel);
    if (c == nullptr || !c->paused) {
        return;
    }
    c->paused = false;
    Mix_Resume(c->mixerChannel);
    for (const OneShot& shot : c->oneShots) {
        Mix_Resume(shot.mixerChannel);
    }
}

bool SdlMixerAudioBackend::IsPlaying(AudioChannel channel) const {
    const Channel* c = Find(channel);
    // Mix_Playing stays non-zero for a paused mixer channel, so the channel's own flag has to be
    // checked first.
    if (c == nullptr || c->paused) {
        return false;
    }
    if (c->clip && Mix_Playing(c->mixerChannel) != 0) {
        return true;
    }
    return std::any_of(c->oneShots.begin(), c->oneShots.end(),
                       [](const OneShot& s) { return Mix_Playing(s.mixerChannel) != 0; });
}

bool SdlMixerAudioBackend::IsPaused(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr && c->paused;
}

float SdlMixerAudioBackend::Time(AudioChannel channel) const {
    const Channel* c = Find(channel);
    // The position is the one last computed by Update; it stands still during a pause and reads 0
    // once the mixer channel has finished.
    return c != nullptr && c->clip && Mix_Playing(c->mixerChannel) != 0 ? c->time : 0.0f;
}

void SdlMixerAudioBackend::SetVolume(AudioChannel channel, float volume) {
    if (Channel* c = Find(channel)) {
        c->volume = Clamp01(volume);
        ApplyVolume(*c);
    }
}

float SdlMixerAudioBackend::Volume(AudioChannel channel) const {
    const Channel* c = Find(channel);
    return c != nullptr ? c->volume : 0.0f;
}

void SdlMixerAudioBackend::SetMasterVolume(float volume) {
    m_master = Clamp01(volume);
    // The master volume is part of each mixer channel's own volume, so all of them have to be set
    // again.
    for (const auto& [id, c] : m_channels) {
        ApplyVolume(c);
    }
}

void SdlMixerAudioBackend::Update(float dt) {
    for (auto& [id, c] : m_channels) {
        // Dropping finished one-shots also lets go of their clips, and it happens for paused
        // channels too, as it comes before the check below.
        std::erase_if(c.oneShots, [](const OneShot& s) { return Mix_Playing(s.mixerChannel) == 0; });
        if (!c.clip || c.paused) {
            continue;
        }
        if (Mix_Playing(c.mixerChannel) == 0) {
            c.clip.reset();  // the clip ran out
            c.time = 0.0f;
            continue;
        }
        c.time += dt;
        const float length = c.clip->Length();
        // The mixer repeats the sound by itself; this only keeps the reported position inside the
        // clip, so 2.1 s in a 2 s loop becomes 0.1. A clip that does not loop is ended by the
        // mixer check above, not by its length.
        if (c.loop && length > 0.0f && c.time >= length) {
            c.time = std::fmod(c.time, length);
        }
    }
}

// Returns a backend in every case, so there is no null result to handle. With headless set, the
// device is not tried and no warning is logged.
std::unique_ptr<AudioBackend> CreateAudioBackend(bool headless) {
    if (!headless) {
        if (auto backend = SdlMixerAudioBackend::Open()) {
            return backend;
        }
        common::LogWarning("audio: playing silently (null audio device)");
    }
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine

// Keyed sound effects: a key of the sound table picks one of its clip
// variants at random, honours the key's mutual-exclusion lists and plays the
// clip through QzSound2D. Each key remembers the id of its newest instance,
// so stopping by key stops only that one.
#include <sstream>
#include <unordered_map>
#include <vector>

#include "common/log.hpp"
#include "common/paths.hpp"
#include "common/random.hpp"
#include "common/text_format.hpp"
#include "support/common.hpp"
#include "support/qz_sound2d.hpp"
#include "support/sound_template.hpp"

namespace support {

// Entries stay after a sound has ended, so an id found here says nothing about whether it is still
// playing; QzSound2D has to be asked.
std::map<std::string, int> Common::s_soundIds;
const std::string Common::s_default_audio_path = "Audio/";
std::string Common::s_localization_audio_path;

namespace {

// Keeps empty parts: "a:b" gives two parts and "a:" gives "a" and an empty one, while an empty
// text gives none.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline reports no empty part after a final separator, so it is added here.
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

// The packaged asset folders, searched for .wav, then .ogg.
Common::ClipLoader DefaultLoader() {
    return [](const std::string& resourcePath) -> engine::AudioClipPtr {
        // Keyed by the path without extension. Failures are not stored, so a missing clip is
        // searched for again on the next request.
        static std::unordered_map<std::string, engine::AudioClipPtr> cache;
        if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
        for (const char* ext : {".wav", ".ogg"}) {
            const std::string file = common::Paths::FindAsset(resourcePath + ext);
            if (file.empty()) continue;
            auto* backend = QzSound2D::Instance().Backend();
            engine::AudioClipPtr clip = backend ? backend->LoadClip(file) : nullptr;
            // A .wav that is found but does not load falls through to the .ogg.
            if (clip) return cache[resourcePath] = clip;
        }
        return nullptr;
    };
}

Common::ClipLoader& Loader() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static Common::ClipLoader loader = DefaultLoader();
    return loader;
}

int LastId(const std::map<std::string, int>& ids, const std::string& key) {
    auto it = ids.find(key);
    return it == ids.end() ? -1 : it->second;
}

}  // namespace

void Common::SetClipLoader(ClipLoader loader) { Loader() = loader ? std::move(loader) : DefaultLoader(); }

// Forgets the ids without stopping anything: a sound still running can afterwards be reached by
// its id but not by its key.
void Common::ResetSoundState() {
    s_soundIds.clear();
    s_localization_audio_path.clear();
}

int Common::PlaySoundEffect(const std::string& soundKey) {
    const SoundTemplate* st = SoundTemplate::Tem(soundKey);
    if (!st) {
        common::LogWarning("not found SoundEffect key:" + soundKey);
        return -1;
    }
    return PlaySoundEffect(soundKey, st->Delay, st->IsLoop, st->Volume, false, st);
}

// Goes through table row, variant, exclusion lists and clip in that order, and gives up with -1 at
// the first that fails. The passed delay, loop flag and volume are used in place of the row's own.
int Common::PlaySoundEffect(const std::string& soundKey, float delay, bool isLoop, float volume,
                            bool bOneShot, const SoundTemplate* st) {
    if (!st) st = SoundTemplate::Tem(soundKey);
    if (!st) {
        common::LogWarning("not found SoundEffect key:" + soundKey);
        return -1;
    }
    const auto variants = Split(st->Name, ':');
    const std::string part =
        variants.empty() ? std::string() : variants[common::Random::Range(0, static_cast<int>(variants.size()))];
    // An empty variant can be drawn: with "a:" the play fails whenever the second part is picked.
    if (part.empty()) {
        common::LogWarning("没有指定的音效资源-播放失败:" + soundKey);
        return -1;
    }
    // This refusal comes before the stop list below, so a sound that is refused silences nothing.
    // Only the newest instance of each listed key is checked.
    if (!st->MutexSoundID.empty()) {
        for (const auto& other : Split(st->MutexSoundID, ',')) {
            if (!other.empty() && IsPlaySoundEffect(other)) {
                common::LogInfo("播放声音失败[被互斥掉了!]: " + soundKey);
                return -1;
            }
        }
    }
    if (!st->MutexAndStopSoundID.empty()) {
        // These sounds are stopped before the clip is looked up, so they stay stopped even if no
        // clip is found.
        for (const auto& other : Split(st->MutexAndStopSoundID, ','))
            if (!other.empty()) StopSoundEffect(other);
    }
    if (s_localization_audio_path.empty()) s_localization_audio_path = "Audio/";
    const std::string localPath = s_localization_audio_path + part;
    const std::string defaultPath = s_default_audio_path + part;
    engine::AudioClipPtr clip = Loader()(localPath);
    if (!clip) clip = Loader()(defaultPath);
    if (!clip) {
        common::LogWarning(common::Format("未找到  Audio Clip :{0} 和 {1}", localPath, defaultPath));
        return -1;
    }
    auto& player = QzSound2D::Instance();
    if (bOneShot) {
        player.PlayEffectOneShot(clip, volume);
        // -1 here does not mean failure: a one-shot has no id and is not recorded, so it cannot be
        // stopped by key.
        return -1;
    }
    const int id = player.PlayEffect(clip, isLoop, volume, delay);
    // A failed play leaves the key's earlier id in place.
    if (id == -1) return -1;
    s_soundIds[soundKey] = id;
    return id;
}

void Common::PlaySoundEffectOneShot(const std::string& soundKey) {
    const SoundTemplate* st = SoundTemplate::Tem(soundKey);
    // Without a row the 0 and 1 are mere fillers: the call looks the key up again, logs the
    // warning and returns.
    PlaySoundEffect(soundKey, st ? st->Delay : 0, false, st ? st->Volume : 1, true, st);
}

void Common::StopSoundEffect(const std::string& soundKey) {
    const int id = LastId(s_soundIds, soundKey);
    if (id != -1) StopSoundEffect(id);
}
void Common::StopSoundEffect(int id) { QzSound2D::Instance().StopEffect(id); }

bool Common::IsPlaySoundEffect(const std::string& soundKey) {
    const int id = LastId(s_soundIds, soundKey);
    return id != -1 && IsPlaySoundEffect(id);
}
bool Common::IsPlaySoundEffect(int id) { return QzSound2D::Instance().IsPlaying(id); }

void Common::PauseEffect(const std::string& soundKey) {
    const int id = LastId(s_soundIds, soundKey);
    if (id != -1) PauseEffect(id);
}
void Common::PauseEffect(int id) { QzSound2D::Instance().PauseEffect(id); }

void Common::ResumeEffect(const std::string& soundKey) {
    const int id = LastId(s_soundIds, soundKey);
    if (id != -1) ResumeEffect(id);
}
void Common::ResumeEffect(int id) { QzSound2D::Instance().ResumeEffect(id); }

// Takes a random variant from the default folder only, at full volume whatever the row says. No id
// is recorded, so the functions that take a key do not reach the music.
void Common::PlayBackground(const std::string& key) {
    const SoundTemplate* st = SoundTemplate::Tem(key);
    if (!st) {
        common::LogWarning("not found SoundEffect key:" + key);
        return;
    }
    const auto variants = Split(st->Name, ':');
    if (variants.empty()) return;
    const std::string part = variants[common::Random::Range(0, static_cast<int>(variants.size()))];
    engine::AudioClipPtr clip = Loader()(s_default_audio_path + part);
    if (clip) QzSound2D::Instance().PlayBackgroundMusic(clip, 1.0f);
}

void Common::MuteAudio(bool mute) { QzSound2D::Instance().SetMute(mute); }

}  // namespace support

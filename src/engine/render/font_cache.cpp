#include "engine/render/font_cache.hpp"

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/core/frame_stats.hpp"
#include "engine/core/time.hpp"

#include <SDL_ttf.h>

#include <filesystem>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

namespace engine {

struct FontCache::Impl {
    bool initialised = false;
    bool failed = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    using Key = std::tuple<std::string, int, std::string>;
    std::list<std::pair<Key, TextLine>> lines;  // most recent first
    std::map<Key, std::list<std::pair<Key, TextLine>>::iterator> index;
    std::map<Key, std::int64_t> lastUse;
    static constexpr std::size_t kMaxLines = 512;
    // Widths already measured: text lays itself out every frame, and the
    // font engine's measure shapes the whole line each time.
    std::unordered_map<std::string, int> widths;
    static constexpr std::size_t kMaxWidths = 4096;

    ~Impl() {
        for (auto& [k, f] : fonts) TTF_CloseFont(f);
        if (initialised) TTF_Quit();
    }

    static std::string FindFace(const std::string& face) {
        const std::string file = "Comfortaa-" + (face.empty() ? std::string("Bold") : face) + ".ttf";
        std::string found = common::Paths::FindAsset("Fonts/" + file);
        if (!found.empty()) return found;
        const std::string system = "/usr/share/fonts/truetype/comfortaa/" + file;
        std::error_code ec;
        return std::filesystem::is_regular_file(system, ec) ? system : "";
    }

    TTF_Font* Font(const std::string& face, int size) {
        if (!initialised && !failed) {
            if (TTF_Init() != 0) {
                common::LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
                failed = true;
            } else {
                initialised = true;
            }
        }
        if (failed) return nullptr;
        auto key = std::make_pair(face, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        const std::string path = FindFace(face);
        TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
        if (!font) {
            common::LogError("cannot open the font face \"" + face + "\" (Comfortaa; install fonts-comfortaa)");
            if (face != "Bold") font = Font("Bold", size);
        }
        if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fonts[key] = font;
        return font;
    }
};

FontCache& FontCache::Instance() {
    static FontCache cache;
    return cache;
}

FontCache::Impl& FontCache::Get() {
    static Impl impl;
    return impl;
}

bool FontCache::Available() { return Get().Font("Bold", 20) != nullptr; }

int FontCache::MeasureWidth(const std::string& face, int pixelSize, const std::string& text) {
    Impl& impl = Get();
    if (text.empty()) return 0;
    std::string key = face;
    key += '\x1f';
    key += std::to_string(pixelSize);
    key += '\x1f';
    key += text;
    if (auto it = impl.widths.find(key); it != impl.widths.end()) return it->second;
    TTF_Font* font = impl.Font(face, pixelSize);
    if (!font) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    if (impl.widths.size() >= Impl::kMaxWidths) impl.widths.clear();
    impl.widths.emplace(std::move(key), w);
    return w;
}

int FontCache::LineHeight(const std::string& face, int pixelSize) {
    TTF_Font* font = Get().Font(face, pixelSize);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

TextLine FontCache::Render(const std::string& face, int pixelSize, const std::string& text) {
    Impl& impl = Get();
    Impl::Key key{face, pixelSize, text};
    impl.lastUse[key] = Time::FrameCount();
    if (auto it = impl.index.find(key); it != impl.index.end()) {
        impl.lines.splice(impl.lines.begin(), impl.lines, it->second);
        return it->second->second;
    }
    FrameNote("text-render");
    TextLine line;
    TTF_Font* font = impl.Font(face, pixelSize);
    if (font && !text.empty()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                SDL_LockSurface(rgba);
                line.texture = Texture::FromRgba(rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels),
                                                 rgba->pitch);
                line.width = rgba->w;
                line.height = rgba->h;
                SDL_UnlockSurface(rgba);
                SDL_FreeSurface(rgba);
            }
        }
    }
    if (!line.texture && font) line.height = TTF_FontHeight(font);
    impl.lines.emplace_front(key, line);
    impl.index[key] = impl.lines.begin();
    // Lines drawn this frame stay: the frame's quads still point at them.
    while (impl.lines.size() > Impl::kMaxLines && impl.lastUse[impl.lines.back().first] != Time::FrameCount()) {
        impl.lastUse.erase(impl.lines.back().first);
        impl.index.erase(impl.lines.back().first);
        impl.lines.pop_back();
    }
    return line;
}

void FontCache::Clear() {
    Impl& impl = Get();
    impl.lines.clear();
    impl.index.clear();
    impl.lastUse.clear();
    impl.widths.clear();
}

}  // namespace engine

#include "engine/render/font_cache.hpp"

#include "common/log.hpp"
#include "common/paths.hpp"
#include "engine/core/frame_stats.hpp"
#include "engine/core/time.hpp"
#include "engine/render/line_raster.hpp"

#include <SDL_ttf.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {

struct FontCache::Impl {
    bool initialised = false;
    bool failed = false;
    // One open font per face, switched to the size asked for: text that
    // grows in an animation asks for a dozen sizes, and each open font holds
    // its own copy of the face, its shaper and its glyph cache (~150 kB).
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
        std::string path;
    };
    std::map<std::string, Face> faces;  // null font: the face cannot be opened
    // Each face's file, read once: the font engine reads a glyph's outline
    // whenever it loads one, and glyphs are loaded anew at every new size.
    // From a file that is a seek and a read (two system calls) per glyph.
    std::map<std::string, std::vector<char>> files;
    std::map<std::string, std::string> fallbacks;
    std::map<std::pair<std::string, int>, int> lineSkips;
    using Key = std::tuple<std::string, int, std::string>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const std::hash<std::string> hash;
            std::size_t h = hash(std::get<0>(key));
            h = h * 31 + static_cast<std::size_t>(std::get<1>(key));
            return h ^ (hash(std::get<2>(key)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
        }
    };
    struct Entry {
        Key key;
        TextLine line;
        std::int64_t lastUse = 0;  // frame it was last asked for
        std::list<Entry>::iterator self;  // its own place in `lines`
    };
    // Moves on whenever a line is forgotten: handles taken before may point
    // at a freed entry.
    std::uint64_t generation = 1;
    std::list<Entry> lines;  // most recent first
    // Every text on screen asks for its lines every frame: a hashed look-up.
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    static constexpr std::size_t kMaxLines = 512;
    // Pixels of the kept lines: score texts change all game long, and old
    // ones are never drawn again.
    static constexpr std::size_t kMaxLineBytes = 1u << 20;
    std::size_t lineBytes = 0;
    // Widths already measured: text lays itself out every frame, and the
    // font engine's measure shapes the whole line each time.
    std::unordered_map<std::string, int> widths;
    static constexpr std::size_t kMaxWidths = 4096;
    // New lines are drawn here when it draws as the library does; the
    // library's own rendering stays for everything else.
    LineRaster raster;
    const bool rasterMatches = LineRaster::MatchesLibrary();

    ~Impl() {
        for (auto& [name, f] : faces)
            if (f.font) TTF_CloseFont(f.font);
        if (initialised) TTF_Quit();
    }

    // The face file at `path` opened at `size`, or null when it cannot be
    // read or is not a font.
    TTF_Font* Open(const std::string& path, int size) {
        std::vector<char>& bytes = files[path];
        if (bytes.empty()) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) bytes.clear();
        }
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
            files.erase(path);
            return nullptr;
        }
        // The font keeps reading from the bytes (kept in `files`) until closed.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    }

    static std::string FindFace(const std::string& face) {
        const std::string file = "Comfortaa-" + (face.empty() ? std::string("Bold") : face) + ".ttf";
        std::string found = common::Paths::FindAsset("Fonts/" + file);
        if (!found.empty()) return found;
        const std::string system = "/usr/share/fonts/truetype/comfortaa/" + file;
        std::error_code ec;
        return std::filesystem::is_regular_file(system, ec) ? system : "";
    }

    // The face whose font `face` uses: itself, or Bold when it could not be opened.
    std::string FontName(const std::string& face) const {
        auto it = fallbacks.find(face);
        return it == fallbacks.end() ? face : it->second;
    }

    // The face's entry, opened at `size` if it was not yet; null when the
    // font renderer cannot start. A face that cannot be opened is Bold's.
    Face* Resolve(const std::string& face, int size) {
        if (!initialised && !failed) {
            if (TTF_Init() != 0) {
                common::LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
                failed = true;
            } else {
                initialised = true;
            }
        }
        if (failed) return nullptr;
        const std::string name = FontName(face);
        auto it = faces.find(name);
        if (it == faces.end()) {
            const std::string path = FindFace(name);
            TTF_Font* font = path.empty() ? nullptr : Open(path, size);
            if (!font) {
                common::LogError("cannot open the font face \"" + name + "\" (Comfortaa; install fonts-comfortaa)");
                if (name != "Bold") {
                    fallbacks[name] = "Bold";
                    return Resolve("Bold", size);
                }
            }
            if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            it = faces.emplace(name, Face{font, size, path}).first;
        }
        return &it->second;
    }

    TTF_Font* Font(const std::string& face, int size) {
        Face* found = Resolve(face, size);
        if (!found) return nullptr;
        Face& f = *found;
        if (f.font && f.size != size) {
            if (TTF_SetFontSize(f.font, size) != 0) {
                common::LogError("cannot set the font face \"" + FontName(face) + "\" to " + std::to_string(size) +
                                 " pixels: " + TTF_GetError());
                return nullptr;
            }
            f.size = size;
        }
        return f.font;
    }

    void Forget(std::list<Entry>::iterator it) {
        ++generation;
        lineBytes -= Bytes(it->line);
        index.erase(it->key);
        lines.erase(it);
    }

    static std::size_t Bytes(const TextLine& line) {
        return line.texture ? line.texture->Pixels().size() * sizeof(std::uint32_t) : 0;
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
    // A line already rendered has its width (the same shaping measured it).
    if (auto it = impl.index.find(Impl::Key{face, pixelSize, text}); it != impl.index.end() && it->second->line.texture)
        return it->second->line.width;
    TTF_Font* font = impl.Font(face, pixelSize);
    if (!font) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    if (impl.widths.size() >= Impl::kMaxWidths) impl.widths.clear();
    impl.widths.emplace(std::move(key), w);
    return w;
}

int FontCache::LineHeight(const std::string& face, int pixelSize) {
    // Asked for by every text every frame: kept, so the shared font is only
    // switched between sizes when a line is measured or drawn anew.
    Impl& impl = Get();
    const auto key = std::make_pair(face, pixelSize);
    if (auto it = impl.lineSkips.find(key); it != impl.lineSkips.end()) return it->second;
    TTF_Font* font = impl.Font(face, pixelSize);
    const int skip = font ? TTF_FontLineSkip(font) : pixelSize;
    if (font) impl.lineSkips.emplace(key, skip);
    return skip;
}

TextLine FontCache::Render(const std::string& face, int pixelSize, const std::string& text) {
    LineHandle handle;
    return Render(face, pixelSize, text, handle);
}

const TextLine& FontCache::Render(const std::string& face, int pixelSize, const std::string& text,
                                  LineHandle& handle) {
    Impl& impl = Get();
    const std::int64_t frame = Time::FrameCount();
    const auto use = [&](std::list<Impl::Entry>::iterator at) -> const TextLine& {
        impl.lines.splice(impl.lines.begin(), impl.lines, at);
        at->lastUse = frame;
        handle.entry = &*at;
        handle.generation = impl.generation;
        return at->line;
    };
    if (handle.entry && handle.generation == impl.generation) {
        // Still kept: list nodes stay where they are, and a handle is only
        // trusted for the line it was taken for.
        const auto* entry = static_cast<const Impl::Entry*>(handle.entry);
        if (std::get<1>(entry->key) == pixelSize && std::get<2>(entry->key) == text && std::get<0>(entry->key) == face)
            return use(entry->self);
    }
    Impl::Key key{face, pixelSize, text};
    if (auto it = impl.index.find(key); it != impl.index.end()) return use(it->second);
    FrameNote("text-render");
    TextLine line;
    if (impl.rasterMatches && !text.empty()) {
        Impl::Face* f = impl.Resolve(face, pixelSize);
        // Drawn straight into the texture's pixels.
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        if (f && f->font && impl.raster.Render(impl.FontName(face), impl.files[f->path], pixelSize, text, pixels, w, h)) {
            line.texture = std::make_shared<Texture>(w, h, std::move(pixels));
            line.width = w;
            line.height = h;
        }
    }
    TTF_Font* font = line.texture ? nullptr : impl.Font(face, pixelSize);
    if (font && !text.empty()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        // Blended text comes as 0xAARRGGBB words, taken as they are.
        SDL_Surface* argb = s && s->format->format != SDL_PIXELFORMAT_ARGB8888
                                ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)
                                : s;
        if (argb) {
            SDL_LockSurface(argb);
            line.texture =
                Texture::FromArgb(argb->w, argb->h, static_cast<const std::uint32_t*>(argb->pixels), argb->pitch);
            line.width = argb->w;
            line.height = argb->h;
            SDL_UnlockSurface(argb);
            if (argb != s) SDL_FreeSurface(argb);
        }
        if (s) SDL_FreeSurface(s);
    }
    if (!line.texture && font) line.height = TTF_FontHeight(font);
    impl.lines.push_front(Impl::Entry{key, line, frame, {}});
    impl.lines.front().self = impl.lines.begin();
    impl.index.emplace(std::move(key), impl.lines.begin());
    impl.lineBytes += Impl::Bytes(line);
    // Lines drawn this frame stay: the frame's quads still point at them.
    while ((impl.lines.size() > Impl::kMaxLines || impl.lineBytes > Impl::kMaxLineBytes) &&
           impl.lines.back().lastUse != frame)
        impl.Forget(std::prev(impl.lines.end()));
    return use(impl.lines.begin());
}

void FontCache::Clear() {
    Impl& impl = Get();
    ++impl.generation;
    impl.lines.clear();
    impl.index.clear();
    impl.lineBytes = 0;
    impl.widths.clear();
}

}  // namespace engine

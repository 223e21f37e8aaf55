/*
 * Converts text between the game's code pages, UTF-8 and UTF-16, and between the two Chinese
 * scripts. Code page work goes through iconv and gives an empty string on failure, whereas script
 * conversion goes through OpenCC and falls back to the text it was given. The OpenCC library is
 * shared by both directions, and each direction keeps its own converter behind its own lock. The
 * UTF-8 and UTF-16 routines need no library and replace malformed input instead of failing.
 */
#include "game/TextEncoding.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <opencc/opencc.h>
#include <vector>

namespace visagist {

namespace {

const char* IconvName(int codePage) {
    switch (codePage) {
    case 950:
        return "CP950";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    default:
        return nullptr;
    }
}

// Converts between two iconv encodings; false when any byte cannot be converted.
bool Convert(const char* from, const char* to, std::string_view input, std::string& output) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    std::string in(input);
    // Four output bytes per input byte cover the growth of these encodings, for instance a
    // one-byte half-width katakana in CP932 that takes three in UTF-8; the extra 16 leave room for
    // the final flush.
    std::vector<char> out(in.size() * 4 + 16);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // The second call, with no input, flushes any pending shift state into the output. It runs
    // only after the whole input was consumed, and a failure there fails the conversion too.
    const bool ok = result != std::size_t(-1) && inLeft == 0 &&
                    ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != std::size_t(-1);
    ::iconv_close(cd);
    if (!ok) return false;
    output.assign(out.data(), outPtr);
    return true;
}

// OpenCC (and the dictionaries it maps) is loaded on the first conversion, not at start-up: most
// runs of the command-line tool never convert a name.
struct OpenCcLibrary {
    decltype(&opencc_open) Open = nullptr;
    decltype(&opencc_convert_utf8) ConvertUtf8 = nullptr;
    decltype(&opencc_convert_utf8_free) Free = nullptr;
    decltype(&opencc_close) Close = nullptr;

    // Null when the library cannot be loaded: names then stay unconverted.
    static const OpenCcLibrary* Get() {
        // Initialisation of a local static runs once even with several threads, so the search for
        // the library, including a failed one, is not repeated.
        static const OpenCcLibrary* const library = Load();
        return library;
    }

private:
    static const OpenCcLibrary* Load() {
        // The name the build linked against first, then the usual ones.
        for (const char* name : {VISAGIST_OPENCC_LIBRARY, "libopencc.so.1.1", "libopencc.so"}) {
            void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!handle) continue;
            // On success the handle stays open for the rest of the run, because these function
            // pointers lead into the loaded library. A candidate lacking one of the four functions
            // is closed and the next name is tried.
            static OpenCcLibrary library;
            library.Open = reinterpret_cast<decltype(Open)>(::dlsym(handle, "opencc_open"));
            library.ConvertUtf8 =
                reinterpret_cast<decltype(ConvertUtf8)>(::dlsym(handle, "opencc_convert_utf8"));
            library.Free =
                reinterpret_cast<decltype(Free)>(::dlsym(handle, "opencc_convert_utf8_free"));
            library.Close = reinterpret_cast<decltype(Close)>(::dlsym(handle, "opencc_close"));
            if (library.Open && library.ConvertUtf8 && library.Free && library.Close)
                return &library;
            ::dlclose(handle);
        }
        return nullptr;
    }
};

// One OpenCC converter per direction, opened on first use and kept for the run.
class ScriptConverter {
public:
    explicit ScriptConverter(const char* config) : config_(config) {}
    ~ScriptConverter() {
        // opencc_open reports failure as -1, while a handle that was never opened is null; neither
        // may be passed to Close.
        if (library_ && handle_ != opencc_t(-1) && handle_ != nullptr) library_->Close(handle_);
    }
    std::string Apply(const std::string& text) {
        // The lock is held through the conversion as well as the opening, so calls on one
        // converter run one after another.
        std::lock_guard lock(mutex_);
        if (!opened_) {
            library_ = OpenCcLibrary::Get();
            if (library_) handle_ = library_->Open(config_);
            // Set even when loading or opening failed, so later calls return the text unchanged
            // without trying again.
            opened_ = true;
        }
        if (!library_ || handle_ == opencc_t(-1) || handle_ == nullptr || text.empty()) return text;
        char* converted = library_->ConvertUtf8(handle_, text.c_str(), text.size());
        if (!converted) return text;
        // The result is copied before Free releases the buffer, which belongs to OpenCC.
        std::string result(converted);
        library_->Free(converted);
        return result;
    }

private:
    const char* config_;
    std::mutex mutex_;
    bool opened_ = false;
    const OpenCcLibrary* library_ = nullptr;
    opencc_t handle_ = nullptr;
};

std::string KeepingLength(ScriptConverter& converter, const std::string& text) {
    std::string whole = converter.Apply(text);
    if (CountCodePoints(whole) == CountCodePoints(text)) return whole;
    // Phrase rules changed the length: convert character by character instead.
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // The lead byte gives the length of the UTF-8 sequence: 0xE4 means three bytes. A stray
        // continuation byte is taken alone, and substr shortens a sequence cut off at the end.
        const unsigned char lead = text[i];
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::string one = text.substr(i, length);
        const std::string converted = converter.Apply(one);
        // A character whose conversion is not exactly one code point stays as it was, which keeps
        // the total length equal to the input's.
        result += CountCodePoints(converted) == 1 ? converted : one;
        i += length;
    }
    return result;
}

} // namespace

int CodePageForLanguage(int gameLanguage) {
    switch (gameLanguage) {
    case LangTraditionalChinese:
        return 950;
    case LangJapanese:
        return 932;
    case LangSimplifiedChinese:
        return 936;
    default:
        return 0;
    }
}

std::string DecodeCodePage(std::string_view bytes, int codePage) {
    const char* name = IconvName(codePage);
    if (!name) return {};
    // Bytes after the first NUL are dropped before decoding, so leftovers behind the terminator
    // cannot make the conversion fail.
    const auto end = bytes.find('\0');
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    std::string text;
    return Convert(name, "UTF-8", bytes, text) ? text : std::string();
}

std::string EncodeCodePage(std::string_view text, int codePage) {
    const char* name = IconvName(codePage);
    std::string bytes;
    return name && Convert("UTF-8", name, text, bytes) ? bytes : std::string();
}

std::string ToSimplifiedChinese(const std::string& text) {
    static ScriptConverter converter("t2s.json");
    return KeepingLength(converter, text);
}

std::string ToTraditionalChinese(const std::string& text) {
    static ScriptConverter converter("s2t.json");
    return KeepingLength(converter, text);
}

int SystemDefaultLocale() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string locale;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so the next one in the order is tried.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // Cuts the encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW". Without either mark the whole
    // name is kept.
    const std::string language = locale.substr(0, locale.find_first_of(".@"));
    if (language == "zh_CN" || language == "zh_SG") return LangSimplifiedChinese;
    if (language == "zh_TW" || language == "zh_HK" || language == "zh_MO")
        return LangTraditionalChinese;
    if (language.rfind("ja", 0) == 0) return LangJapanese;
    return 1033;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for every case, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead < 0xF5) {
            // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would exceed
            // U+10FFFF, so those leads keep the U+FFFD set above.
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (i + length <= text.size()) {
                // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
                // three, 0x07 for four.
                cp = lead & (0x3F >> (length - 1));
                bool valid = true;
                for (std::size_t k = 1; k < length; ++k) {
                    const unsigned char c = text[i + k];
                    if ((c & 0xC0) != 0x80) valid = false;
                    cp = (cp << 6) | (c & 0x3F);
                }
                // Smallest code point allowed for each length, indexed by length; a smaller value
                // is an overlong form and is rejected.
                const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
                if (!valid || cp < minimum[length] || cp > 0x10FFFF ||
                    (cp >= 0xD800 && cp < 0xE000)) {
                    cp = 0xFFFD;
                    // Only the lead byte is skipped, so decoding resumes at the next byte: E2 82
                    // 41 gives U+FFFD twice and then "A".
                    length = 1;
                }
            } else {
                length = 1;
            }
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and becomes the pair D83D
            // DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // One unit needs at most three bytes, and a surrogate pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The increment consumes the low surrogate, so the loop does not meet it again as an
            // unpaired one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so a three-byte character counts
    // once. The text is not validated.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace visagist

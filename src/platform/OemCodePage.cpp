#include "platform/OemCodePage.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/OemBestFit.h"

namespace {

struct LanguagePage {
    const char* language;
    int page;
};

// The language part of a locale name and the OEM page Windows gives it.
constexpr LanguagePage kLanguagePages[] = {
    {"en", 437}, {"de", 850}, {"fr", 850}, {"es", 850}, {"it", 850}, {"pt", 850}, {"nl", 850},
    {"da", 850}, {"sv", 850}, {"nb", 850}, {"nn", 850}, {"no", 850}, {"fi", 850}, {"is", 850},
    {"ca", 850}, {"eu", 850}, {"gl", 850}, {"af", 850}, {"ga", 850}, {"pl", 852}, {"cs", 852},
    {"sk", 852}, {"hu", 852}, {"sl", 852}, {"hr", 852}, {"ro", 852}, {"sq", 852}, {"bs", 852},
    {"ru", 866}, {"uk", 866}, {"be", 866}, {"bg", 866}, {"sr", 866}, {"mk", 866}, {"el", 737},
    {"lt", 775}, {"lv", 775}, {"et", 775}, {"tr", 857}, {"az", 857}, {"he", 862}, {"iw", 862},
};

std::atomic<int> gForcedPage{0};

int PageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return OemCodePageForLocale(value);
    }
    return 437;
}

// Decoding OEM bytes runs through iconv. One converter per page and thread:
// opening one costs more than a short conversion.
class FromOemConverter {
  public:
    explicit FromOemConverter(int page) : page_(page) {
        const std::string oemName = "CP" + std::to_string(page);
        cd_ = iconv_open("UTF-8", oemName.c_str());
    }
    ~FromOemConverter() {
        if (Usable()) iconv_close(cd_);
    }
    FromOemConverter(const FromOemConverter&) = delete;
    FromOemConverter& operator=(const FromOemConverter&) = delete;

    int Page() const { return page_; }
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(std::string_view in) {
        std::string out;
        if (!Usable()) {
            out.assign(in);
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                const size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            // A byte the page leaves undefined reads as '?'.
            ++src;
            --srcLeft;
            if (dstLeft == 0) {
                const size_t used = out.size();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
            }
            *dst++ = '?';
            --dstLeft;
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

  private:
    int page_;
    iconv_t cd_;
};

// The bytes a well-formed UTF-8 sequence of the lead byte takes; 0 for a byte
// that leads none (ASCII is handled before).
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The range of the byte after a lead: the narrow ones keep out overlong forms,
// surrogates and values past U+10FFFF.
bool FitsSecondByte(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return second >= 0x80 && second <= 0xBF;
    }
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// One step through window text at a non-ASCII byte: the bytes of one character
// and the character, or -1 where they are not UTF-8. Broken text is cut as
// Unicode recommends: the longest start of a sequence that does not go on (cut
// off inside the text or at its end) is one character, and so is a byte that
// starts none.
struct Utf8Step {
    size_t length;
    int32_t character;
};

Utf8Step NextCharacter(const unsigned char* p, size_t left) {
    const size_t n = Utf8Length(p[0]);
    if (n == 0) return {1, -1};
    for (size_t k = 1; k < n; ++k) {
        if (k == left) return {k, -1};
        const bool fits = k == 1 ? FitsSecondByte(p[0], p[1]) : IsContinuation(p[k]);
        if (!fits) return {k, -1};
    }
    int32_t c = p[0] & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (p[k] & 0x3F);
    return {n, c};
}

// Window text to one OEM page: the byte of each character of the basic plane,
// 0 where there is none (no character past ASCII has a form in a control byte).
struct ToOemTable {
    bool usable = false;
    std::array<unsigned char, 0x10000> bytes{};
};

// Exact forms are the OEM-to-text direction read backwards, so every OEM byte
// goes to text and back unchanged; best fits fill in only where no exact form is.
std::unique_ptr<ToOemTable> BuildToOemTable(int page) {
    auto table = std::make_unique<ToOemTable>();
    FromOemConverter decoder(page);
    table->usable = decoder.Usable();
    if (!table->usable) return table;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const std::string text = decoder.Convert(std::string_view(&byte, 1));
        if (text == "?" && byte != '?') continue;  // undefined in the page
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        int32_t character = p[0];
        if (p[0] >= 0x80) {
            const Utf8Step step = NextCharacter(p, text.size());
            if (step.length != text.size() || step.character < 0) continue;
            character = step.character;
        }
        if (character < 0x10000 && table->bytes[character] == 0) {
            table->bytes[character] = static_cast<unsigned char>(b);
        }
    }
    for (const OemBestFit& fit : OemBestFitTable(page)) {
        if (table->bytes[fit.character] == 0) table->bytes[fit.character] = fit.oem;
    }
    return table;
}

// Built once per page on first use and kept for the program's life: threads
// that are still converting at exit never see one go away.
const ToOemTable& ToOemTableFor(int page) {
    thread_local const ToOemTable* cached = nullptr;
    thread_local int cachedPage = 0;
    if (cached != nullptr && cachedPage == page) return *cached;
    static std::mutex mutex;
    static auto* tables = new std::map<int, std::unique_ptr<ToOemTable>>;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<ToOemTable>& slot = (*tables)[page];
    if (!slot) slot = BuildToOemTable(page);
    cached = slot.get();
    cachedPage = page;
    return *cached;
}

// Most lines are plain ASCII and go through unchanged; they are checked eight
// bytes at a time.
bool IsPlainAscii(std::string_view text) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        seen |= word;
    }
    for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
    return (seen & kHighBits) == 0;
}

}  // namespace

int OemCodePageForLocale(std::string_view locale) {
    const size_t end = locale.find_first_of("_.@");
    const std::string_view language = locale.substr(0, end);
    for (const auto& row : kLanguagePages) {
        if (language == row.language) return row.page;
    }
    return 437;
}

int OemCodePage() {
    const int forced = gForcedPage.load(std::memory_order_relaxed);
    if (forced != 0) return forced;
    static const int fromEnvironment = PageFromEnvironment();
    return fromEnvironment;
}

void SetOemCodePage(int codePage) {
    gForcedPage.store(codePage, std::memory_order_relaxed);
}

std::string OemToChar(std::string_view oem) {
    if (IsPlainAscii(oem)) return std::string(oem);
    thread_local std::unique_ptr<FromOemConverter> converter;
    const int page = OemCodePage();
    if (!converter || converter->Page() != page) {
        converter = std::make_unique<FromOemConverter>(page);
    }
    return converter->Convert(oem);
}

std::string CharToOem(std::string_view text) {
    if (IsPlainAscii(text)) return std::string(text);
    const ToOemTable& table = ToOemTableFor(OemCodePage());
    if (!table.usable) return std::string(text);
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p));
            ++p;
            --left;
            continue;
        }
        const Utf8Step step = NextCharacter(p, left);
        const unsigned char byte =
            step.character >= 0 && step.character < 0x10000 ? table.bytes[step.character] : 0;
        out.push_back(byte != 0 ? static_cast<char>(byte) : '?');
        p += step.length;
        left -= step.length;
    }
    return out;
}

#include "platform/OemCodePage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// One converter per direction, page and thread: opening a converter costs more
// than a short conversion.
class Converter {
  public:
    Converter(int page, bool toOem) : page_(page), toOem_(toOem) {
        const std::string oemName = "CP" + std::to_string(page);
        cd_ = toOem ? iconv_open(oemName.c_str(), "UTF-8") : iconv_open("UTF-8", oemName.c_str());
    }
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Matches(int page, bool toOem) const { return page == page_ && toOem == toOem_; }

    std::string Convert(std::string_view in) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            out.assign(in);
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * (toOem_ ? 1 : 4) + 16);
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
            // A character without a form in the target page, a broken sequence, or
            // one cut off at the end: one '?' for the whole character.
            const size_t skip =
                errno == EINVAL ? srcLeft : (toOem_ ? Utf8SequenceLength(src, srcLeft) : 1);
            src += skip;
            srcLeft -= skip;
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
    static size_t Utf8SequenceLength(const char* p, size_t left) {
        const auto lead = static_cast<unsigned char>(*p);
        size_t n = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC2 && lead <= 0xDF)
            n = 2;
        if (n > left) return 1;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) return 1;
        }
        return n;
    }

    int page_;
    bool toOem_;
    iconv_t cd_;
};

std::string ConvertWith(std::string_view in, bool toOem) {
    thread_local std::unique_ptr<Converter> toOemConverter;
    thread_local std::unique_ptr<Converter> fromOemConverter;
    std::unique_ptr<Converter>& slot = toOem ? toOemConverter : fromOemConverter;
    const int page = OemCodePage();
    if (!slot || !slot->Matches(page, toOem)) slot = std::make_unique<Converter>(page, toOem);
    return slot->Convert(in);
}

bool IsPlainAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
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
    return ConvertWith(oem, false);
}

std::string CharToOem(std::string_view text) {
    if (IsPlainAscii(text)) return std::string(text);
    return ConvertWith(text, true);
}

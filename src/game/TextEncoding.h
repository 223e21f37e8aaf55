// Text in the game's code pages and the two Chinese scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visagist {

// Language identifiers of the game and the system.
constexpr int LangTraditionalChinese = 1028;
constexpr int LangJapanese = 1041;
constexpr int LangSimplifiedChinese = 2052;

// The code page the game uses for its language (950 Big5, 932 Shift_JIS, 936 GBK), 0 for none.
int CodePageForLanguage(int gameLanguage);

// The zero-terminated byte string decoded from the code page (950, 932 or 936) into UTF-8;
// "" when any byte cannot be decoded or the code page is unknown.
std::string DecodeCodePage(std::string_view bytes, int codePage);
// UTF-8 text encoded into the code page; "" when a character has no place in it.
std::string EncodeCodePage(std::string_view text, int codePage);

// The same text in simplified or traditional characters. A name keeps its length in
// characters: where the converter would change the length, characters are converted one by one.
std::string ToSimplifiedChinese(const std::string& text);
std::string ToTraditionalChinese(const std::string& text);

// The system's default locale as a language identifier, from LC_ALL, LC_CTYPE or LANG:
// zh_CN/zh_SG 2052, zh_TW/zh_HK/zh_MO 1028, ja 1041, anything else 1033.
int SystemDefaultLocale();

// UTF-8 ⇄ UTF-16 (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::size_t CountCodePoints(std::string_view text);

} // namespace visagist

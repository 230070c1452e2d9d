#include "text/spell.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".global lf_word_list_begin\nlf_word_list_begin:\n"
    ".incbin \"" LF_WORD_LIST "\"\n"
    ".global lf_word_list_end\nlf_word_list_end:\n"
    ".byte 0\n"
    ".previous\n");
extern "C" const std::uint8_t lf_word_list_begin[];
extern "C" const std::uint8_t lf_word_list_end[];

namespace lf::text {

std::span<const std::uint8_t> builtin_word_list_gz() {
    return {lf_word_list_begin, static_cast<std::size_t>(lf_word_list_end - lf_word_list_begin)};
}

}  // namespace lf::text

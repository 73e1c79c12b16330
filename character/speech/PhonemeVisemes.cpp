// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/speech/PhonemeVisemes.h"

namespace vellori {

namespace {

bool isPause(std::string_view phoneme)
{
    // "_", "_:" and "_!" are the synthesiser's pauses; "||" and ";" mark clause edges.
    return phoneme.empty() || phoneme.front() == '_' || phoneme.front() == '|'
        || phoneme.front() == ';';
}

} // namespace

Viseme visemeForPhoneme(std::string_view phoneme)
{
    if (isPause(phoneme))
        return Viseme::Rest;

    // The first letter decides: espeak-ng names diphthongs after the shape they start with
    // ("aI", "oU") and affricates after their stop ("tS", "dZ").
    switch (phoneme.front()) {
    case 'm':
    case 'b':
    case 'p':
        return Viseme::Closed;
    case 'f':
    case 'v':
    case 'T':
    case 'D':
    case 's':
    case 'z':
    case 'S':
    case 'Z':
    case 't':
    case 'd':
    case 'n':
    case 'l':
        return Viseme::Teeth;
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case '0':
    case 'w':
    case 'r':
        return Viseme::Round;
    case 'i':
    case 'I':
    case 'e':
    case 'E':
    case 'j':
        return Viseme::Wide;
    default:
        return Viseme::Open;
    }
}

} // namespace vellori

#pragma once

// How typed names are compared with the catalogue's. Case never matters.
//
// Designations (a catalogue prefix and a number): blanks are ignored and leading zeros of the
// number dropped, so that "NGC 224", "NGC0224" and "ngc 0224" are one key, as are "M 31" and
// "m31"; "Messier" and "Caldwell" written out stand for M and C.
// Common names: only letters and digits count, so that "Bode's Galaxy" is "bodes galaxy".

#include <string>
#include <string_view>

namespace velmora::targets {

// "NGC 0224" -> "ngc224", "Messier 31" -> "m31", "Sh2-155" -> "sh2-155".
std::string designation_key(std::string_view text);

// "Bode's  Galaxy" -> "bodesgalaxy". Bytes beyond ASCII are kept as they are.
std::string name_key(std::string_view text);

// The number of single-character insertions, deletions, substitutions and swaps of neighbours
// that turn `a` into `b` (optimal string alignment).
std::size_t edit_distance(std::string_view a, std::string_view b);

} // namespace velmora::targets

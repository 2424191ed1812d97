#pragma once

#include <cstddef>

#include "core/Export.h"

// Tables generated at configure time by tools/emoji/generate.mjs from the pinned npm data sets
// (Unicode Emoji 15.0 and the Noto pictures of emoji-datasource-google).
namespace emoji_data {

// Every emoji sequence the matcher knows, as code points, each sequence ended by a 0.
extern PARLORA_APP_EXPORT const char32_t kSequences[];
extern PARLORA_APP_EXPORT const std::size_t kSequencesLength;

// The codes that have a picture under "assets/images/smiles/", sorted.
extern PARLORA_APP_EXPORT const char* const kSupportedCodes[];
extern PARLORA_APP_EXPORT const std::size_t kSupportedCodesCount;

}  // namespace emoji_data

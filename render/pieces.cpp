/*
 * Splits EUC-JP script text into one- or two-byte pieces and recognises kinsoku pieces.
 */
#include "pieces.h"

#include <algorithm>

std::string_view CutPiece(std::string_view &text) {
    const unsigned char first = Byte(text, 0);
    // A lead byte at the text's very end still yields a one-byte piece, as substr stops there.
    const std::size_t length = first >= 0xA1 && first <= 0xFE ? 2 : 1;
    const std::string_view piece = text.substr(0, length);
    text.remove_prefix(piece.size());
    return piece;
}

bool IsKinsokuPiece(std::string_view piece) {
    return piece.size() == 2 &&
           std::find(KinsokuPairs.begin(), KinsokuPairs.end(), piece) != KinsokuPairs.end();
}
